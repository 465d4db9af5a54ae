#include "CZettelkramView.h"

#include "CGrammarListModel.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

CZettelkramView::CZettelkramView(CZettelkramDoc* pDoc, QWidget* parent)
    : QTableView(parent)
    , m_pDoc(pDoc)
    , m_pModel(new CGrammarListModel(&pDoc->Store(), this))
{
    setObjectName(QStringLiteral("GrammarList"));
    m_pModel->SetMeanings(&pDoc->GetMeanings());
    m_pModel->SetTranslations([pDoc]() -> const Translations& { return pDoc->GetTranslations(); });
    m_pModel->SetExampleReadings(
        [pDoc](const GrammarRecord& record) { return pDoc->ExampleWithReadings(record); });
    setModel(m_pModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setSortingEnabled(false);
    setTabKeyNavigation(false);
    setAccessibleName(QStringLiteral("Grammar list"));

    // The columns are set up once; fixed widths and row heights keep a refill
    // of any length cheap (never size to contents here).
    QHeaderView* pHeader = horizontalHeader();
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(QHeaderView::Interactive);
    pHeader->setHighlightSections(false);
    // A click on a heading sorts the rows; the model never sorts itself, so
    // with no sort chosen the rows stay in store order.
    pHeader->setSectionsClickable(true);
    m_sort = {Settings::Get(Settings::kListSortColumn), Settings::Get(Settings::kListSortDescending) != 0};
    SetColumnWidths();
    ShowSortIndicator();
    connect(pHeader, &QHeaderView::sectionClicked, this, &CZettelkramView::OnHeaderClicked);

    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(fontMetrics().height() + 4);

    // One rule for mouse, keyboard, Space, Ctrl+A and the search alike: the
    // entry picked is the current row once it is selected. Qt makes a row
    // current without selecting it when the list takes the focus; that is no
    // choice of the user's and shows nothing, but selecting that row later
    // (a click on it, Space) does.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const int nPos = m_pModel->PositionOfRow(index.row());
        if (nPos >= 0)
            emit PatternRequested(static_cast<std::size_t>(nPos));
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CZettelkramView::OnCurrentOrSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CZettelkramView::OnCurrentOrSelectionChanged);
}

void CZettelkramView::SetColumnWidths()
{
    // A heading is shown in the header's font between two margins (the
    // header's own size hint measures it in bold, which these headings never
    // are). The headings are measured once, not the rows.
    const QHeaderView* pHeader = horizontalHeader();
    const QFontMetrics metrics(pHeader->font());
    const int nMargins = 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
    for (int nColumn = 0; nColumn < CGrammarListModel::kColumnCount; ++nColumn) {
        const int nNeeded = metrics.horizontalAdvance(CGrammarListModel::ColumnTitle(nColumn)) + nMargins;
        setColumnWidth(nColumn, std::max(CGrammarListModel::ColumnWidth(nColumn), nNeeded));
    }
}

QModelIndex CZettelkramView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A table moves Home and End along the row; the list's rows are picked
    // whole, so they go to its ends.
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && m_pModel->rowCount() > 0) {
        const int nRow = cursorAction == MoveHome ? 0 : m_pModel->rowCount() - 1;
        return m_pModel->index(nRow, std::max(currentIndex().column(), 0));
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

QItemSelectionModel::SelectionFlags CZettelkramView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    if (event && event->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<const QKeyEvent*>(event);
        if ((pKey->key() == Qt::Key_Home || pKey->key() == Qt::Key_End)
            && pKey->modifiers() == Qt::ControlModifier)
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

void CZettelkramView::FillGrammarList()
{
    m_pModel->Refill(ListedPositions(m_pDoc->Store(), m_pDoc->GetLevelFilter()), m_sort);
}

std::size_t CZettelkramView::FindGrammarWord(std::u16string strWord) const
{
    return ::FindGrammarWord(m_pDoc->Store(), strWord);
}

void CZettelkramView::OnHeaderClicked(int nColumn)
{
    m_sort = CGrammarListModel::NextSort(m_sort, nColumn);
    Settings::Write(Settings::kListSortColumn, m_sort.nColumn);
    Settings::Write(Settings::kListSortDescending, m_sort.bDescending ? 1 : 0);
    ShowSortIndicator();
    const int nShown = m_pModel->PositionOfRow(currentIndex().row());
    const bool bSelected = currentIndex().isValid() && selectionModel()->isSelected(currentIndex());
    FillGrammarList();
    if (nShown >= 0 && bSelected)
        SelectEntry(static_cast<std::size_t>(nShown));
}

void CZettelkramView::ShowSortIndicator()
{
    QHeaderView* pHeader = horizontalHeader();
    pHeader->setSortIndicatorShown(m_sort.nColumn >= 0);
    if (m_sort.nColumn >= 0)
        pHeader->setSortIndicator(m_sort.nColumn,
                                  m_sort.bDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool CZettelkramView::SelectEntry(std::size_t nPos)
{
    const int nRow = m_pModel->RowOfPosition(nPos);
    if (nRow < 0)
        return false;
    const QModelIndex index = m_pModel->index(nRow, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    setFocus();
    return true;
}

void CZettelkramView::OnCurrentOrSelectionChanged()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        OnLvnItemchanged(current.row());
}

void CZettelkramView::OnLvnItemchanged(int nRow)
{
    const GrammarRecord* pRecord = m_pModel->RecordOfRow(nRow);
    if (!pRecord)
        return;
    // The entry is found by the number the row shows. A number 0 or one
    // beyond the last entry names no entry.
    const std::int64_t nIndex = std::int64_t{pRecord->nNum} - 1;
    const bool bEntry = nIndex >= 0 && static_cast<std::size_t>(nIndex) < EntryCount(m_pDoc->Store());
    emit EntryPicked(bEntry ? static_cast<int>(nIndex) : -1, *pRecord);
}
