/*
 * Shows the backups of a document's grammar file in a table and announces the one the learner
 * picks, without restoring it. The constructor builds the widgets and wires them, then Refill
 * reads the list of backups and makes one row for each. A backup's file travels hidden in its date
 * cell: Refill stores it there, ChosenFile reads it back from the selection, and OnRestore sends
 * it out with the date text. The Restore button follows ChosenFile, so it is enabled only while a
 * row with a file is selected.
 */
#include "CRestoreDlg.h"

#include "document/CZettelkramDoc.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The values serve as column indexes, so kColumnCount has to stay last: it sizes the table and
// bounds the loop over a row's cells.
enum Column : int
{
    kDate,
    kEntries,
    kMisses,
    kColumnCount
};

// The item has no parent here; the table takes ownership of it in setItem. The flags leave out
// editing.
QTableWidgetItem* Cell(const QString& strText, Qt::Alignment alignment)
{
    auto* pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(alignment | Qt::AlignVCenter);
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return pItem;
}

} // namespace

CRestoreDlg::CRestoreDlg(CZettelkramDoc& doc, QWidget* pOwner) : QDialog(pOwner), m_doc(doc)
{
    setWindowTitle(QStringLiteral("Restore a Backup"));
    setObjectName(QStringLiteral("RestoreBackup"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pIntro = new QLabel(
        QStringLiteral("The first save of each day keeps your grammar file as it was. Choose the backup "
                       "to bring back: your file as it is now is backed up first, so that you can undo the "
                       "restore, and your review log stays as it is."),
        this);
    pIntro->setWordWrap(true);
    pLayout->addWidget(pIntro);

    m_pList = new QTableWidget(0, kColumnCount, this);
    m_pList->setObjectName(QStringLiteral("Backups"));
    m_pList->setAccessibleName(QStringLiteral("Backups"));
    m_pList->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Entries"), QStringLiteral("Misses")});
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionResizeMode(kDate, QHeaderView::Stretch);
    m_pList->horizontalHeader()->setSectionResizeMode(kEntries, QHeaderView::ResizeToContents);
    m_pList->horizontalHeader()->setSectionResizeMode(kMisses, QHeaderView::ResizeToContents);
    m_pList->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    pLayout->addWidget(m_pList);

    m_pFolder = new QLabel(this);
    m_pFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pFolder->setWordWrap(true);
    pLayout->addWidget(m_pFolder);

    auto* pButtons = new QDialogButtonBox(this);
    // ActionRole neither accepts nor rejects the dialog, so it stays open after a click.
    m_pRestore = pButtons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::ActionRole);
    QPushButton* pClose = pButtons->addButton(QDialogButtonBox::Close);
    // Keeps Close from becoming the button that Enter presses when it has the focus.
    pClose->setAutoDefault(false);
    connect(m_pRestore, &QPushButton::clicked, this, &CRestoreDlg::OnRestore);
    connect(pClose, &QPushButton::clicked, this, &QDialog::close);
    // Connected before the first Refill, so the row selected there already passes through this
    // check. m_pRestore has to exist by then.
    connect(m_pList, &QTableWidget::itemSelectionChanged, this,
            [this] { m_pRestore->setEnabled(!ChosenFile().isEmpty()); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this] { OnRestore(); });
    pLayout->addWidget(pButtons);
    Refill();
}

void CRestoreDlg::Refill()
{
    const std::vector<CBackups::Entry> entries = m_doc.Backups().List();
    // Going through zero rows drops the old items and their selection, so nothing of the former
    // list survives a refill.
    m_pList->setRowCount(0);
    m_pList->setRowCount(static_cast<int>(entries.size()));
    const QLocale locale;
    for (int nRow = 0; nRow < static_cast<int>(entries.size()); ++nRow) {
        const CBackups::Entry& entry = entries[static_cast<std::size_t>(nRow)];
        auto* pDate = Cell(locale.toString(entry.when, QLocale::LongFormat), Qt::AlignLeft);
        pDate->setData(Qt::UserRole, entry.strFile);
        m_pList->setItem(nRow, kDate, pDate);
        // A missing entry count marks a backup that could not be read; its misses are then left
        // blank rather than shown as 0.
        const bool bRead = entry.nEntries.has_value();
        m_pList->setItem(nRow, kEntries,
                         Cell(bRead ? locale.toString(static_cast<qulonglong>(*entry.nEntries))
                                    : QStringLiteral("unreadable"),
                              Qt::AlignRight));
        m_pList->setItem(
            nRow, kMisses,
            Cell(bRead ? locale.toString(static_cast<qlonglong>(entry.nMisses)) : QString(), Qt::AlignRight));
        // A file that does not load cannot be restored.
        if (!bRead) {
            // Every cell loses its flags, because selection works by whole rows.
            for (int nColumn = 0; nColumn < kColumnCount; ++nColumn)
                m_pList->item(nRow, nColumn)->setFlags(Qt::NoItemFlags);
        }
    }
    m_pFolder->setText(entries.empty() ? QStringLiteral("No backup yet. Backups are kept in %1.")
                                             .arg(QDir::toNativeSeparators(m_doc.Backups().Folder()))
                                       : QStringLiteral("Backups are kept in %1.")
                                             .arg(QDir::toNativeSeparators(m_doc.Backups().Folder())));
    // The newest readable backup is chosen at first.
    for (int nRow = 0; nRow < m_pList->rowCount(); ++nRow) {
        // The date cell can speak for its row, since the flags are cleared for all columns
        // together.
        if (m_pList->item(nRow, kDate)->flags() & Qt::ItemIsSelectable) {
            m_pList->selectRow(nRow);
            // OnRestore takes the date text from the current row, so the current cell has to move
            // along with the selection.
            m_pList->setCurrentCell(nRow, kDate);
            break;
        }
    }
    // Set here as well, because an empty list or one with no readable backup selects nothing and
    // need not signal a change.
    m_pRestore->setEnabled(!ChosenFile().isEmpty());
}

QString CRestoreDlg::ChosenFile() const
{
    // A selected row yields one item per column, and only the date item carries the file.
    const QList<QTableWidgetItem*> selected = m_pList->selectedItems();
    for (const QTableWidgetItem* pItem : selected) {
        if (pItem->column() == kDate)
            return pItem->data(Qt::UserRole).toString();
    }
    return {};
}

void CRestoreDlg::OnRestore()
{
    const QString strFile = ChosenFile();
    if (strFile.isEmpty())
        return;
    // The current row is -1 when no cell is current; the signal then carries an empty date but
    // still the file.
    const int nRow = m_pList->currentRow();
    const QString strWhen =
        nRow >= 0 && m_pList->item(nRow, kDate) ? m_pList->item(nRow, kDate)->text() : QString();
    emit RestoreChosen(strFile, strWhen);
}
