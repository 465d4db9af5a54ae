#pragma once

#include "Fsrs.h"
#include "LearnerDay.h"
#include "ReviewLog.h"
#include "grammar/GrammarStore.h"
#include "grammar/WordHash.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Renames;

// A log answer dated after the moment the log was read (a clock set forward,
// or another computer's): kept in the log, left out of the schedule until
// its time has come.
struct FutureLogAnswer
{
    std::size_t nLine = 0;
    std::chrono::sys_seconds time{};
};

// What a replay read, for zettelkram-check's warnings and counts. Lines
// passed over and answers to words the file lacks are counted, not kept.
struct ScheduleReplay
{
    ReviewLogStatus status = ReviewLogStatus::Missing;
    std::size_t nAnswers = 0; // answers replayed into the schedule
    std::size_t nRenamed = 0; // of those, answers to an old word of an entry
    std::size_t nTakenBack = 0; // misses taken back, read as right answers
    std::size_t nSkipped = 0; // malformed lines, and a last line cut short
    std::size_t nUnknown = 0; // answers whose word names no entry, not even through the renames
    std::vector<FutureLogAnswer> vecFuture;
    // The replay went on from a snapshot (ReplayLogFrom): the answers counted
    // are those after it.
    bool bFromSnapshot = false;
};

// What the Progress window counts of the answers a schedule holds, per
// learner's day: kept as the answers are applied, so that the window never
// reads the log again. A word's answers count under each level filter that
// has one of its entries in the pool; a day's counts are kept per class of
// words (bit 0: an entry of level 1, bit 1: an entry of level 2).
struct DayTally
{
    int nRight = 0; // grades Hard, Good and Easy (a miss taken back too)
    int nWrong = 0; // grade Again
    int nReviews = 0; // first answers of a day to a pattern last answered on an earlier day
    int nReviewsRight = 0;
    int nFirst = 0; // first answers ever to a pattern, for the day's new ones
};
inline constexpr unsigned kWordClasses = 4;
inline constexpr long long kSnapshotDays = 400;
using DayTallies = std::array<DayTally, kWordClasses>;
struct DayCounts
{
    long long nDay = 0;
    DayTallies tallies{};
};

// One answer of a log that names an entry, and a line that takes back one
// of its misses.
struct LoggedAnswer
{
    std::uint32_t nEntry = 0;
    FsrsGrade grade = FsrsGrade::Again;
    std::chrono::sys_seconds time{};
    bool bTakenBack = false; // a miss taken back: grade is Good
};
struct LoggedTakeBack
{
    std::uint32_t nEntry = 0;
    std::chrono::sys_seconds miss{};
};

// Puts each entry's answers together in time order (equal times in file
// order) and turns the miss each take-back names into a right answer (the
// first of the entry's misses at that time not taken back yet). Returns the
// number of take-backs that found no such miss.
std::size_t OrderAnswers(std::vector<LoggedAnswer>& vecAnswers,
                         const std::vector<LoggedTakeBack>& vecTakeBacks);

// The schedule of every entry of a grammar file: the FSRS card its answers
// make. It is computed, never stored: replaying the log gives it back.
class Schedule
{
public:
    // One new card per entry of `store`, its trailer record aside. Entries
    // that share a word share a card, as the log names words. Days are the
    // learner's days localDay gives (UTC dates when none is given).
    Schedule(const GrammarStore& store, const Fsrs& fsrs, LocalDayOf localDay = {});

    // Starts afresh and replays the log: each word's answers in time order,
    // equal times in file order; a word the file lacks is taken to the entry
    // its renames lead to, if any. Answers dated after readAt (the moment the
    // log is read) are left out; all are taken when it is not given.
    ScheduleReplay ReplayLog(const std::filesystem::path& path, const Renames& renames,
                             std::optional<std::chrono::sys_seconds> readAt = std::nullopt);
    ScheduleReplay ReplayLogText(std::string_view text, const Renames& renames,
                                 std::optional<std::chrono::sys_seconds> readAt = std::nullopt);

    // The same result, from a snapshot (Snapshot()) when it is one of this
    // schedule's of the start of this log: made of the same words and
    // levels, the same scheduler, the same `key` (what the caller's days and
    // renames depend on), over bytes of the log that are still there, with
    // nothing it left out for its time come by readAt; then only the lines
    // after it are replayed. Anything else, a snapshot that cannot be read
    // included, means a whole replay, as do a take-back or an answer out of
    // time order among the lines after it.
    ScheduleReplay ReplayLogFrom(std::string_view snapshot, std::string_view key,
                                 const std::filesystem::path& path, const Renames& renames,
                                 std::optional<std::chrono::sys_seconds> readAt);

    // The schedule as the last replay of a log file left it, to be handed to
    // ReplayLogFrom later with the same key; nullopt when it was not replayed
    // from a file, or answers were applied since.
    std::optional<std::string> Snapshot(std::string_view key) const;

    // One answer given now, after those replayed (the game's answers of the
    // run, without reading the log again). False, and nothing applied, when
    // `time` lies before an answer the schedule holds (the clock went back):
    // the replay places such an answer among the others, and only a replay
    // of the log, the answer in it, gives the same schedule.
    // `sentence` is the key of the sentence asked, as the log holds it.
    bool Apply(std::size_t nEntry, std::chrono::sys_seconds time, FsrsGrade grade,
               std::string_view sentence = {});

    std::size_t size() const { return m_vecWordEntry.size(); }

    // The entry's card; state New and no reviews when it was never answered.
    const FsrsCard& Card(std::size_t nEntry) const { return m_vecCards[m_vecWordEntry[nEntry]]; }
    bool IsNew(std::size_t nEntry) const { return Card(nEntry).nReps == 0; }

    // When the entry was first answered, and the learner's day of it, for
    // the day's quota of new patterns.
    std::optional<std::chrono::sys_seconds> FirstReview(std::size_t nEntry) const
    {
        return m_vecFirstReview[m_vecWordEntry[nEntry]];
    }
    std::optional<long long> FirstDay(std::size_t nEntry) const
    {
        const std::size_t nWord = m_vecWordEntry[nEntry];
        return m_vecFirstReview[nWord] ? std::optional<long long>(m_vecFirstDay[nWord]) : std::nullopt;
    }

    // The misses (grade Again, taken-back ones aside) among the entry's answers.
    int Misses(std::size_t nEntry) const { return m_vecMisses[m_vecWordEntry[nEntry]]; }
    // The answers per learner's day, by class of words, the earliest day
    // first; and the class of the entry's word. From a snapshot, the days
    // from kSnapshotDays before the latest answer's on (the Progress
    // figures look back a year at most).
    const std::vector<DayCounts>& Days() const { return m_vecDays; }
    // The patterns first answered on the learner's day nDay, in every level.
    long long FirstAnswersOn(long long nDay) const;
    unsigned WordClass(std::size_t nEntry) const { return m_vecWordClass[m_vecWordEntry[nEntry]]; }
    // When the entry's word was last asked with the sentence whose log key
    // is `sentence` ("" for the grammar file's own), taken-back lines aside;
    // nullopt when never. A word keeps the kSentencesKept sentences asked
    // last: a pattern has a few, and a log of other keys costs no more.
    std::optional<std::chrono::sys_seconds> LastAsked(std::size_t nEntry, std::string_view sentence) const;
    static constexpr std::size_t kSentencesKept = 8;
    // How the last replay read its log (Missing before any).
    ReviewLogStatus LogStatus() const { return m_logStatus; }

    // The entry's chance of recall on the learner's day of `at` (0 when new).
    double Retrievability(std::size_t nEntry, std::chrono::sys_seconds at) const
    {
        return m_fsrs.Retrievability(Card(nEntry), Day(at));
    }

    // The entry is answered and due on or before the learner's day nToday.
    bool IsDue(std::size_t nEntry, long long nToday) const
    {
        return !IsNew(nEntry) && Card(nEntry).nDueDay <= nToday;
    }

    // The learner's day of a time.
    long long Day(std::chrono::sys_seconds time) const { return m_localDay(time); }
    const LocalDayOf& LocalDays() const { return m_localDay; }

    // The first entry with the same word: a word is asked once however many
    // entries it has.
    std::size_t WordEntry(std::size_t nEntry) const { return m_vecWordEntry[nEntry]; }

    // The first entry whose word is `strWord`; size() when none is.
    std::size_t FindEntry(std::u16string_view strWord) const;
    // The same for the word's UTF-8 text, as a log line holds it. Inline, as
    // every line of a log is looked up.
    std::size_t FindUtf8(std::string_view word) const
    {
        const std::size_t mask = m_vecSlots.size() - 1;
        for (std::size_t slot = std::hash<std::string_view>{}(word)&mask; m_vecSlots[slot] != 0;
             slot = (slot + 1) & mask) {
            if (WordText(m_vecSlots[slot] - 1) == word)
                return m_vecSlots[slot] - 1;
        }
        return size();
    }

    const Fsrs& Scheduler() const { return m_fsrs; }

private:
    // The first pass reports an answer out of time order in *pOutOfOrder,
    // when given, instead of replaying its entry again.
    ScheduleReplay Replay(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                          const Renames& renames, std::optional<std::chrono::sys_seconds> readAt,
                          bool* pOutOfOrder, ReviewLogRead* pRead);
    void Clear();
    void Cover(const std::filesystem::path& path, const ReviewLogRead& logRead, const ScheduleReplay& replay);
    // One answer in time order to the word entry nWord, on the learner's day nDay.
    void Step(std::size_t nWord, std::chrono::sys_seconds time, long long nDay, FsrsGrade grade);
    // The sentence of an answer to the word entry nWord, noted.
    void NoteAsked(std::size_t nWord, std::string_view sentence, std::chrono::sys_seconds time);
    // The Progress figures' counts of one answer, added (nSign 1) or taken back (-1).
    void Count(std::size_t nWord, bool bFirst, long long nLastDay, long long nDay, FsrsGrade grade,
               int nSign);
    std::uint64_t WordsChecksum() const;
    bool Restore(std::string_view snapshot, std::string_view key, const std::filesystem::path& path,
                 std::optional<std::chrono::sys_seconds> readAt);

    std::string_view WordText(std::size_t nEntry) const
    {
        return std::string_view(m_strWordText)
            .substr(m_vecWordStart[nEntry], m_vecWordStart[nEntry + 1] - m_vecWordStart[nEntry]);
    }

    Fsrs m_fsrs;
    LocalDayOf m_localDay;
    ReviewLogStatus m_logStatus = ReviewLogStatus::Missing;
    // The latest answer the schedule holds: one before it means the clock went back.
    std::optional<std::chrono::sys_seconds> m_latest;
    std::vector<std::uint32_t> m_vecWordEntry;
    std::vector<FsrsCard> m_vecCards; // by entry, used at each word's first entry
    std::vector<std::optional<std::chrono::sys_seconds>> m_vecFirstReview;
    std::vector<long long> m_vecFirstDay; // by word entry, when first answered
    std::vector<int> m_vecMisses; // by word entry
    std::vector<unsigned char> m_vecWordClass; // by word entry
    std::vector<DayCounts> m_vecDays;
    std::size_t m_nLastDay = 0; // where the day counted last stands in m_vecDays
    // The sentences each word was asked with and when, for the words that
    // were answered: by word entry, 1 + its place in m_vecAsked (0 for none).
    // A key is 1 for the file's own sentence and 2^32 + the log key's value
    // for another, 0 for a free place.
    struct SentencesAsked
    {
        std::array<std::uint64_t, kSentencesKept> keys{};
        std::array<std::int64_t, kSentencesKept> times{};
    };
    std::vector<std::uint32_t> m_vecAskedAt;
    std::vector<SentencesAsked> m_vecAsked;
    // Where the last replay of a file ended, for the snapshot; nBytes 0 for none.
    struct Covered
    {
        std::filesystem::path path;
        ReviewLogResume end;
        std::uint64_t nHead = 0, nTail = 0; // checksums of the log's first and last bytes up to there
        // The earliest answer left out for its time: the snapshot holds until then.
        std::optional<std::chrono::sys_seconds> earliestLeftOut;
    } m_covered;
    // The log's UTF-8 text of every entry's word, one after another, and an
    // open-addressing table of each word's first entry (entry + 1, 0 for
    // none): the lookup runs for every line of a log, and a table in one
    // piece of memory beats a node per word.
    std::string m_strWordText;
    std::vector<std::uint32_t> m_vecWordStart;
    std::vector<std::uint32_t> m_vecSlots;
};

// The entries the words of a review log name: a word of the file names its
// first entry, any other word the entry of the current word the renames
// carry it to. Words the file lacks are looked up in the renames once each.
class LogWordEntries
{
public:
    LogWordEntries(const Schedule& schedule, const Renames& renames)
        : m_schedule(schedule)
        , m_renames(renames)
    {
    }

    // The first entry of the word, or nullopt when it names none; *pRenamed
    // says whether the renames carried it there.
    std::optional<std::size_t> Find(std::string_view word, bool* pRenamed = nullptr)
    {
        const std::size_t nEntry = m_schedule.FindUtf8(word);
        if (nEntry == m_schedule.size())
            return FindOther(word, pRenamed);
        if (pRenamed)
            *pRenamed = false;
        return nEntry;
    }

private:
    // A word the file lacks.
    std::optional<std::size_t> FindOther(std::string_view word, bool* pRenamed);

    const Schedule& m_schedule;
    const Renames& m_renames;
    // Words the file lacks -> their entry, or the schedule's size() for none;
    // words that name no entry only up to a bound, so that a log of words
    // the file never had costs no memory per word.
    std::unordered_map<std::string, std::size_t, WordHash, std::equal_to<>> m_mapOtherWords;
    std::size_t m_nUnknownKept = 0;
};
