/*
 * Shows a learner's progress as four charts and a table of the patterns missed most, with a choice
 * of span and a button that copies the figures as text. Refresh() counts the figures from the
 * document's schedule into m_pFigures, and ShowFigures() hands them to the charts and the table. A
 * change of span goes straight to ShowFigures(), so it redraws without counting again. Counting
 * waits while the window is hidden: Refresh() then just leaves m_bStale set, and showEvent()
 * catches up. The window's geometry is written to the settings on hiding and read back by the
 * constructor.
 */
#include "CProgressDlg.h"

#include "document/CZettelkramDoc.h"
#include "document/Settings.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The order here is the order in the grid: the constructor fills it row by row, two charts to a
// row.
constexpr CProgressChart::Kind kKinds[] = {CProgressChart::Kind::AnswersPerDay, CProgressChart::Kind::Kept,
                                           CProgressChart::Kind::DueAhead,
                                           CProgressChart::Kind::PatternsByState};

} // namespace

// Builds the window without counting anything: m_pFigures is still null and m_bStale still true,
// so the first showing does the count.
CProgressDlg::CProgressDlg(Links links, QWidget* pOwner) : QDialog(pOwner), m_links(std::move(links))
{
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* pLayout = new QVBoxLayout(this);

    auto* pSpanRow = new QHBoxLayout;
    auto* pSpanLabel = new QLabel(QStringLiteral("&Show:"), this);
    m_pSpan = new QComboBox(this);
    // The number of days travels as the item's data, so SpanDays() and SetSpanDays() work on it
    // and not on the visible text.
    for (int nDays : ProgressFigures::kSpans)
        m_pSpan->addItem(QStringLiteral("Last %1 days").arg(nDays), nDays);
    pSpanLabel->setBuddy(m_pSpan);
    m_pSpan->setAccessibleName(QStringLiteral("Span of the answers and kept charts"));
    pSpanRow->addWidget(pSpanLabel);
    pSpanRow->addWidget(m_pSpan);
    pSpanRow->addStretch(1);
    pLayout->addLayout(pSpanRow);

    auto* pGrid = new QGridLayout;
    // Index i goes to row i / 2 and column i % 2, so chart 2 starts the second row.
    for (int i = 0; i < 4; ++i) {
        m_pCharts[i] = new CProgressChart(kKinds[i], this);
        pGrid->addWidget(m_pCharts[i], i / 2, i % 2);
    }
    pLayout->addLayout(pGrid, 3);

    auto* pMissedLabel = new QLabel(QStringLiteral("Patterns missed &most"), this);
    m_pMissed = new QTableWidget(0, 4, this);
    m_pMissed->setHorizontalHeaderLabels({QStringLiteral("Word"), QStringLiteral("Level"),
                                          QStringLiteral("Misses"), QStringLiteral("Last answer")});
    m_pMissed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pMissed->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pMissed->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pMissed->verticalHeader()->hide();
    m_pMissed->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The other columns are as wide as their headings and figures, in any font.
    for (int nColumn = 1; nColumn < 4; ++nColumn)
        m_pMissed->horizontalHeader()->setSectionResizeMode(nColumn, QHeaderView::ResizeToContents);
    m_pMissed->setAccessibleName(QStringLiteral("Patterns missed most"));
    pMissedLabel->setBuddy(m_pMissed);
    // Double-click and Enter alike.
    connect(m_pMissed, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        // The position is stored on the word in column 0, so that cell is read whichever column
        // was activated.
        const QTableWidgetItem* pItem = m_pMissed->item(index.row(), 0);
        if (pItem)
            emit EntryChosen(pItem->data(Qt::UserRole).toInt());
    });
    pLayout->addWidget(pMissedLabel);
    pLayout->addWidget(m_pMissed, 2);

    auto* pButtons = new QHBoxLayout;
    m_pCopy = new QPushButton(QStringLiteral("&Copy figures"), this);
    auto* pClose = new QPushButton(QStringLiteral("Close"), this);
    connect(m_pCopy, &QPushButton::clicked, this, &CProgressDlg::OnCopyFigures);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    pButtons->addWidget(m_pCopy);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);

    // Connected after the combo box is filled and the charts, the table and the copy button exist.
    // The first addItem() already changes the current index, and ShowFigures() would then run on
    // pointers that are still null.
    connect(m_pSpan, &QComboBox::currentIndexChanged, this, [this] { ShowFigures(); });

    // An empty or unreadable setting falls back to the size hint.
    const QByteArray geometry = QByteArray::fromBase64(Settings::Get(Settings::kProgressGeometry).toLatin1());
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint());
    // With no figures yet, this disables the copy button and gives the charts and the table their
    // empty state.
    ShowFigures();
}

// A window destroyed while still visible saves its geometry here, because this class's hideEvent()
// can no longer be reached once its destructor has finished.
CProgressDlg::~CProgressDlg()
{
    if (isVisible())
        SaveGeometry();
}

void CProgressDlg::Refresh()
{
    // Hidden, the window reads nothing: the next showing does.
    m_bStale = true;
    if (!isVisible())
        return;
    // Cleared before the count, now that the window is known to be visible; any later Refresh()
    // while hidden sets it again.
    m_bStale = false;
    if (!m_links.pDoc) {
        m_pFigures.reset();
        ShowFigures();
        return;
    }
    CStudyRecord& study = m_links.pDoc->Study();
    const Schedule& schedule = study.GetSchedule();
    // The injected clock wins if there is one; otherwise the study record's own time is used.
    const ProgressCalendar calendar{m_links.fnNow ? m_links.fnNow() : CStudyRecord::Now(), {}};
    const ProgressSources sources{m_links.pDoc->Store(), schedule, study.GetRenames(),
                                  m_links.pDoc->GetLevelFilter(), calendar};
    // From the answers the schedule holds: the log is read only by the
    // schedule's replay, the first time.
    auto pFigures = std::make_unique<ProgressFigures>(ProgressFigures::FromSchedule(sources));
    // Swapped rather than assigned: the charts still hold raw pointers to the old figures, which
    // now live on in the local pFigures until the function ends, after ShowFigures() has given the
    // charts the new ones.
    m_pFigures.swap(pFigures);
    ShowFigures();
}

int CProgressDlg::SpanDays() const
{
    return m_pSpan->currentData().toInt();
}

// A number of days that the box does not offer is ignored. A real change of index fires the combo
// box's signal, which redraws the charts; choosing the current span again does nothing.
void CProgressDlg::SetSpanDays(int nDays)
{
    const int nIndex = m_pSpan->findData(nDays);
    if (nIndex >= 0)
        m_pSpan->setCurrentIndex(nIndex);
}

// Empty until figures have been counted. The chosen span is passed on, so the text matches what
// the charts show.
QString CProgressDlg::FiguresTsv() const
{
    return m_pFigures ? QString::fromStdString(m_pFigures->Tsv(SpanDays())) : QString();
}

void CProgressDlg::OnCopyFigures()
{
    QGuiApplication::clipboard()->setText(FiguresTsv());
}

CProgressChart* CProgressDlg::Chart(CProgressChart::Kind kind) const
{
    for (CProgressChart* pChart : m_pCharts) {
        if (pChart->GetKind() == kind)
            return pChart;
    }
    return nullptr;
}

// The stale check lets a window that is hidden and shown again keep its figures if no Refresh()
// came in between. Qt already reports the window as visible here, so Refresh() does not turn back
// at its own check.
void CProgressDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bStale)
        Refresh();
}

void CProgressDlg::hideEvent(QHideEvent* event)
{
    SaveGeometry();
    QDialog::hideEvent(event);
}

// The charts borrow the pointer and m_pFigures keeps ownership, so this must run after every
// change of m_pFigures.
void CProgressDlg::ShowFigures()
{
    for (CProgressChart* pChart : m_pCharts)
        pChart->SetFigures(m_pFigures.get(), SpanDays());
    m_pCopy->setEnabled(m_pFigures != nullptr);
    FillMissedList();
}

// Rebuilds the table from scratch, in the order MostMissed() gives. The table owns the items set
// into it and deletes the old ones.
void CProgressDlg::FillMissedList()
{
    m_pMissed->clearContents();
    if (!m_pFigures) {
        m_pMissed->setRowCount(0);
        return;
    }
    const std::vector<MissedPattern>& vecMissed = m_pFigures->MostMissed();
    m_pMissed->setRowCount(static_cast<int>(vecMissed.size()));
    for (int nRow = 0; nRow < static_cast<int>(vecMissed.size()); ++nRow) {
        const MissedPattern& missed = vecMissed[nRow];
        auto* pWord = new QTableWidgetItem(QString::fromStdU16String(missed.strWord));
        // The store position that EntryChosen later reports.
        pWord->setData(Qt::UserRole, static_cast<int>(missed.nPosition));
        m_pMissed->setItem(nRow, 0, pWord);
        auto* pLevel = new QTableWidgetItem(QString::number(missed.nLevel));
        pLevel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pMissed->setItem(nRow, 1, pLevel);
        auto* pMisses = new QTableWidgetItem(QString::number(missed.nMisses));
        pMisses->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pMissed->setItem(nRow, 2, pMisses);
        // A pattern without a last answer reads "never"; otherwise the time is shown in the local
        // time zone.
        const QString strLast = missed.lastAnswer
            ? QDateTime::fromSecsSinceEpoch(missed.lastAnswer->time_since_epoch().count())
                  .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            : QStringLiteral("never");
        m_pMissed->setItem(nRow, 3, new QTableWidgetItem(strLast));
    }
    // Measured once filled (a header that sizes to its contents measures
    // again at every item): rows as tall as their words, fallback faces for
    // the Japanese included.
    m_pMissed->resizeColumnsToContents();
    m_pMissed->resizeRowsToContents();
}

// The saved geometry is binary, so it is kept as Base64 text, which the constructor decodes again.
void CProgressDlg::SaveGeometry() const
{
    Settings::Write(Settings::kProgressGeometry, QString::fromLatin1(saveGeometry().toBase64()));
}
