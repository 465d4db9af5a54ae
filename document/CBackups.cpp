/*
 * Copies the grammar file and its review log aside before a save, then thins the old copies.
 * BeforeSave compares today's day number with m_nBackedUpDay, read from the newest backup on disk
 * while unknown; BackUpNow makes the copy and moves that day on, and RemoveUnkept applies the keep
 * rule. Folder is worked out from m_strGrammarFile on each call, so SetGrammarFile has to come
 * first.
 */
#include "CBackups.h"

#include "CDataPaths.h"
#include "CStudyRecord.h"
#include "FilePath.h"
#include "Settings.h"
#include "review/ReviewLog.h"
#include "storage/Backups.h"
#include "storage/GrammarLoad.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// The reference lets SetClockForTests replace the one clock that all CBackups objects share.
std::function<std::chrono::sys_seconds()>& ClockForTests()
{
    static std::function<std::chrono::sys_seconds()> fnNow;
    return fnNow;
}

QString Native(const std::filesystem::path& path)
{
    return QDir::toNativeSeparators(PathText(path));
}

} // namespace

void CBackups::SetGrammarFile(const QString& strGrammarFile)
{
    if (strGrammarFile == m_strGrammarFile)
        return;
    m_strGrammarFile = strGrammarFile;
    // The known day belongs to the old file's folder; kept, it could leave the new file without a
    // backup today.
    m_nBackedUpDay.reset();
}

QString CBackups::Folder() const
{
    // The real file, whatever link names it, so that two names of one file
    // share their backups and two files of one name never do.
    const QFileInfo info(m_strGrammarFile);
    QString strCanonical = info.canonicalFilePath();
    // Qt gives an empty canonical path for a file that does not exist; without this, all missing
    // files would share one folder name.
    if (strCanonical.isEmpty())
        strCanonical = QDir::cleanPath(info.absoluteFilePath());
    const std::string strName = BackupFolderName(strCanonical.toStdString());
    return QDir::cleanPath(CDataPaths::StateFolder() + QStringLiteral("/backups/")
                           + QString::fromStdString(strName));
}

bool CBackups::Enabled()
{
    return Settings::Get(Settings::kBackups) != 0;
}

std::chrono::sys_seconds CBackups::Now()
{
    if (const auto& fnNow = ClockForTests())
        return fnNow();
    return CStudyRecord::Now();
}

void CBackups::SetClockForTests(std::function<std::chrono::sys_seconds()> fnNow)
{
    ClockForTests() = std::move(fnNow);
}

void CBackups::BeforeSave()
{
    if (m_strGrammarFile.isEmpty() || !Enabled())
        return;
    const LocalDayOf dayOf = CStudyRecord::LearnerDays();
    const long long nToday = dayOf(Now());
    if (!m_nBackedUpDay) {
        // The first save of this run: an earlier run may have made today's.
        const std::vector<BackupFile> backups = ListBackups(FilePath(Folder()));
        // The list runs from oldest to newest, so the last one tells the day.
        if (!backups.empty())
            m_nBackedUpDay = dayOf(std::chrono::sys_seconds(std::chrono::seconds(backups.back().nTime)));
    }
    // An unknown day equals no number, so a file without backups goes on. Only equality counts:
    // with day 20000 known and the clock set back to 19999, a backup is made again.
    if (m_nBackedUpDay == nToday)
        return;
    QString strFailure;
    // The empty path for nothing to copy is still a value, so it is no failure here; the day stays
    // as it was and a later save tries again.
    if (!BackUpNow(strFailure)) {
        // The next save tries again.
        TellFailure(strFailure);
        return;
    }
    // Comes after the copy, so a failed backup never costs an older one.
    RemoveUnkept();
}

std::optional<QString> CBackups::BackUpNow(QString& strFailure)
{
    const std::filesystem::path grammarFile = FilePath(m_strGrammarFile);
    const BackupResult result = MakeBackup(grammarFile, ReviewLogPath(grammarFile), FilePath(Folder()),
                                           Now().time_since_epoch().count());
    switch (result.outcome) {
    case BackupOutcome::Made:
        // It stands for the day's backup: one after it the same day would
        // make the keep rule remove it, and with it the undo of a restore.
        m_nBackedUpDay = CStudyRecord::LearnerDays()(Now());
        return PathText(result.made.grammarFile);
    case BackupOutcome::NothingToCopy:
        return QString();
    case BackupOutcome::Failed:
        break;
    }
    // One arg call fills all four places in a single pass, so a %1 inside a path is not taken for
    // a placeholder.
    strFailure =
        QStringLiteral("Zettelkram could not back up %1 into %2: %3 (%4).")
            .arg(QDir::toNativeSeparators(m_strGrammarFile), QDir::toNativeSeparators(Folder()),
                 QString::fromStdU16String(SaveFailureText(result.failure)), Native(result.failedFile));
    return std::nullopt;
}

void CBackups::RemoveUnkept() const
{
    const std::vector<BackupFile> backups = ListBackups(FilePath(Folder()));
    const LocalDayOf dayOf = CStudyRecord::LearnerDays();
    std::vector<BackupStamp> stamps;
    stamps.reserve(backups.size());
    for (const BackupFile& backup : backups)
        stamps.push_back({backup.nTime, dayOf(std::chrono::sys_seconds(std::chrono::seconds(backup.nTime)))});
    // The result is read by the index of backups, so stamps needs one element for each backup, in
    // the same order.
    const std::vector<bool> keep = BackupsToKeep(stamps);
    // One that cannot be removed now goes at a later backup.
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (!keep[i])
            RemoveBackup(backups[i]);
    }
}

void CBackups::TellFailure(const QString& strMessage)
{
    if (m_bToldFailure)
        return;
    // Set before the signal goes out, so a slot that saves again at once causes no second message.
    m_bToldFailure = true;
    emit BackupFailed(
        strMessage
        + QStringLiteral(" Your counts are saved as always; the next save tries the backup again."));
}

std::vector<CBackups::Entry> CBackups::List() const
{
    std::vector<Entry> entries;
    const std::vector<BackupFile> backups = ListBackups(FilePath(Folder()));
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        Entry entry;
        entry.strFile = PathText(it->grammarFile);
        entry.when = QDateTime::fromSecsSinceEpoch(it->nTime).toLocalTime();
        GrammarStore store;
        GrammarFileKind kind = GrammarFileKind::NoEntries;
        // A backup that fails this test is still listed, with nEntries empty and nMisses 0.
        if (LoadGrammarFile(it->grammarFile, store, {}, &kind) == FileError::None
            && kind == GrammarFileKind::Utf16) {
            const std::size_t nEntries = EntryCount(store);
            entry.nEntries = nEntries;
            for (std::size_t i = 0; i < nEntries; ++i)
                entry.nMisses += store[i].nIncorrect;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
