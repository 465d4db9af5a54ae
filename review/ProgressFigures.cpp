/*
 * Gathers a learner's answers per day, reviews kept per week, words due ahead, word states by
 * level and most missed words, and hands them out as figures, sentences and TSV. The constructor
 * lays out an empty window of days ending today; the counts then come either from the tallies the
 * schedule holds or from a log read answer by answer. TakeSchedule runs last on each path, since
 * it ranks words by the misses the earlier step left in m_vecLogMisses. The window is indexed by
 * day number less its first day, and the summaries and the TSV only sum or format what was
 * gathered.
 */
#include "ProgressFigures.h"

#include "ReviewQueue.h"
#include "UtcTime.h"
#include "grammar/Renames.h"
#include "grammar/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>

using namespace std::chrono;

namespace {

// A share as a whole percent that says 100 only when all were right and 0
// only when none was: "100% right" after a miss would tell the learner wrong.
int Percent(long long nPart, long long nWhole)
{
    if (nWhole <= 0)
        return 0;
    // Rounds to nearest in integers: 2 of 3 gives (400 + 3) / 6 = 67. 199 of 200 rounds to 100 and
    // is pulled back to 99 below, and 1 of 300 rounds to 0 and is lifted to 1.
    const int n = static_cast<int>((nPart * 200 + nWhole) / (2 * nWhole));
    if (nPart < nWhole && n == 100)
        return 99;
    if (nPart > 0 && n == 0)
        return 1;
    return n;
}

std::string Count(long long n, const char* singular, const char* plural)
{
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// A key or value of the TSV on one line and in one cell.
std::string Cell(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

void AddRow(std::string& tsv, std::string_view chart, const std::string& key, std::string_view series,
            const std::string& value)
{
    // Chart and series go in as they are, so callers must pass names without tabs or line breaks;
    // key and value are cleaned by Cell.
    tsv.append(chart).append("\t").append(Cell(key)).append("\t").append(series).append("\t");
    tsv.append(Cell(value)).append("\n");
}

std::string Fraction(double d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", d);
    return text;
}

int SpanDays(int nSpanDays)
{
    // Keeps a requested span between one day and the whole window, so that stepping back from the
    // end of m_vecDays by it stays inside the vector.
    return std::clamp(nSpanDays, 1, ProgressFigures::kLongestSpan);
}

} // namespace

ProgressFigures::ProgressFigures(const ProgressSources& sources)
    : m_fnDate(sources.calendar.fnDate ? sources.calendar.fnDate : &LearnerDate)
    , m_nToday(sources.schedule.Day(sources.calendar.now))
    , m_dTargetRetention(sources.schedule.Scheduler().Retention())
{
    // ISO weekdays run from 1 for Monday to 7 for Sunday; less one, this is the number of days
    // since Monday, 2 on a Wednesday, which KeptPerWeek subtracts to find this week's Monday.
    m_nTodayWeekday = static_cast<int>(weekday(sys_days(m_fnDate(m_nToday))).iso_encoding()) - 1;
    m_vecDays.resize(kLongestSpan);
    // Oldest day first and today in the last slot, with no gaps: a day without answers keeps its
    // slot with zero counts, and a day's index is its number less the first slot's.
    for (int i = 0; i < kLongestSpan; ++i)
        m_vecDays[i].nDay = m_nToday - (kLongestSpan - 1) + i;
    m_vecDue.assign(kDueDays, 0);

    // A word's answers count within the filter when any of its entries is in
    // the pool, as the review asks it then.
    const std::size_t n = std::min(EntryCount(sources.store), sources.schedule.size());
    // The flag sits at the word's own entry, the index WordEntry gives, so an answer found under
    // that entry is tested with one look-up. The loop stops at the shorter of store and schedule,
    // as both are indexed by the same i.
    m_vecWordInPool.assign(sources.schedule.size(), false);
    for (std::size_t i = 0; i < n; ++i) {
        if (IsInPool(sources.store[i], sources.nLevelFilter))
            m_vecWordInPool[sources.schedule.WordEntry(i)] = true;
    }
}

ProgressFigures ProgressFigures::FromSchedule(const ProgressSources& sources)
{
    // The schedule's tallies are split by day and word class, so the level filter picks whole
    // classes here where ReadAnswers tests each word.
    ProgressFigures figures(sources);
    const Schedule& schedule = sources.schedule;
    figures.m_logStatus = schedule.LogStatus();
    // The classes of words whose answers count within the filter.
    bool bClassInPool[kWordClasses];
    for (unsigned c = 0; c < kWordClasses; ++c) {
        // A class number is read as two bits, the lowest for level one and the next for level two.
        // A class with both bits set counts under either single-level filter, and kLevelBoth takes
        // every class, including one with neither bit.
        bClassInPool[c] = sources.nLevelFilter == kLevelBoth || (sources.nLevelFilter == kLevelOne && (c & 1))
            || (sources.nLevelFilter == kLevelTwo && (c & 2));
    }
    const long long nFirstDay = figures.m_vecDays.front().nDay;
    const std::vector<DayCounts>& days = schedule.Days();
    // The binary search relies on the schedule's days being in ascending order. It skips those
    // before the window, and the loop ends at today, so the index below stays within m_vecDays;
    // days absent from the list leave their slots at zero.
    for (auto it = std::lower_bound(days.begin(), days.end(), nFirstDay,
                                    [](const DayCounts&d, long long n) { return d.nDay < n; });
         it != days.end() && it->nDay <= figures.m_nToday; ++it) {
        DayAnswers& day = figures.m_vecDays[static_cast<std::size_t>(it->nDay - nFirstDay)];
        for (unsigned c = 0; c < kWordClasses; ++c) {
            if (!bClassInPool[c])
                continue;
            day.nRight += it->tallies[c].nRight;
            day.nWrong += it->tallies[c].nWrong;
            day.nReviews += it->tallies[c].nReviews;
            day.nReviewsRight += it->tallies[c].nReviewsRight;
        }
    }
    figures.m_vecLogMisses.assign(schedule.size(), 0);
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        // Misses are stored once, at the word's own entry. The other entries of the word stay at
        // 0, and TakeSchedule reaches the count through WordEntry.
        if (schedule.WordEntry(i) == i)
            figures.m_vecLogMisses[i] = schedule.Misses(i);
    }
    figures.TakeSchedule(sources);
    return figures;
}

ProgressFigures ProgressFigures::Read(const std::filesystem::path& log, const ProgressSources& sources)
{
    ProgressFigures figures(sources);
    // The reader is passed as a function so that a log file and a log text share the same
    // counting. It borrows the path by reference, which holds because ReadAnswers calls it before
    // returning and does not keep it.
    figures.ReadAnswers([&](const ReviewLogVisitor& visitor) { return ReadReviewLog(log, visitor); },
                        sources);
    figures.TakeSchedule(sources);
    return figures;
}

ProgressFigures ProgressFigures::ReadText(std::string_view text, const ProgressSources& sources)
{
    ProgressFigures figures(sources);
    figures.ReadAnswers([&](const ReviewLogVisitor& visitor) { return ReadReviewLogText(text, visitor); },
                        sources);
    figures.TakeSchedule(sources);
    return figures;
}

void ProgressFigures::ReadAnswers(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                                  const ProgressSources& sources)
{
    // Works in three steps: collect the log's answers and take-backs, put them in order, then walk
    // them once. Whether an answer is a review depends on the one before it for the same word, so
    // counting has to wait until the ordering is done.
    const Schedule& schedule = sources.schedule;
    // Each word of the log found as the schedule finds it, through the
    // renames; answers dated after now are left out, as the schedule leaves
    // them out.
    LogWordEntries entries(schedule, sources.renames);
    std::vector<LoggedAnswer> vecAnswers;
    std::vector<LoggedTakeBack> vecTakeBacks;
    const ReviewLogRead logRead = read([&](std::size_t, const ReviewLogLine& line) {
        if (line.time > sources.calendar.now)
            return;
        // An answer whose word has no entry in the schedule is dropped, and so adds to neither the
        // days nor the misses.
        const std::optional<std::size_t> nEntry = entries.Find(line.word);
        if (!nEntry)
            return;
        const auto n = static_cast<std::uint32_t>(*nEntry);
        if (line.takesBack)
            vecTakeBacks.push_back({n, *line.takesBack});
        else
            vecAnswers.push_back({n, line.grade, line.time});
    });
    // The status is recorded and not acted on: whatever answers the reader handed over before
    // stopping are still counted.
    m_logStatus = logRead.status;
    // Each word's answers in time order, a miss taken back as right.
    OrderAnswers(vecAnswers, vecTakeBacks);

    const long long nFirstDay = m_vecDays.front().nDay;
    LearnerDayCache localDay(schedule.LocalDays());
    m_vecLogMisses.assign(schedule.size(), 0);
    long long nPreviousDay = 0;
    for (std::size_t i = 0; i < vecAnswers.size(); ++i) {
        const LoggedAnswer& a = vecAnswers[i];
        // Comparing with the neighbour alone is enough because each word's answers stand together
        // after OrderAnswers. It also stops nPreviousDay from carrying over from one word to the
        // next.
        const bool bFirst = i == 0 || vecAnswers[i - 1].nEntry != a.nEntry;
        const bool bRight = a.grade != FsrsGrade::Again;
        // Counted before the filter and the window are applied, so these are the word's misses
        // over the whole log; TakeSchedule applies the filter when it ranks them.
        m_vecLogMisses[a.nEntry] += !bRight;
        const long long nDay = localDay(a.time);
        // A review: the first answer on a day to a pattern last answered on
        // an earlier day. First answers ever and same-day repeats are not.
        const bool bReview = !bFirst && nDay > nPreviousDay;
        // The latest day so far is kept, because a zone's offset can drop and give a later answer
        // an earlier day. With days 10, 9, 10 the third answer is then still a repeat of day 10,
        // not a review after day 9.
        nPreviousDay = bFirst ? nDay : std::max(nDay, nPreviousDay);
        // This skip must come after nPreviousDay is updated: an answer from before the window
        // still makes the word's next one, on a later day inside it, a review.
        if (!m_vecWordInPool[a.nEntry] || nDay < nFirstDay || nDay > m_nToday)
            continue;
        DayAnswers& day = m_vecDays[static_cast<std::size_t>(nDay - nFirstDay)];
        ++(bRight ? day.nRight : day.nWrong);
        if (bReview) {
            ++day.nReviews;
            day.nReviewsRight += bRight;
        }
    }
}

void ProgressFigures::TakeSchedule(const ProgressSources& sources)
{
    const GrammarStore& store = sources.store;
    const Schedule& schedule = sources.schedule;
    const std::size_t n = std::min(EntryCount(store), schedule.size());

    // Due ahead: each word of the pool once, overdue ones today.
    ForEachPoolWord(store, schedule, sources.nLevelFilter, [&](unsigned i) {
        // A word never answered has nothing due yet; it is counted as new in the levels below. One
        // answered word in the pool is enough to set m_bAnswered.
        if (schedule.IsNew(i))
            return;
        m_bAnswered = true;
        const long long nAhead = std::max(0LL, schedule.Card(i).nDueDay - m_nToday);
        // Slot 0 is today, so a word three days overdue lands there, and one due kDueDays or more
        // ahead is left out.
        if (nAhead < kDueDays)
            ++m_vecDue[static_cast<std::size_t>(nAhead)];
    });

    // By level: each word once per level.
    std::vector<std::pair<int, std::size_t>> vecLevelWords;
    for (std::size_t i = 0; i < n; ++i) {
        // The level comes first in the pair, so sorting groups by level and puts repeats side by
        // side for unique. Entries (1, 7), (1, 7) and (2, 7) leave word 7 once in level 1 and once
        // in level 2.
        if (IsInPool(store[i], sources.nLevelFilter))
            vecLevelWords.emplace_back(store[i].nLevel, schedule.WordEntry(i));
    }
    std::sort(vecLevelWords.begin(), vecLevelWords.end());
    vecLevelWords.erase(std::unique(vecLevelWords.begin(), vecLevelWords.end()), vecLevelWords.end());
    for (const auto& [nLevel, nWord] : vecLevelWords) {
        // Levels arrive in ascending order, so a new one is noticed by looking at the last alone.
        // A level with no entry within the filter gets no element.
        if (m_vecLevels.empty() || m_vecLevels.back().nLevel != nLevel)
            m_vecLevels.push_back(LevelStates{nLevel});
        LevelStates& level = m_vecLevels.back();
        if (schedule.IsNew(nWord))
            ++level.nNew;
        else if (schedule.Card(nWord).dStability < kMatureStability)
            ++level.nYoung;
        else
            ++level.nMature;
    }

    // Missed most: the log's misses of each word of the pool, once, at its
    // first entry within the filter; the grammar file's count beside them.
    std::vector<unsigned> vecMissed;
    const auto misses = [&](unsigned i) { return m_vecLogMisses[schedule.WordEntry(i)]; };
    ForEachPoolWord(store, schedule, sources.nLevelFilter, [&](unsigned i) {
        if (misses(i) > 0)
            vecMissed.push_back(i);
    });
    const std::size_t nShown = std::min(kMostMissed, vecMissed.size());
    // Only the part that is shown gets sorted. Equal misses fall back to the lower entry number,
    // which makes the order, and which words make the cut, the same each time.
    std::partial_sort(
        vecMissed.begin(), vecMissed.begin() + static_cast<std::ptrdiff_t>(nShown), vecMissed.end(),
        [&](unsigned a, unsigned b) { return misses(a) != misses(b) ? misses(a) > misses(b) : a < b; });
    for (std::size_t k = 0; k < nShown; ++k) {
        const unsigned i = vecMissed[k];
        // Carries both counts, nIncorrect from the store and the misses from the log or schedule,
        // as the two need not agree.
        m_vecMissed.push_back(MissedPattern{i, store[i].strGrammar, store[i].nLevel, store[i].nIncorrect,
                                            misses(i), schedule.Card(i).lastReview});
    }
}

std::string ProgressFigures::DayKey(long long nDay) const
{
    return FormatDate(m_fnDate(nDay));
}

std::vector<DayAnswers> ProgressFigures::AnswersPerDay(int nSpanDays) const
{
    return std::vector<DayAnswers>(m_vecDays.end() - SpanDays(nSpanDays), m_vecDays.end());
}

std::vector<WeekKept> ProgressFigures::KeptPerWeek(int nSpanDays) const
{
    // Whole weeks only, and at least one: a span of 30 days gives 4 weeks, the last being the
    // current, unfinished one. On a Wednesday this Monday is two days back, and the earliest of
    // the four Mondays 23 days back.
    const int nWeeks = std::max(1, SpanDays(nSpanDays) / 7);
    const long long nThisMonday = m_nToday - m_nTodayWeekday;
    const long long nFirstDay = m_vecDays.front().nDay;
    std::vector<WeekKept> vecWeeks;
    for (int w = nWeeks - 1; w >= 0; --w) {
        WeekKept week{nThisMonday - 7LL * w};
        // Held to the window on one side and today on the other, so the index is always valid. On
        // a Wednesday the current week sums three days.
        for (long long d = std::max(week.nMonday, nFirstDay); d < week.nMonday + 7 && d <= m_nToday; ++d) {
            const DayAnswers& day = m_vecDays[static_cast<std::size_t>(d - nFirstDay)];
            week.nRight += day.nReviewsRight;
            week.nAnswers += day.nReviews;
        }
        vecWeeks.push_back(week);
    }
    return vecWeeks;
}

std::string ProgressFigures::AnswersSummary(int nSpanDays) const
{
    long long nRight = 0, nAll = 0;
    for (const DayAnswers& day : AnswersPerDay(nSpanDays)) {
        nRight += day.nRight;
        nAll += day.nRight + day.nWrong;
    }
    // Names the clamped span, so the sentence states the number of days really summed.
    std::string text = "Last " + std::to_string(SpanDays(nSpanDays)) + " days: ";
    if (nAll == 0)
        return text + "no answers.";
    return text + Count(nAll, "answer", "answers") + ", " + std::to_string(Percent(nRight, nAll))
        + "% right.";
}

std::string ProgressFigures::KeptSummary(int nSpanDays) const
{
    // Sums the same weeks the chart shows, so the sentence and the bars agree; it covers whole
    // calendar weeks, not exactly the days asked for.
    const std::vector<WeekKept> vecWeeks = KeptPerWeek(nSpanDays);
    long long nRight = 0, nAll = 0;
    for (const WeekKept& week : vecWeeks) {
        nRight += week.nRight;
        nAll += week.nAnswers;
    }
    const std::string strWeeks = vecWeeks.size() == 1
        ? "this week"
        : "the last " + Count(static_cast<long long>(vecWeeks.size()), "week", "weeks");
    // The half is added because the cast cuts off: 0.57 * 100 comes out just under 57 in floating
    // point and would otherwise print as 56.
    const std::string strTarget =
        ", target " + std::to_string(static_cast<int>(m_dTargetRetention * 100 + 0.5)) + "%.";
    // What is counted, for the learner who wonders why it differs from the
    // share of answers right.
    const std::string strWhat = " Kept counts the first answer of a day to a pattern last answered on an "
                                "earlier day.";
    // Percent gives 0 for an empty whole, which would read as everything forgotten, so having no
    // reviews gets its own sentence.
    if (nAll == 0)
        return "Kept: no reviews over " + strWeeks + strTarget + strWhat;
    return "Kept: " + std::to_string(Percent(nRight, nAll)) + "% of " + Count(nAll, "review", "reviews")
        + " over " + strWeeks + strTarget + strWhat;
}

std::string ProgressFigures::DueSummary() const
{
    long long nAll = 0;
    for (int n : m_vecDue)
        nAll += n;
    // The first slot holds overdue words too, so the number for today includes the backlog. A word
    // adds one at its next due day; later repeats are not forecast.
    return "Due in the next " + std::to_string(kDueDays) + " days: " + Count(nAll, "review", "reviews") + ", "
        + std::to_string(m_vecDue.front()) + " today.";
}

std::string ProgressFigures::LevelsSummary() const
{
    if (m_vecLevels.empty())
        return "No patterns.";
    std::string text;
    for (const LevelStates& level : m_vecLevels) {
        if (!text.empty())
            text += " ";
        text += "Level " + std::to_string(level.nLevel) + ": " + std::to_string(level.nNew) + " new, "
            + std::to_string(level.nYoung) + " young, " + std::to_string(level.nMature) + " mature.";
    }
    return text;
}

std::string ProgressFigures::Tsv(int nSpanDays) const
{
    // One value per row, with the chart and series named in each, so charts with different keys
    // fit in the same four columns.
    std::string tsv = "chart\tkey\tseries\tvalue\n";
    for (const DayAnswers& day : AnswersPerDay(nSpanDays)) {
        AddRow(tsv, "answers", DayKey(day.nDay), "right", std::to_string(day.nRight));
        AddRow(tsv, "answers", DayKey(day.nDay), "wrong", std::to_string(day.nWrong));
    }
    for (const WeekKept& week : KeptPerWeek(nSpanDays)) {
        AddRow(tsv, "kept", DayKey(week.nMonday), "right", std::to_string(week.nRight));
        AddRow(tsv, "kept", DayKey(week.nMonday), "reviews", std::to_string(week.nAnswers));
        // A week without reviews has no share row, which avoids dividing by zero and keeps it
        // distinct from a week where nothing was kept.
        if (week.nAnswers > 0)
            AddRow(tsv, "kept", DayKey(week.nMonday), "share",
                   Fraction(static_cast<double>(week.nRight) / week.nAnswers));
    }
    // The target has the word "target" as its key where the other rows of this chart have a
    // Monday's date, so a reader must tell them apart by key.
    AddRow(tsv, "kept", "target", "share", Fraction(m_dTargetRetention));
    for (int i = 0; i < kDueDays; ++i)
        AddRow(tsv, "due", DayKey(m_nToday + i), "reviews", std::to_string(m_vecDue[i]));
    for (const LevelStates& level : m_vecLevels) {
        const std::string key = std::to_string(level.nLevel);
        AddRow(tsv, "levels", key, "new", std::to_string(level.nNew));
        AddRow(tsv, "levels", key, "young", std::to_string(level.nYoung));
        AddRow(tsv, "levels", key, "mature", std::to_string(level.nMature));
    }
    // Keyed by rank: two entries may share a word.
    for (std::size_t k = 0; k < m_vecMissed.size(); ++k) {
        const MissedPattern& missed = m_vecMissed[k];
        const std::string key = std::to_string(k + 1);
        AddRow(tsv, "missed", key, "word", Utf16ToUtf8(missed.strWord));
        AddRow(tsv, "missed", key, "level", std::to_string(missed.nLevel));
        AddRow(tsv, "missed", key, "misses", std::to_string(missed.nMisses));
        AddRow(tsv, "missed", key, "log misses", std::to_string(missed.nLogMisses));
        // The row is left out when the schedule holds no last answer, so readers must not count on
        // five rows per rank.
        if (missed.lastAnswer)
            AddRow(tsv, "missed", key, "last", FormatUtcTime(*missed.lastAnswer));
    }
    return tsv;
}
