/*
 * Serves the grammar table from a list of store positions, one per row, and makes each cell's text
 * from the record only when the view asks for it. Refill replaces the rows and, for a sorted list,
 * builds the reverse index from position to row in the same model reset, so that the two agree.
 * Reads go from row to position to record through PositionOfRow and RecordOfRow; both check their
 * bounds, so a row left over from a longer store shows empty cells. The store is only pointed to
 * and has to outlive the model.
 */
#include "CGrammarListModel.h"

#include "grammar/Meanings.h"
#include "grammar/Translations.h"
#include "ui/PlainToolTip.h"

#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {

struct ColumnInfo
{
    const char* title;
    // The least width in pixels; the view widens a column whose heading needs more.
    int nWidth;
};

// The titles are spelled as the program has always shown them ("Incorrent
// Count", "Using a example"): learners know them so, and they are kept on
// purpose. The trailing blank of the example column's title is part of it.
constexpr std::array<ColumnInfo, CGrammarListModel::kColumnCount> kColumns{{
    {"Number", 70},
    {"Japanese grammar word", 150},
    {"Using a example grammar word ", 500},
    {"JLPT Level", 70},
    {"Incorrent Count", 110},
}};

// A column sorts by the record's field of the same place.
static_assert(static_cast<int>(GrammarField::Number) == CGrammarListModel::kNumber
              && static_cast<int>(GrammarField::Grammar) == CGrammarListModel::kGrammar
              && static_cast<int>(GrammarField::Example) == CGrammarListModel::kExample
              && static_cast<int>(GrammarField::Level) == CGrammarListModel::kLevel
              && static_cast<int>(GrammarField::Incorrect) == CGrammarListModel::kIncorrect);

} // namespace

CGrammarListModel::CGrammarListModel(const GrammarStore* pStore, QObject* parent)
    : QAbstractTableModel(parent)
    , m_pStore(pStore)
{
}

// For the count column the clicks give {4, descending}, {4, ascending}, then the default sort with
// column -1; for column 0 they give ascending, descending, then -1. Clicking another column starts
// that column's own cycle.
CGrammarListModel::Sort CGrammarListModel::NextSort(const Sort& current, int nColumn)
{
    if (nColumn < 0 || nColumn >= kColumnCount)
        return current;
    const bool bFirstDescending = nColumn == kIncorrect;
    if (current.nColumn != nColumn)
        return {nColumn, bFirstDescending};
    if (current.bDescending == bFirstDescending)
        return {nColumn, !bFirstDescending};
    return {};
}

void CGrammarListModel::Refill(std::vector<unsigned> vecRows, Sort sort)
{
    // A reset makes the view drop its current row and selection, so a caller that wants to keep
    // the entry must note its store position first and select it again afterwards.
    beginResetModel();
    m_vecRows = std::move(vecRows);
    // Left empty for store order, which tells RowOfPosition to search the rows instead.
    m_vecRowOfPosition.clear();
    // A column outside the table, such as an odd one from the settings, falls back to store order.
    if (sort.nColumn >= 0 && sort.nColumn < kColumnCount) {
        SortPositions(m_vecRows, *m_pStore, static_cast<GrammarField>(sort.nColumn), sort.bDescending);
        // With five entries in the store and sorted rows {4, 1, 3} the index becomes {-1, 1, -1,
        // 2, 0}. Positions are used as indexes here, so each must be below the store's size.
        m_vecRowOfPosition.assign(m_pStore->size(), -1);
        for (std::size_t nRow = 0; nRow < m_vecRows.size(); ++nRow)
            m_vecRowOfPosition[m_vecRows[nRow]] = static_cast<int>(nRow);
    }
    endResetModel();
}

int CGrammarListModel::PositionOfRow(int nRow) const
{
    if (nRow < 0 || static_cast<std::size_t>(nRow) >= m_vecRows.size())
        return -1;
    const unsigned nPos = m_vecRows[static_cast<std::size_t>(nRow)];
    // The store can be reloaded shorter before the next refill.
    return nPos < m_pStore->size() ? static_cast<int>(nPos) : -1;
}

int CGrammarListModel::RowOfPosition(std::size_t nPos) const
{
    if (!m_vecRowOfPosition.empty())
        return nPos < m_vecRowOfPosition.size() ? m_vecRowOfPosition[nPos] : -1;
    // Rows in store order: the positions are ascending.
    const auto it = std::lower_bound(m_vecRows.begin(), m_vecRows.end(), nPos);
    // The search gives the first position not below nPos: in rows {2, 5, 9}, 5 is found at row 1,
    // while 6 stops at 9 and is not listed.
    if (it == m_vecRows.end() || *it != nPos)
        return -1;
    return static_cast<int>(it - m_vecRows.begin());
}

const GrammarRecord* CGrammarListModel::RecordOfRow(int nRow) const
{
    const int nPos = PositionOfRow(nRow);
    // The pointer leads into the store itself, so use it at once and don't keep it across a
    // reload.
    return nPos < 0 ? nullptr : &(*m_pStore)[static_cast<std::size_t>(nPos)];
}

QString CGrammarListModel::ColumnTitle(int nColumn)
{
    // An unknown column makes at() throw; headerData checks the section before it asks.
    return QString::fromLatin1(kColumns.at(static_cast<std::size_t>(nColumn)).title);
}

int CGrammarListModel::ColumnWidth(int nColumn)
{
    return kColumns.at(static_cast<std::size_t>(nColumn)).nWidth;
}

int CGrammarListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_vecRows.size());
}

int CGrammarListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CGrammarListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
        return Meaning(index, role);
    if (role != Qt::DisplayRole)
        return {};
    const GrammarRecord* pRecord = RecordOfRow(index.row());
    if (!pRecord)
        return {};
    switch (index.column()) {
    case kNumber:
        return QString::number(pRecord->nNum);
    case kGrammar:
        return QString::fromStdU16String(pRecord->strGrammar);
    case kExample:
        return QString::fromStdU16String(pRecord->strExample);
    case kLevel:
        return QString::number(pRecord->nLevel);
    case kIncorrect:
        return QString::number(pRecord->nIncorrect);
    default:
        return {};
    }
}

QVariant CGrammarListModel::Meaning(const QModelIndex& index, int role) const
{
    if (index.column() != kGrammar && index.column() != kExample)
        return {};
    const GrammarRecord* pRecord = RecordOfRow(index.row());
    if (!pRecord)
        return {};
    const std::u16string* pMeaning = m_pMeanings ? m_pMeanings->Find(pRecord->strGrammar) : nullptr;
    // The example cell adds the sentence's translation, while the entry's
    // example is the very sentence translated.
    const std::u16string* pTranslation = m_fnTranslations && index.column() == kExample
        ? m_fnTranslations().Find(pRecord->strGrammar, pRecord->strExample)
        : nullptr;
    // The order is meaning, sentence with readings, translation; a part that is missing leaves no
    // blank line.
    QStringList lines;
    if (pMeaning)
        lines << QString::fromStdU16String(*pMeaning);
    // The sentence with the readings of its hard words, "行方（ゆくえ）".
    if (m_fnReadings && index.column() == kExample && role == Qt::ToolTipRole) {
        if (const std::u16string strRead = m_fnReadings(*pRecord); !strRead.empty())
            lines << QString::fromStdU16String(strRead);
    }
    if (pTranslation)
        lines << QString::fromStdU16String(*pTranslation);
    if (lines.isEmpty())
        return {};
    const QString strText = lines.join(QLatin1Char('\n'));
    // Tool tips get escaped markup that keeps the line breaks, while screen readers get the bare
    // text.
    return role == Qt::ToolTipRole ? PlainToolTip(strText) : strText;
}

QVariant CGrammarListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnTitle(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}
