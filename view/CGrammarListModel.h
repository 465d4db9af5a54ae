#pragma once

#include "grammar/GrammarStore.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class Meanings;
class Translations;

// The order of the list's rows: store order, or sorted by one column.
struct ListSort
{
    int nColumn = -1; // -1: store order
    bool bDescending = false;
    bool operator==(const ListSort&) const = default;
};

// The rows of the grammar list: a vector of listed store positions over the
// document's store. A refill swaps the vector in one model reset, so a list of
// 100,000 entries costs no per-cell items.
class CGrammarListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        kNumber,
        kGrammar,
        kExample,
        kLevel,
        kIncorrect,
        kColumnCount
    };

    explicit CGrammarListModel(const GrammarStore* pStore, QObject* parent = nullptr);

    // The meanings shown as the tooltip and accessible description of a row's
    // word and example cells; null for none.
    void SetMeanings(const Meanings* pMeanings) { m_pMeanings = pMeanings; }
    // The translations shown after the meaning in the example cell's tooltip
    // and accessible description, asked for when a tool tip needs them;
    // empty for none.
    // The example with the readings of its hard words, for its tool tip;
    // empty when it has none. Asked only when a tool tip is shown.
    void SetExampleReadings(std::function<std::u16string(const GrammarRecord&)> fnReadings)
    {
        m_fnReadings = std::move(fnReadings);
    }
    void SetTranslations(std::function<const Translations&()> fnTranslations)
    {
        m_fnTranslations = std::move(fnTranslations);
    }

    using Sort = ListSort;
    // The sort a click on a column's heading gives after `current`: the
    // column's first order ("Incorrent Count" highest first, the others
    // ascending), then the other order, then store order again.
    static Sort NextSort(const Sort& current, int nColumn);

    // Replaces all rows by the entries at `vecRows` (store positions, in
    // store order), ordered by `sort`.
    void Refill(std::vector<unsigned> vecRows, Sort sort = {});

    // Store position shown in `nRow`; -1 for a row that does not exist or
    // whose position the store no longer holds.
    int PositionOfRow(int nRow) const;

    // Row that shows store position `nPos`; -1 when no row shows it.
    int RowOfPosition(std::size_t nPos) const;

    // The record a row shows; null when PositionOfRow gives -1.
    const GrammarRecord* RecordOfRow(int nRow) const;

    static QString ColumnTitle(int nColumn);
    static int ColumnWidth(int nColumn);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A row's meaning for the word and example cells, as tooltip or
    // accessible description; nothing for other cells or without a meaning.
    QVariant Meaning(const QModelIndex& index, int role) const;

    const GrammarStore* m_pStore;
    const Meanings* m_pMeanings = nullptr;
    std::function<const Translations&()> m_fnTranslations;
    std::function<std::u16string(const GrammarRecord&)> m_fnReadings;
    std::vector<unsigned> m_vecRows;
    // The row of each store position when the rows are sorted (-1: not
    // listed); empty in store order, where the rows are ascending.
    std::vector<int> m_vecRowOfPosition;
};
