#pragma once

#include "grammar/GrammarStore.h"
#include "grammar/Renames.h"
#include "review/ReviewLog.h"
#include "review/ReviewQueue.h"
#include "review/ProgressFigures.h"
#include "review/Schedule.h"
#include "card/PatternCard.h"

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

// The learner's answers: every answer the game judges is appended to the
// review log beside the grammar file in use, and the schedule of every
// pattern is replayed from that log when the Study menu, a review or the
// progress window first needs it: from the schedule's snapshot of an
// earlier replay, the answers after it alone. Start-up reads no log. The
// answers of the run are applied as they are given, and the Progress
// window's figures are counted from them.
class CStudyRecord : public QObject
{
    Q_OBJECT
public:
    // `store` is the document's, read again whenever the schedule is rebuilt.
    explicit CStudyRecord(const GrammarStore& store, QObject* parent = nullptr);
    ~CStudyRecord() override;

    // The grammar file in use; its log is named after it. Changing it closes
    // the log and forgets the schedule.
    void SetGrammarFile(const QString& strGrammarFile);
    QString LogFile() const;

    // Appends one judged answer (and applies it to the schedule when that is
    // loaded). A log that cannot be written is told once per run (LogFailed);
    // the game goes on.
    // strSentence is the sentence asked; the log names it only when it is not
    // the entry's own. Returns the time the answer was logged at, none when it
    // could not be.
    std::optional<std::chrono::sys_seconds> LogAnswer(const GrammarRecord& entry, bool bRight,
                                                      std::optional<std::int64_t> nMs,
                                                      std::u16string_view strSentence = {});

    // Appends a line that takes back the entry's miss at `miss` (the learner
    // says the answer was right after all); the schedule is replayed with it
    // when next needed.
    void TakeBackMiss(const GrammarRecord& entry, std::chrono::sys_seconds miss);

    // Puts the answers written so far on the disk (at the end of a game and
    // at exit) and tells the windows that follow the answers.
    void Sync();

    // The store was read anew: the schedule is replayed again when next needed.
    void Forget();

    // The schedule of the store's entries, replayed from the log on first use.
    const Schedule& GetSchedule();
    // The shipped renames the schedule follows, read once when first needed.
    const Renames& GetRenames();

    // The settings "Retention" (a whole percent), "NewPerDay" and "DayStart".
    static double Retention();
    static int NewPerDay();
    // The sentence a review asks the entry with: of the grammar file's own
    // sentence and the entry's other sentences, the one asked least recently
    // (one never asked first, in their order). The log is read for it once a
    // run, when a review first asks; later answers of the run follow.
    std::u16string SentenceForReview(const GrammarRecord& entry,
                                     const std::vector<std::u16string>& vecOthers);

    // The learner's figures for the entry at store position nPos, for its
    // pattern window: none when it was never answered.
    std::optional<PatternFigures> FiguresFor(std::size_t nPos);

    // The FSRS-6 parameters the schedule uses: the learner's fitted ones
    // (setting "Parameters") or the defaults. Parameters in the settings that
    // are not 21 numbers inside FSRS-6's ranges give the defaults, and the
    // learner is told once a run (ParametersRefused).
    FsrsParameters Parameters();
    // Keeps fitted parameters (or, given the defaults, goes back to them) and
    // replays the schedule with them when next needed.
    void SetParameters(const FsrsParameters& w);
    bool HasOwnParameters() const;
    // The answers of the log after each pattern's first, from the schedule:
    // roughly what a fit predicts (same-day repeats are counted too, and the
    // fit tells exactly).
    std::size_t AnswersAfterTheFirst();
    static int DayStartHour();

    // What a review asks now under the level filter, and how many patterns
    // it asks, for the Study menu.
    ReviewQueue Queue(LevelFilter nLevelFilter);
    ReviewQueueCounts QueueCounts(LevelFilter nLevelFilter);
    std::optional<std::chrono::sys_seconds> NextDue(LevelFilter nLevelFilter);

    // The learner's days in a zone, each starting at the hour given; and
    // those of the system's zone and the "DayStart" setting (each with a copy
    // of the zone, so that a fit may use them in a thread of its own).
    static LocalDayOf LearnerDays(const QTimeZone& zone, int nDayStartHour);
    static LocalDayOf LearnerDays();
    static std::chrono::sys_seconds Now();

    // The schedule's snapshot in the state folder (named after the log),
    // which spares the next run the replay of the answers it holds.
    QString SnapshotFile() const;

signals:
    // Answers were added to the log (after a game), or the log was read anew.
    void AnswersChanged();

    // The log cannot be opened or written: the message names it (once per run).
    void LogFailed(const QString& strMessage);

    // The fitted parameters in the settings were not usable: the defaults are
    // used instead (once per run).
    void ParametersRefused(const QString& strMessage);

private:
    // Once per run: the log cannot be opened or written.
    void TellLogFailure();
    static QString SnapshotKey();
    void WriteSnapshot(std::string_view key);

    const GrammarStore& m_store;
    QString m_strGrammarFile;
    ReviewLogAppender m_appender;
    bool m_bToldLogFailure = false;
    bool m_bToldParameters = false;
    bool m_bToldSnapshotFailure = false;
    bool m_bWritten = false;
    std::unique_ptr<Schedule> m_pSchedule;
    std::optional<Renames> m_renames;
};
