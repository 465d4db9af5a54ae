#include "FsrsFixture.h"
#include "grammar/Renames.h"
#include "review/Schedule.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

GrammarStore Store(const std::vector<std::u16string>& words)
{
    GrammarStore store;
    for (const std::u16string& word : words)
        store.push_back(GrammarRecord{static_cast<std::int32_t>(store.size() + 1), word, u"例文", 1, 0});
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string Line(const char* time, const char* word, int nGrade)
{
    return std::string(time) + "\t" + word + "\t" + std::to_string(nGrade) + "\t\n";
}

TEST(ScheduleTest, ReplaysALogInAnyLineOrderAsTheReferenceScheduledIt)
{
    // The fixture's histories at the default retention, each the answers to
    // one word, their lines shuffled together as two programs could have
    // written them.
    std::string strReference;
    std::vector<ReferenceAnswer> answers = ReadFixture("fsrs-ts-fsrs-5.4.2.tsv", strReference);
    std::erase_if(answers, [](const ReferenceAnswer& a) { return a.dRetention != 0.9; });
    std::map<std::string, ReferenceAnswer> last;
    for (const ReferenceAnswer& a : answers)
        last[a.strHistory] = a;
    ASSERT_GE(last.size(), 10u);
    std::vector<std::size_t> vecOrder(answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i)
        vecOrder[i] = i;
    std::shuffle(vecOrder.begin(), vecOrder.end(), std::mt19937(7));
    // Answers to one word at one time keep their order: the log's order is
    // all that tells them apart.
    std::map<std::pair<std::string, sys_seconds>, std::vector<std::size_t>> mapSameTime;
    for (std::size_t& i : vecOrder)
        mapSameTime[{answers[i].strHistory, answers[i].time}].push_back(i);
    for (auto& [key, vecAnswers] : mapSameTime)
        std::sort(vecAnswers.begin(), vecAnswers.end());
    std::string log(kReviewLogHeader);
    log += "\n";
    for (std::size_t& i : vecOrder) {
        std::vector<std::size_t>& vecSame = mapSameTime[{answers[i].strHistory, answers[i].time}];
        const ReferenceAnswer& a = answers[vecSame.front()];
        vecSame.erase(vecSame.begin());
        log += Line(FormatUtcTime(a.time).c_str(), a.strHistory.c_str(), a.nGrade);
    }

    std::vector<std::u16string> words{u"につけ"};
    for (const auto& [history, a] : last)
        words.push_back(Ascii(history));
    const GrammarStore store = Store(words);
    Schedule schedule(store, Fsrs());
    const ScheduleReplay replay = schedule.ReplayLogText(log, Renames());
    EXPECT_EQ(replay.status, ReviewLogStatus::Read);
    EXPECT_EQ(replay.nAnswers, answers.size());
    EXPECT_TRUE(replay.vecSkipped.empty());
    EXPECT_TRUE(replay.vecUnknown.empty());

    // The same log read from a file, which the replay reads twice for the
    // answers out of time order.
    const fs::path path = fs::temp_directory_path()
        / ("zk-schedule-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
           + ".reviews.tsv");
    std::ofstream(path, std::ios::binary) << log;
    Schedule fromFile(store, Fsrs());
    EXPECT_EQ(fromFile.ReplayLog(path, Renames()).nAnswers, answers.size());
    fs::remove(path);

    EXPECT_TRUE(schedule.IsNew(0));
    for (std::size_t i = 1; i < words.size(); ++i) {
        const ReferenceAnswer& a = last[std::string(words[i].begin(), words[i].end())];
        SCOPED_TRACE(a.strHistory);
        const FsrsCard& card = schedule.Card(i);
        EXPECT_EQ(card.due, a.due);
        EXPECT_PRED2(NearReference, card.dStability, a.dStability);
        EXPECT_PRED2(NearReference, card.dDifficulty, a.dDifficulty);
        EXPECT_EQ(FsrsStateName(card.state), LowerCase(a.strState));
        EXPECT_EQ(card.nReps, a.nReps);
        EXPECT_EQ(card.nLapses, a.nLapses);
        EXPECT_EQ(card.lastReview, a.lastReview);
        EXPECT_PRED2(NearReference, schedule.Retrievability(i, a.probe), a.dRetrievability);
        EXPECT_EQ(fromFile.Card(i), card);
    }
}

TEST(ScheduleTest, EqualTimesKeepFileOrderAndLaterAnswersContinueTheReplay)
{
    const GrammarStore store = Store({u"につけ", u"ものの"});
    Schedule schedule(store, Fsrs());
    schedule.ReplayLogText(
        Line("2024-05-01T09:00:00Z", "につけ", 1) + Line("2024-05-01T09:00:00Z", "につけ", 3)
            + Line("2024-05-01T09:00:00Z", "ものの", 3) + Line("2024-05-01T09:00:00Z", "ものの", 1),
        Renames());
    const Fsrs fsrs;
    const sys_seconds t = ParseUtcTime("2024-05-01T09:00:00Z").value();
    EXPECT_EQ(schedule.Card(0), fsrs.Next(fsrs.Next(FsrsCard{}, t, FsrsGrade::Again), t, FsrsGrade::Good));
    EXPECT_EQ(schedule.Card(1), fsrs.Next(fsrs.Next(FsrsCard{}, t, FsrsGrade::Good), t, FsrsGrade::Again));
    EXPECT_NE(schedule.Card(0), schedule.Card(1));
    EXPECT_EQ(schedule.FirstReview(0), t);

    // The game's answers of the run go on from the replayed card.
    const FsrsCard before = schedule.Card(0);
    schedule.Apply(0, before.due, FsrsGrade::Good);
    EXPECT_EQ(schedule.Card(0), fsrs.Next(before, before.due, FsrsGrade::Good));
    EXPECT_EQ(schedule.FirstReview(0), t);

    // Replaying starts afresh: a log that is missing leaves every entry new.
    const ScheduleReplay replay =
        schedule.ReplayLog(fs::path("no-such-folder") / "missing.reviews.tsv", Renames());
    EXPECT_EQ(replay.status, ReviewLogStatus::Missing);
    EXPECT_TRUE(schedule.IsNew(0));
    EXPECT_FALSE(schedule.FirstReview(0).has_value());
    EXPECT_EQ(schedule.Card(0), FsrsCard{});
}

TEST(ScheduleTest, OldWordsGoToTheirEntryThroughRenamesAndUnknownWordsAreReported)
{
    // Two entries share ばかりに; one word no log can hold.
    const GrammarStore store = Store({u"につけ", u"ばかりに", u"ものの", u"ばかりに", u"a\tb"});
    Renames renames;
    renames.AddText("旧につけ\tにつけ\n" // to an entry
                    "古\t中\n中\tものの\n" // through a rename of a rename
                    "消えた\tない\n" // to a word the file lacks
                    "x\ty\ny\tx\n"); // a loop
    Schedule schedule(store, Fsrs());
    EXPECT_EQ(schedule.size(), 5u);
    EXPECT_EQ(schedule.FindEntry(u"ばかりに"), 1u);
    EXPECT_EQ(schedule.WordEntry(3), 1u);
    EXPECT_EQ(schedule.FindEntry(u"a\tb"), 5u);
    EXPECT_EQ(schedule.FindEntry(u"旧につけ"), 5u);

    const ScheduleReplay replay = schedule.ReplayLogText(
        std::string(kReviewLogHeader) + "\n" + Line("2024-05-01T09:00:00Z", "旧につけ", 3)
            + Line("2024-05-02T09:00:00Z", "につけ", 3) + Line("2024-05-01T09:00:00Z", "古", 1)
            + Line("2024-05-01T09:00:00Z", "消えた", 3) + Line("2024-05-01T09:00:00Z", "x", 3)
            + "2024-05-01T09:00:00Z\tものの\t9\t\n" + Line("2024-05-01T09:00:00Z", "ばかりに", 4)
            + Line("2024-05-01T09:00:00Z", "消えた", 3) + Line("2024-05-01T09:00:00Z", "ニツケ", 3),
        renames);
    EXPECT_EQ(replay.nAnswers, 4u);
    EXPECT_EQ(replay.nRenamed, 2u);
    ASSERT_EQ(replay.vecSkipped.size(), 1u);
    EXPECT_EQ(replay.vecSkipped[0].nLine, 7u);
    std::vector<std::string> unknown;
    for (const UnknownLogWord& u : replay.vecUnknown)
        unknown.push_back(std::to_string(u.nLine) + ":" + u.strWord);
    EXPECT_EQ(unknown, (std::vector<std::string>{"5:消えた", "6:x", "9:消えた", "10:ニツケ"}));

    EXPECT_EQ(schedule.Card(0).nReps, 2); // the old word's answer and the current one's
    EXPECT_EQ(schedule.Card(2).nReps, 1);
    EXPECT_EQ(schedule.Card(2).dStability, 0.212);
    EXPECT_EQ(schedule.Card(1).nReps, 1);
    EXPECT_EQ(schedule.Card(3), schedule.Card(1));
    EXPECT_TRUE(schedule.IsNew(4));
}

TEST(RenamesTest, ReadsOldTabCurrentLinesAndFollowsRenamesToAnEntry)
{
    struct Case
    {
        const char* line;
        const char16_t* old; // null: the line is skipped
        const char16_t* current;
    };
    const Case cases[] = {
        {"にかかわらず\tにかかわらず,にかかわりなく", u"にかかわらず", u"にかかわらず,にかかわりなく"},
        {"a \t b", u"a ", u" b"}, // words stand unit for unit
        {"a\ta", nullptr, nullptr},
        {"a", nullptr, nullptr},
        {"a\t", nullptr, nullptr},
        {"\tb", nullptr, nullptr},
        {"a\tb\tc", nullptr, nullptr},
        {"a\xE3\x81\tb", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<RenameLine> parsed = ParseRenameLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.old != nullptr) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->strOld, c.old);
            EXPECT_EQ(parsed->strCurrent, c.current);
        }
    }

    Renames renames;
    renames.AddText(
        "\xEF\xBB\xBF# old\tcurrent\r\n\r\na\tb\r\nb\tc\r\nc\td\r\nbroken\r\nl\tm\nm\tl\nq\tr\nq\ts");
    EXPECT_EQ(renames.size(), 6u);
    ASSERT_NE(renames.Find(u"q"), nullptr);
    EXPECT_EQ(*renames.Find(u"q"), u"s"); // a later line replaces an earlier one
    EXPECT_EQ(renames.Find(u"# old"), nullptr);
    EXPECT_EQ(renames.Find(u"d"), nullptr);

    // The first word on the way that names an entry.
    const auto entries = [](std::vector<std::u16string> words) {
        return [words](std::u16string_view word) {
            return std::find(words.begin(), words.end(), word) != words.end();
        };
    };
    EXPECT_EQ(*renames.FindEntryWord(u"a", entries({u"d"})), u"d");
    EXPECT_EQ(*renames.FindEntryWord(u"a", entries({u"c", u"d"})), u"c");
    EXPECT_EQ(renames.FindEntryWord(u"a", entries({u"x"})), nullptr);
    EXPECT_EQ(renames.FindEntryWord(u"l", entries({u"x"})), nullptr); // a loop ends
    EXPECT_EQ(*renames.FindEntryWord(u"l", entries({u"l"})), u"l");
    EXPECT_EQ(renames.FindEntryWord(u"z", entries({u"z"})), nullptr);
}

} // namespace
