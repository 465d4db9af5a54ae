#pragma once

#include "grammar/GrammarStore.h"

#include <QAbstractTableModel>

#include <vector>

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

    // Replaces all rows by the entries at `vecRows` (store positions).
    void Refill(std::vector<unsigned> vecRows);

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
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const GrammarStore* m_pStore;
    std::vector<unsigned> m_vecRows;
};
