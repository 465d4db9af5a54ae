#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The daily backups of the grammar file in use: the first save of each
// learner's day (CStudyRecord::LearnerDays) first copies the grammar file as
// it is and its review log into the file's own backups folder in the state
// folder, and removes the backups the keep rule no longer keeps
// (storage/Backups.h). A backup that fails never stops the save; it is told
// once a run.
class CBackups : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The grammar file in use, absolute.
    void SetGrammarFile(const QString& strGrammarFile);

    // <state folder>/backups/<file name>-<hash of its canonical path>.
    QString Folder() const;

    // The setting "Backups" (on by default).
    static bool Enabled();

    // Before a save of the grammar file: the day's first save backs it up,
    // when backups are on.
    void BeforeSave();

    // A backup now, whatever the day and the setting (the one before a
    // restore); it counts as the day's backup. The backup's grammar file, or
    // nullopt with the cause in `strFailure`; an empty path when there is no
    // grammar file to copy.
    std::optional<QString> BackUpNow(QString& strFailure);

    // One backup as the restore window lists it.
    struct Entry
    {
        QString strFile; // its grammar file
        QDateTime when; // when it was made, local time
        // Read from the file; nullopt when it is no grammar file that loads.
        std::optional<std::size_t> nEntries;
        std::int64_t nMisses = 0; // the sum of the entries' misses
    };
    // The backups of the grammar file in use, newest first.
    std::vector<Entry> List() const;

    // Test seam: the clock the backups go by; empty for the system's.
    static void SetClockForTests(std::function<std::chrono::sys_seconds()> fnNow);

signals:
    // A backup failed; the message names the file, the folder and the cause.
    // Once a run.
    void BackupFailed(const QString& strMessage);

private:
    static std::chrono::sys_seconds Now();
    void RemoveUnkept() const;
    void TellFailure(const QString& strMessage);

    QString m_strGrammarFile;
    // The learner's day of the last backup known of, once known this run.
    std::optional<long long> m_nBackedUpDay;
    bool m_bToldFailure = false;
};
