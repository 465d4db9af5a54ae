/*
 * Keeps a learning card for each distinct word and right/wrong tallies for each learner's day,
 * both derived from the answers in a review log. The constructor groups entries with the same word
 * under the first of them, and the per-word state lives at that entry's position. An answer
 * reaches a card through Step, which tallies it and then advances the card, so answers to one word
 * must arrive in time order. Replay applies log lines as they are read and repairs the words whose
 * lines were out of order or taken back in a second read. Apply adds single answers afterwards,
 * and ReplayLogFrom goes on from a snapshot or falls back to the whole log.
 */
#include "Schedule.h"

#include "grammar/Renames.h"
#include "grammar/Utf8.h"

#include <algorithm>
#include <unordered_map>

// Sorts the answers in place, then lets each take-back turn one miss of the same entry and exactly
// the same time into a Good. Returns how many take-backs found no such miss. Two take-backs of one
// time need two misses: the first miss is no longer Again when the second take-back looks.
std::size_t OrderAnswers(std::vector<LoggedAnswer>& vecAnswers,
                         const std::vector<LoggedTakeBack>& vecTakeBacks)
{
    // Each entry's answers together, in time order, equal times in file order.
    std::stable_sort(vecAnswers.begin(), vecAnswers.end(), [](const LoggedAnswer& a, const LoggedAnswer& b) {
        return a.nEntry != b.nEntry ? a.nEntry < b.nEntry : a.time < b.time;
    });
    std::size_t nUnmatched = 0;
    for (const LoggedTakeBack& back : vecTakeBacks) {
        // The comparison must be the one the sort used. It ignores the grade, so the Again in the
        // probe is only a filler, and changing grades below leaves the order intact.
        const auto range = std::equal_range(
            vecAnswers.begin(), vecAnswers.end(), LoggedAnswer{back.nEntry, FsrsGrade::Again, back.miss},
            [](const LoggedAnswer& a, const LoggedAnswer& b) {
                return a.nEntry != b.nEntry ? a.nEntry < b.nEntry : a.time < b.time;
            });
        const auto miss = std::find_if(range.first, range.second, [](const LoggedAnswer& a) {
            return a.grade == FsrsGrade::Again && !a.bTakenBack;
        });
        if (miss == range.second) {
            ++nUnmatched;
            continue;
        }
        miss->grade = FsrsGrade::Good;
        miss->bTakenBack = true;
    }
    return nUnmatched;
}

// An empty localDay falls back to UTC days. The tables built here depend on the store alone, and
// Clear leaves them as they are.
Schedule::Schedule(const GrammarStore& store, const Fsrs& fsrs, LocalDayOf localDay)
    : m_fsrs(fsrs)
    , m_localDay(localDay ? std::move(localDay) : LocalDayOf(&UtcDay))
{
    const std::size_t n = EntryCount(store);
    m_vecWordEntry.resize(n);
    m_vecCards.resize(n);
    m_vecFirstReview.resize(n);
    m_vecFirstDay.resize(n);
    m_vecMisses.resize(n);
    m_vecWordClass.resize(n);
    m_vecAskedAt.resize(n);
    // One start more than there are words, so that the last word has an end too. A word that
    // cannot be logged adds no text: its start equals the next one's.
    m_vecWordStart.resize(n + 1);
    std::vector<bool> vecLoggable(n);
    for (std::size_t i = 0; i < n; ++i) {
        m_vecWordStart[i] = static_cast<std::uint32_t>(m_strWordText.size());
        // A word no log line can hold is never answered in a log.
        if (const std::optional<std::string> word = ReviewLogWord(store[i].strGrammar)) {
            m_strWordText += *word;
            vecLoggable[i] = true;
        }
    }
    m_vecWordStart[n] = static_cast<std::uint32_t>(m_strWordText.size());

    // A power of two lets the mask below stand in for a modulo, and at least twice as many slots
    // as entries means that a probe always meets an empty one. With 100 entries the size goes 16,
    // 32, 64, 128, 256.
    std::size_t nSlots = 16;
    while (nSlots < 2 * n)
        nSlots *= 2;
    m_vecSlots.assign(nSlots, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Until an earlier entry with the same word is found, an entry stands for itself. One that
        // cannot be logged stays that way, even if another has the same text.
        m_vecWordEntry[i] = static_cast<std::uint32_t>(i);
        if (!vecLoggable[i])
            continue;
        const std::string_view word = WordText(i);
        std::size_t slot = std::hash<std::string_view>{}(word) & (nSlots - 1);
        while (m_vecSlots[slot] != 0 && WordText(m_vecSlots[slot] - 1) != word)
            slot = (slot + 1) & (nSlots - 1);
        // Slots hold the position plus one, since 0 marks an empty slot. Entries go in file order,
        // so the first with a word owns the slot and later ones point to it.
        if (m_vecSlots[slot] == 0)
            m_vecSlots[slot] = static_cast<std::uint32_t>(i + 1);
        else
            m_vecWordEntry[i] = m_vecSlots[slot] - 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int nLevel = store[i].nLevel;
        // The classes of all entries sharing a word are joined as bits: 1 for level 1, 2 for level
        // 2, none for other levels. A word in both levels gets 3, and the result picks one of a
        // day's tallies in Count.
        m_vecWordClass[m_vecWordEntry[i]] |= nLevel == 1 ? 1 : nLevel == 2 ? 2 : 0;
    }
}

// Returns size() when there is no such entry; callers must check for it before using the result as
// a position.
std::size_t Schedule::FindEntry(std::u16string_view strWord) const
{
    const std::optional<std::string> word = ReviewLogWord(strWord);
    return word ? FindUtf8(*word) : size();
}

void Schedule::Clear()
{
    std::fill(m_vecCards.begin(), m_vecCards.end(), FsrsCard{});
    std::fill(m_vecFirstReview.begin(), m_vecFirstReview.end(), std::nullopt);
    std::fill(m_vecMisses.begin(), m_vecMisses.end(), 0);
    m_vecDays.clear();
    m_nLastDay = 0;
    std::fill(m_vecAskedAt.begin(), m_vecAskedAt.end(), 0);
    m_vecAsked.clear();
    m_latest.reset();
    m_covered = {};
}

// Adds an answer to the tallies with nSign 1, or removes it with -1. A removal must pass the same
// bFirst, nLastDay, nDay and grade as the addition did, or the counts drift. A right answer on day
// 12 to a word last answered on day 10 changes nRight, nReviews and nReviewsRight by one each.
void Schedule::Count(std::size_t nWord, bool bFirst, long long nLastDay, long long nDay, FsrsGrade grade,
                     int nSign)
{
    const bool bRight = grade != FsrsGrade::Again;
    if (!bRight)
        m_vecMisses[nWord] += nSign;
    // Answers come in time order: most go to the day of the one before.
    if (m_nLastDay >= m_vecDays.size() || m_vecDays[m_nLastDay].nDay != nDay) {
        // The days stay sorted, as FirstAnswersOn searches them by halves too. The index is set
        // before the insertion and then names the new day.
        const auto it = std::lower_bound(m_vecDays.begin(), m_vecDays.end(), nDay,
                                         [](const DayCounts& d, long long n) { return d.nDay < n; });
        m_nLastDay = static_cast<std::size_t>(it - m_vecDays.begin());
        if (it == m_vecDays.end() || it->nDay != nDay)
            m_vecDays.insert(it, DayCounts{nDay, {}});
    }
    // Taken only now, because the insertion above may move the days in memory.
    DayTally& day = m_vecDays[m_nLastDay].tallies[m_vecWordClass[nWord]];
    (bRight ? day.nRight : day.nWrong) += nSign;
    if (bFirst)
        day.nFirst += nSign;
    // A review: the first answer on a day to a pattern last answered on an
    // earlier day. First answers ever and same-day repeats are not.
    if (!bFirst && nDay > nLastDay) {
        day.nReviews += nSign;
        if (bRight)
            day.nReviewsRight += nSign;
    }
}

// Sums over the word classes, so that words of every level count. A day without answers gives 0.
long long Schedule::FirstAnswersOn(long long nDay) const
{
    const auto it = std::lower_bound(m_vecDays.begin(), m_vecDays.end(), nDay,
                                     [](const DayCounts& d, long long n) { return d.nDay < n; });
    long long n = 0;
    if (it != m_vecDays.end() && it->nDay == nDay) {
        for (const DayTally& tally : it->tallies)
            n += tally.nFirst;
    }
    return n;
}

void Schedule::Step(std::size_t nWord, std::chrono::sys_seconds time, long long nDay, FsrsGrade grade)
{
    FsrsCard& card = m_vecCards[nWord];
    const bool bFirst = card.nReps == 0;
    if (bFirst) {
        m_vecFirstReview[nWord] = time;
        m_vecFirstDay[nWord] = nDay;
    }
    // Must come before the card is replaced: Count needs the day of the previous answer, which
    // Next's result no longer tells.
    Count(nWord, bFirst, card.nLastDay, nDay, grade, 1);
    card = m_fsrs.Next(card, time, nDay, grade);
}

namespace {

// A sentence's log key as the schedule keeps it (above); 0 for a key that
// is not one the program writes.
std::uint64_t SentenceKey(std::string_view sentence)
{
    // An empty sentence has a key of its own, as 0 is kept for keys that are not valid.
    if (sentence.empty())
        return 1;
    if (sentence.size() != 8)
        return 0;
    std::uint64_t n = 0;
    for (const char c : sentence) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return 0;
        n = n * 16 + static_cast<unsigned>(digit);
    }
    // Bit 32 keeps valid keys apart from the two special values: "00000000" does not become 0, nor
    // "00000001" the 1 of an empty sentence. "0000002a" gives 0x10000002a.
    return n | std::uint64_t{1} << 32;
}

} // namespace

void Schedule::NoteAsked(std::size_t nWord, std::string_view sentence, std::chrono::sys_seconds time)
{
    const std::uint64_t nKey = SentenceKey(sentence);
    if (nKey == 0)
        return;
    // A word gets a record at its first noted sentence; the position is stored plus one, with 0
    // for none.
    if (m_vecAskedAt[nWord] == 0) {
        m_vecAsked.emplace_back();
        m_vecAskedAt[nWord] = static_cast<std::uint32_t>(m_vecAsked.size());
    }
    SentencesAsked& asked = m_vecAsked[m_vecAskedAt[nWord] - 1];
    const std::int64_t nTime = time.time_since_epoch().count();
    // The key's place, else a free one, else that of the sentence asked
    // longest ago, if this answer is later: the newest are kept, in
    // whatever order the lines come.
    std::size_t nAt = 0;
    for (std::size_t i = 0; i < kSentencesKept; ++i) {
        if (asked.keys[i] == nKey) {
            nAt = i;
            break;
        }
        // Once nAt is at a free place it stays there, unless the key itself turns up further on.
        if (asked.keys[nAt] != 0 && (asked.keys[i] == 0 || asked.times[i] < asked.times[nAt]))
            nAt = i;
    }
    if (asked.keys[nAt] == nKey) {
        // The later time wins, so a line out of order cannot set a sentence back. With all places
        // taken and 10 the oldest time, a new sentence at 15 takes that place, and one at 5 is
        // dropped.
        asked.times[nAt] = std::max(asked.times[nAt], nTime);
    } else if (asked.keys[nAt] == 0 || asked.times[nAt] < nTime) {
        asked.keys[nAt] = nKey;
        asked.times[nAt] = nTime;
    }
}

// No result can also mean that newer sentences have pushed this one out. Entries with the same
// word share their record.
std::optional<std::chrono::sys_seconds> Schedule::LastAsked(std::size_t nEntry,
                                                            std::string_view sentence) const
{
    const std::uint32_t nAt = m_vecAskedAt[m_vecWordEntry[nEntry]];
    const std::uint64_t nKey = SentenceKey(sentence);
    if (nAt == 0 || nKey == 0)
        return std::nullopt;
    const SentencesAsked& asked = m_vecAsked[nAt - 1];
    for (std::size_t i = 0; i < kSentencesKept; ++i) {
        if (asked.keys[i] == nKey)
            return std::chrono::sys_seconds(std::chrono::seconds(asked.times[i]));
    }
    return std::nullopt;
}

bool Schedule::Apply(std::size_t nEntry, std::chrono::sys_seconds time, FsrsGrade grade,
                     std::string_view sentence)
{
    // A card cannot take an earlier answer after a later one, so such an answer is refused with
    // nothing changed. An equal time is accepted.
    if (m_latest && time < *m_latest)
        return false;
    m_latest = time;
    Step(m_vecWordEntry[nEntry], time, m_localDay(time), grade);
    NoteAsked(m_vecWordEntry[nEntry], sentence, time);
    // The schedule holds more than the log it was replayed from.
    m_covered = {};
    return true;
}

ScheduleReplay Schedule::ReplayLog(const std::filesystem::path& path, const Renames& renames,
                                   std::optional<std::chrono::sys_seconds> readAt)
{
    Clear();
    ReviewLogRead logRead;
    ScheduleReplay replay =
        Replay([&](const ReviewLogVisitor& visitor) { return ReadReviewLog(path, visitor); }, renames, readAt,
               nullptr, &logRead);
    // Without a log that was read, m_covered stays empty as Clear left it.
    if (logRead.status == ReviewLogStatus::Read)
        Cover(path, logRead, replay);
    return replay;
}

ScheduleReplay Schedule::ReplayLogText(std::string_view text, const Renames& renames,
                                       std::optional<std::chrono::sys_seconds> readAt)
{
    Clear();
    return Replay([&](const ReviewLogVisitor& visitor) { return ReadReviewLogText(text, visitor); }, renames,
                  readAt, nullptr, nullptr);
}

// Records how far into the log the schedule reaches, which is where ReplayLogFrom resumes, and the
// earliest of the answers left out for lying after the reading time.
void Schedule::Cover(const std::filesystem::path& path, const ReviewLogRead& logRead,
                     const ScheduleReplay& replay)
{
    m_covered.path = path;
    m_covered.end = {logRead.nBytes, logRead.nLines};
    for (const FutureLogAnswer& future : replay.vecFuture) {
        if (!m_covered.earliestLeftOut || future.time < *m_covered.earliestLeftOut)
            m_covered.earliestLeftOut = future.time;
    }
}

ScheduleReplay Schedule::ReplayLogFrom(std::string_view snapshot, std::string_view key,
                                       const std::filesystem::path& path, const Renames& renames,
                                       std::optional<std::chrono::sys_seconds> readAt)
{
    if (!snapshot.empty() && Restore(snapshot, key, path, readAt)) {
        const ReviewLogResume from = m_covered.end;
        bool bOutOfOrder = false;
        ReviewLogRead logRead;
        ScheduleReplay replay =
            Replay([&](const ReviewLogVisitor& visitor) { return ReadReviewLog(path, visitor, {}, from); },
                   renames, readAt, &bOutOfOrder, &logRead);
        // An answer out of order or a take-back needs the lines before the snapshot as well. The
        // partly advanced state is then dropped, as ReplayLog starts with Clear.
        if (!bOutOfOrder && logRead.status == ReviewLogStatus::Read) {
            replay.bFromSnapshot = true;
            Cover(path, logRead, replay);
            return replay;
        }
    }
    return ReplayLog(path, renames, readAt);
}

// With pOutOfOrder null, the schedule must have been cleared: the second pass undoes counts on the
// assumption that the first began with unanswered cards. With it set, there is no second pass, and
// a true result leaves the schedule incomplete, for the caller to replay.
ScheduleReplay Schedule::Replay(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                                const Renames& renames, std::optional<std::chrono::sys_seconds> readAt,
                                bool* pOutOfOrder, ReviewLogRead* pRead)
{
    LearnerDayCache day(m_localDay);
    const auto taken = [&](const ReviewLogLine& line) { return !readAt || line.time <= *readAt; };

    // Logs are written in time order, so each answer is applied as it is
    // read; no copy of a large log is kept. An entry that gets an answer
    // earlier than one applied already (two programs, a clock set back) is
    // replayed again below, in time order. Going on from a snapshot, such an
    // answer ends the replay (pOutOfOrder): only a whole one places it.
    ScheduleReplay replay;
    std::vector<bool> vecOutOfOrder(size(), false);
    bool bOutOfOrder = false;
    std::size_t nLastLine = 0;
    LogWordEntries entries(*this, renames);
    ReviewLogRead logRead = read([&](std::size_t nLine, const ReviewLogLine& line) {
        if (bOutOfOrder && pOutOfOrder)
            return;
        bool bRenamed = false;
        const std::optional<std::size_t> found = entries.Find(line.word, &bRenamed);
        if (!found) {
            ++replay.nUnknown;
            return;
        }
        // Noted before the lines are sorted out below, so answers after readAt count as asked too.
        // NoteAsked takes any order, so the second pass need not repeat it.
        if (!line.takesBack)
            NoteAsked(*found, line.sentence, line.time);
        if (!taken(line)) {
            replay.vecFuture.push_back({nLine, line.time});
            return;
        }
        const std::size_t nEntry = *found;
        nLastLine = nLine;
        // A miss taken back: the entry's answers are replayed again below,
        // the miss a right answer.
        if (line.takesBack) {
            ++replay.nTakenBack;
            vecOutOfOrder[nEntry] = true;
            bOutOfOrder = true;
            return;
        }
        replay.nRenamed += bRenamed;
        ++replay.nAnswers;
        if (!m_latest || *m_latest < line.time)
            m_latest = line.time;
        // From here on the entry's answers are only totalled in the replay's result; its card and
        // tallies wait for the second pass.
        if (vecOutOfOrder[nEntry])
            return;
        const FsrsCard& card = m_vecCards[nEntry];
        if (card.lastReview && line.time < *card.lastReview) {
            vecOutOfOrder[nEntry] = true;
            bOutOfOrder = true;
            return;
        }
        Step(nEntry, line.time, day(line.time), line.grade);
    });
    // Counted for now as if each take-back had a miss to match; OrderAnswers below tells how many
    // had none.
    replay.status = logRead.status;
    replay.nSkipped = logRead.nSkipped;
    m_logStatus = logRead.status;
    if (pRead)
        *pRead = logRead;
    if (pOutOfOrder)
        *pOutOfOrder = bOutOfOrder;
    if (!bOutOfOrder || pOutOfOrder)
        return replay;

    // The answers of those entries, from the lines read the first time
    // (lines appended since are left for the next replay); and the counts
    // the first pass made of them taken back, following its steps.
    struct FirstPass
    {
        bool bStarted = false;
        bool bStopped = false;
        long long nLastDay = 0;
        std::chrono::sys_seconds last{};
    };
    // Mirrors, for each entry, the state the first pass had when it counted. For answers on days
    // 5, 7 and then 6, the first two were counted and are taken off here; the third stopped the
    // first pass, and stops this one.
    std::vector<FirstPass> vecFirstPass(size());
    std::vector<LoggedAnswer> vecAnswers;
    std::vector<LoggedTakeBack> vecTakeBacks;
    read([&](std::size_t nLine, const ReviewLogLine& line) {
        if (nLine > nLastLine)
            return;
        const std::optional<std::size_t> nEntry = entries.Find(line.word);
        if (!nEntry || !vecOutOfOrder[*nEntry] || !taken(line))
            return;
        const auto n = static_cast<std::uint32_t>(*nEntry);
        if (line.takesBack)
            vecTakeBacks.push_back({n, *line.takesBack});
        else
            vecAnswers.push_back({n, line.grade, line.time});
        FirstPass& first = vecFirstPass[n];
        if (first.bStopped)
            return;
        // The same conditions under which the first pass gave up on an entry. Going on would take
        // off answers that were never counted.
        if (line.takesBack || (first.bStarted && line.time < first.last)) {
            first.bStopped = true;
            return;
        }
        const long long nDay = day(line.time);
        Count(n, !first.bStarted, first.nLastDay, nDay, line.grade, -1);
        first.nLastDay = first.bStarted ? std::max(nDay, first.nLastDay) : nDay;
        first.bStarted = true;
        first.last = line.time;
    });
    replay.nTakenBack -= OrderAnswers(vecAnswers, vecTakeBacks);
    for (std::size_t i = 0; i < vecAnswers.size(); ++i) {
        const LoggedAnswer& a = vecAnswers[i];
        // The answers are grouped by entry, so a change of entry starts a fresh card. Step then
        // sees its first answer as a first one and counts all of them anew.
        if (i == 0 || vecAnswers[i - 1].nEntry != a.nEntry) {
            m_vecCards[a.nEntry] = FsrsCard{};
            m_vecFirstReview[a.nEntry].reset();
        }
        Step(a.nEntry, a.time, day(a.time), a.grade);
    }
    return replay;
}

// Looks a log word up through the renames and remembers the outcome, found or not, so that a word
// repeated in a long log is resolved once.
std::optional<std::size_t> LogWordEntries::FindOther(std::string_view word, bool* pRenamed)
{
    const std::size_t nNone = m_schedule.size();
    std::size_t nEntry = nNone;
    const auto it = m_mapOtherWords.find(word);
    if (it == m_mapOtherWords.end()) {
        if (const std::optional<std::u16string> strWord = Utf8ToUtf16(word)) {
            const auto isEntryWord = [this](std::u16string_view w) {
                return m_schedule.FindEntry(w) != m_schedule.size();
            };
            if (const std::u16string* current = m_renames.FindEntryWord(*strWord, isEntryWord))
                nEntry = m_schedule.FindEntry(*current);
        }
        // A word that names no entry is kept only up to a bound.
        constexpr std::size_t kUnknownKept = 4096;
        // Renamed words are always kept. Past the bound, further unknown words are looked up
        // afresh each time, which keeps a log full of foreign words from filling memory.
        if (nEntry != nNone || m_nUnknownKept < kUnknownKept) {
            m_nUnknownKept += nEntry == nNone;
            m_mapOtherWords.emplace(std::string(word), nEntry);
        }
    } else {
        nEntry = it->second;
    }
    // Set even when no entry is found, so it means something only together with a result; Replay
    // reads it after that check.
    if (pRenamed)
        *pRenamed = true;
    if (nEntry == nNone)
        return std::nullopt;
    return nEntry;
}
