#pragma once

#include "ReviewLog.h"
#include "ReviewQueue.h"
#include "Schedule.h"
#include "grammar/GrammarStore.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Renames;

// The figures behind the progress window: what the learner answered, what
// they keep, what is coming and where each pattern stands, within the
// panel's level filter. They are made from the answers the schedule holds
// (FromSchedule), so that a refresh reads no log; a change of the span (30,
// 90 or 365 days) only slices them.

// The time the figures are counted to. Days are the schedule's learner's
// days; fnDate names each (LearnerDate when empty), which also gives its
// weekday for the weeks from Monday.
struct ProgressCalendar
{
    std::chrono::sys_seconds now{};
    std::function<std::chrono::year_month_day(long long nDay)> fnDate;
};

// What the figures are made from; the schedule is the one replayed from the
// same store.
struct ProgressSources
{
    const GrammarStore& store;
    const Schedule& schedule;
    const Renames& renames;
    LevelFilter nLevelFilter = kLevelBoth;
    ProgressCalendar calendar;
};

struct DayAnswers
{
    long long nDay = 0;
    int nRight = 0; // grades Hard, Good and Easy (a miss taken back too): recalled
    int nWrong = 0; // grade Again: wrong or timed out
    // Of those, the reviews: first answers of the day to a pattern last
    // answered on an earlier day.
    int nReviews = 0;
    int nReviewsRight = 0;
};

// The week's reviews (DayAnswers::nReviews) and those right: true retention.
struct WeekKept
{
    long long nMonday = 0; // the week's first day
    int nRight = 0;
    int nAnswers = 0; // reviews
};

struct LevelStates
{
    int nLevel = 0;
    int nNew = 0; // never answered
    int nYoung = 0; // stability under 21 days
    int nMature = 0; // stability of 21 days or more
};

struct MissedPattern
{
    unsigned nPosition = 0; // in the store
    std::u16string strWord;
    int nLevel = 0;
    int nMisses = 0; // the grammar file's count, shown in the list
    int nLogMisses = 0; // the review log's misses of the word, which rank the list
    std::optional<std::chrono::sys_seconds> lastAnswer;
};

class ProgressFigures
{
public:
    static constexpr int kSpans[] = {30, 90, 365};
    static constexpr int kLongestSpan = 365;
    static constexpr int kDueDays = 30;
    static constexpr double kMatureStability = 21;
    static constexpr std::size_t kMostMissed = 10;

    // Each chart's words when the log holds no answer within the filter.
    static constexpr std::string_view kNoAnswers = "No answers yet: play a game or a review";

    // The figures of the answers the sources' schedule holds, as its replay
    // and the answers applied since made them; the log is not read.
    static ProgressFigures FromSchedule(const ProgressSources& sources);

    // The same figures counted from the log at `log` (a missing log has no
    // answers), or from a log's text held in memory, with the schedule
    // replayed from it.
    static ProgressFigures Read(const std::filesystem::path& log, const ProgressSources& sources);
    static ProgressFigures ReadText(std::string_view text, const ProgressSources& sources);

    // How the log was read; the figures hold the answers read before a failure.
    ReviewLogStatus LogStatus() const { return m_logStatus; }

    // Whether any pattern within the filter was ever answered, as the
    // schedule says (unknown words left out).
    bool HasAnswers() const { return m_bAnswered; }

    long long Today() const { return m_nToday; }
    std::chrono::year_month_day Date(long long nDay) const { return m_fnDate(nDay); }
    // "2024-05-01": the TSV's keys.
    std::string DayKey(long long nDay) const;

    // The last nSpanDays days (1-365), the oldest first and today last.
    std::vector<DayAnswers> AnswersPerDay(int nSpanDays) const;

    // The last nSpanDays / 7 whole weeks from Monday (at least one), the
    // oldest first and the current one, up to today, last; every week lies
    // within the span.
    std::vector<WeekKept> KeptPerWeek(int nSpanDays) const;
    double TargetRetention() const { return m_dTargetRetention; }

    // Reviews due on each of the next 30 days, today first with every
    // overdue review in it; each word once, never-answered patterns not counted.
    const std::vector<int>& DueAhead() const { return m_vecDue; }

    // Every level with entries within the filter, in ascending order; each
    // word counted once per level.
    const std::vector<LevelStates>& Levels() const { return m_vecLevels; }

    // Up to 10 words of the pool the review log has misses of (taken-back
    // ones aside), the most first, then in file order, each at its first
    // entry within the filter; their last answers are the schedule's.
    const std::vector<MissedPattern>& MostMissed() const { return m_vecMissed; }

    // One sentence per chart, for screen readers and tool tips:
    // "Last 30 days: 412 answers, 78% right."
    std::string AnswersSummary(int nSpanDays) const;
    // "Kept: 81% of 120 reviews over the last 4 weeks, target 90%." and what
    // a review is.
    std::string KeptSummary(int nSpanDays) const;
    // "Due in the next 30 days: 230 reviews, 12 today."
    std::string DueSummary() const;
    // "Level 1: 40 new, 90 young, 57 mature. Level 2: ..."
    std::string LevelsSummary() const;

    // Every chart's data as one table, "chart key series value" with a header
    // line first, for the clipboard.
    std::string Tsv(int nSpanDays) const;

private:
    ProgressFigures(const ProgressSources& sources);
    void ReadAnswers(const std::function<ReviewLogRead(const ReviewLogVisitor&)>& read,
                     const ProgressSources& sources);
    void TakeSchedule(const ProgressSources& sources);

    std::function<std::chrono::year_month_day(long long)> m_fnDate;
    ReviewLogStatus m_logStatus = ReviewLogStatus::Missing;
    bool m_bAnswered = false;
    long long m_nToday = 0;
    int m_nTodayWeekday = 0; // 0 for Monday
    double m_dTargetRetention = 0;
    std::vector<DayAnswers> m_vecDays; // the last 365 days, today last
    std::vector<int> m_vecDue;
    std::vector<LevelStates> m_vecLevels;
    std::vector<MissedPattern> m_vecMissed;
    std::vector<int> m_vecLogMisses; // by word entry
    // By word entry (Schedule::WordEntry): within the filter.
    std::vector<bool> m_vecWordInPool;
};
