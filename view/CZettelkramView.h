#pragma once

#include "grammar/GrammarStore.h"

#include "CGrammarListModel.h"

#include <QTableView>

#include <cstddef>
#include <string>

class CZettelkramDoc;

// The grammar list: the main window's only view. Shows the document's store
// under the document's level filter and tells which entry the user picks.
class CZettelkramView : public QTableView
{
    Q_OBJECT
public:
    explicit CZettelkramView(CZettelkramDoc* pDoc, QWidget* parent = nullptr);

    void FillGrammarList();
    std::size_t FindGrammarWord(std::u16string strWord) const;

    // Selects and focuses the one row that shows store position nPos under the
    // current filter, clearing every other selection, and scrolls it fully
    // into view. False when no row shows it.
    bool SelectEntry(std::size_t nPos);

    // A row was picked: the panel shows the entry its number names, the
    // status bar the row's own texts.
    void OnLvnItemchanged(int nRow);

    CGrammarListModel* Model() const { return m_pModel; }

    // A click on a column's heading: the next order of the rows (kept in the
    // settings), the entry shown before still selected.
    void OnHeaderClicked(int nColumn);

protected:
    // Home and End (with Ctrl or without) go to the first and the last row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Ctrl+Home and Ctrl+End select the row they go to, as Home and End do.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

signals:
    // The user picked a row: the store position its number names (-1 when it
    // names no entry) and the row's own record.
    void EntryPicked(int nIndex, const GrammarRecord& row);
    // Enter or a double-click on a row: the pattern window of the entry the
    // row shows (its store position).
    void PatternRequested(std::size_t nPos);

private:
    void OnCurrentOrSelectionChanged();
    void ShowSortIndicator();
    // Each column's width: its own, or as wide as its heading needs in the
    // header's font when that is wider.
    void SetColumnWidths();

    CZettelkramDoc* m_pDoc;
    CGrammarListModel* m_pModel;
    CGrammarListModel::Sort m_sort;
};
