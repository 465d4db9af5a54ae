#include "FsrsFixture.h"
#include "RunProgram.h"
#include "grammar/GrammarFile.h"
#include "grammar/Utf8.h"
#include "review/ReviewLog.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

void SetEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// A grammar file of one entry per history and the log of their answers.
class CheckToolSchedule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-schedule-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "config");
        // The tool reads the program's settings: never the user's own here.
        SetEnvironment("XDG_CONFIG_HOME", (m_dir / "config").string());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    void WriteGrammar(const std::vector<std::string>& words)
    {
        GrammarStore store;
        // Each sentence holds its word (both parts of a two-part word).
        for (const std::string& word : words) {
            std::u16string sentence = *Utf8ToUtf16(word);
            for (char16_t& c : sentence)
                c = c == u',' ? u'と' : c;
            store.push_back(
                {static_cast<int>(store.size() + 1), *Utf8ToUtf16(word), sentence + u"の例文", 1, 0});
        }
        store.push_back(store.back());
        std::ofstream(m_dir / "JLPTGrammar.dat", std::ios::binary) << SerializeGrammar(store);
    }

    // The printout's lines, each split at TAB, the header first.
    static std::vector<std::vector<std::string>> Lines(const std::string& out)
    {
        std::vector<std::vector<std::string>> lines;
        std::size_t from = 0;
        for (std::size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(SplitTabs(out.substr(from, end - from)));
        return lines;
    }
    std::vector<std::vector<std::string>> Schedule(const std::string& at)
    {
        const Outcome outcome =
            RunProgram({CheckToolPath(), "--schedule", "--at", at, m_dir / "JLPTGrammar.dat"}, m_dir);
        EXPECT_EQ(outcome.code, 0) << outcome.all();
        return Lines(outcome.out);
    }

    fs::path m_dir;
};

// Six decimals printed; the reference's figure to 1e-4 relative besides.
bool PrintedNear(const std::string& printed, double expected)
{
    return std::fabs(std::stod(printed) - expected) <= 5e-7 + 1e-4 * std::fabs(expected);
}

std::string DateText(long long nDay)
{
    const std::chrono::year_month_day date = LearnerDate(nDay);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The tool run with a learner's retention, day start and zone prints where
// the reference's last answer of each of the learner's histories left its
// card. The largest group of histories of one learner in each zone.
TEST_F(CheckToolSchedule, AgreesWithTheReferenceForALearnersSettings)
{
    std::string strReference;
    const std::vector<ReferenceAnswer> answers = ReadHistories(strReference);
    struct Learner
    {
        const char* zone; // as the table names it
        const char* option; // as --time-zone takes it here
    };
#ifdef _WIN32
    const Learner learners[] = {{"Asia/Tokyo", "+09:00"}, {"America/Los_Angeles", "Pacific Standard Time"}};
#else
    const Learner learners[] = {{"Asia/Tokyo", "+09:00"},
                                {"America/Los_Angeles", "America/Los_Angeles"},
                                {"Europe/Berlin", "Europe/Berlin"}};
#endif
    for (const Learner& learner : learners) {
        SCOPED_TRACE(learner.zone);
        std::map<std::tuple<int, double>, std::set<std::string>> groups;
        for (const ReferenceAnswer& a : answers) {
            if (a.strZone == learner.zone)
                groups[{a.nDayStart, a.dRetention}].insert(a.strHistory);
        }
        auto best = groups.begin();
        for (auto it = groups.begin(); it != groups.end(); ++it)
            best = it->second.size() > best->second.size() ? it : best;
        ASSERT_NE(best, groups.end());
        const auto [nDayStart, dRetention] = best->first;

        std::map<std::string, ReferenceAnswer> last;
        std::map<std::string, std::pair<int, int>> counts; // reviews, lapses
        std::string log = std::string(kReviewLogHeader) + "\n";
        std::vector<std::string> words;
        sys_seconds latest{};
        for (const ReferenceAnswer& a : answers) {
            if (a.strZone != learner.zone || !best->second.count(a.strHistory))
                continue;
            if (!last.count(a.strHistory))
                words.push_back(a.strHistory);
            last[a.strHistory] = a;
            ++counts[a.strHistory].first;
            counts[a.strHistory].second += a.nGrade == 1 && a.nElapsed > 0 && counts[a.strHistory].first > 1;
            latest = std::max(latest, a.time);
            log += FormatUtcTime(a.time) + "\t" + a.strHistory + "\t" + std::to_string(a.nGrade) + "\t\n";
        }
        WriteGrammar(words);
        std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary) << log;

        const sys_seconds probe = latest + std::chrono::days(3);
        const Outcome outcome =
            RunProgram({CheckToolPath(), "--schedule", "--at", FormatUtcTime(probe), "--retention",
                        std::to_string(static_cast<int>(std::lround(dRetention * 100))), "--day-start",
                        std::to_string(nDayStart), "--time-zone", learner.option, m_dir / "JLPTGrammar.dat"},
                       m_dir);
        ASSERT_EQ(outcome.code, 0) << outcome.all();
        EXPECT_EQ(outcome.err, "");
        const std::vector<std::vector<std::string>> lines = Lines(outcome.out);
        ASSERT_EQ(lines.size(), words.size() + 1);
        EXPECT_EQ(lines[0],
                  (std::vector<std::string>{"word", "reviews", "lapses", "state", "stability", "difficulty",
                                            "retrievability", "last", "due"}));
        const Fsrs fsrs(dRetention);
        const long long nProbeDay = TableZone(answers, learner.zone, nDayStart)(latest) + 3;
        for (std::size_t n = 0; n < words.size(); ++n) {
            const std::vector<std::string>& f = lines[n + 1];
            const ReferenceAnswer& a = last[words[n]];
            SCOPED_TRACE(words[n]);
            ASSERT_EQ(f.size(), 9u);
            EXPECT_EQ(f[0], words[n]);
            EXPECT_EQ(f[1], std::to_string(counts[words[n]].first));
            EXPECT_EQ(f[2], std::to_string(counts[words[n]].second));
            EXPECT_EQ(f[3], "review");
            EXPECT_TRUE(PrintedNear(f[4], a.dStability)) << f[4] << " vs " << a.dStability;
            EXPECT_TRUE(PrintedNear(f[5], a.dDifficulty)) << f[5] << " vs " << a.dDifficulty;
            FsrsCard card;
            card.nReps = 1;
            card.dStability = a.dStability;
            card.nLastDay = a.nDay;
            EXPECT_TRUE(PrintedNear(f[6], fsrs.Retrievability(card, nProbeDay))) << f[6];
            EXPECT_EQ(f[7], FormatUtcTime(a.time));
            if (const std::optional<int> nDays = RoundedReferenceInterval(a.dInterval)) {
                EXPECT_EQ(f[8], DateText(a.nDay + *nDays));
            }
        }
    }
}

// No log: every entry is new, with empty figures; a word answered only under
// its old name is scheduled under its entry's new one.
TEST_F(CheckToolSchedule, MissingLogMakesEveryEntryNewAndRenamesCarryAnswers)
{
    WriteGrammar({"ながらも", "につけ"});
    auto lines = Schedule("2026-01-01T00:00:00Z");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], (std::vector<std::string>{"ながらも", "0", "0", "new", "", "", "", "", ""}));

    std::ofstream(m_dir / "renames.tsv", std::ios::binary) << "# old\tcurrent\nながら\tながらも\n";
    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary)
        << "time\tword\tgrade\tms\n2025-12-30T10:00:00Z\tながら\t3\t1200\n2025-12-30T10:00:05Z\tnone\t1\t\n";
    lines = Schedule("2026-01-01T00:00:00Z");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1][1], "1");
    EXPECT_EQ(lines[1][3], "review");
    EXPECT_EQ(lines[1][7], "2025-12-30T10:00:00Z");
    EXPECT_EQ(lines[2][3], "new");
}

// The check without --schedule reads the review log beside the grammar file:
// the lines the schedule skips and the words that name no entry are warnings
// with the log's line, and an old word the renames carry to an entry is not.
TEST_F(CheckToolSchedule, TheReviewLogsSkippedLinesAndUnknownWordsAreWarned)
{
    WriteGrammar({"ながらも", "につけ"});
    std::ofstream(m_dir / "renames.tsv", std::ios::binary) << "古い語\tにつけ\n";
    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary)
        << "time\tword\tgrade\tms\n"
           "2025-12-30T10:00:00Z\tながらも\t3\t1200\n"
           "not an answer\n"
           "2025-12-30T10:00:05Z\t知らない語\t1\t\n"
           "2025-12-30T10:00:09Z\t古い語\t3\t\n"
           "2025-12-30T10:00:12Z\t知らない語\t3\t\n"
           "2025-12-30T10:00:15Z\tにつけ\t3";
    Outcome outcome = RunProgram({CheckToolPath(), m_dir / "JLPTGrammar.dat"}, m_dir);
    EXPECT_EQ(outcome.code, 1) << outcome.all();
    const auto has = [&](const std::string& text) { return outcome.out.find(text) != std::string::npos; };
    EXPECT_TRUE(has("also checked: JLPTGrammar.reviews.tsv\n")) << outcome.out;
    EXPECT_TRUE(has("warning: JLPTGrammar.reviews.tsv line 3: ")) << outcome.out;
    EXPECT_TRUE(has("warning: JLPTGrammar.reviews.tsv line 4: the word 知らない語 names no entry (2 answers"))
        << outcome.out;
    EXPECT_TRUE(has("warning: JLPTGrammar.reviews.tsv line 7: ")) << outcome.out;
    EXPECT_FALSE(has("古い語")) << outcome.out;
    EXPECT_TRUE(has("\n3 warnings\n")) << outcome.out;

    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary)
        << "time\tword\tgrade\tms\n2025-12-30T10:00:09Z\t古い語\t3\t\n";
    outcome = RunProgram({CheckToolPath(), m_dir / "JLPTGrammar.dat"}, m_dir);
    EXPECT_EQ(outcome.code, 0) << outcome.all();
    EXPECT_TRUE(has("also checked: JLPTGrammar.reviews.tsv\n")) << outcome.out;
}

// An answer dated after now is named with its line, by the check and by
// --schedule, which leaves it out; a line that takes back a miss is no
// warning.
TEST_F(CheckToolSchedule, AnAnswerDatedInTheFutureIsNamedAndLeftOut)
{
    WriteGrammar({"ながらも", "につけ"});
    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary)
        << "time\tword\tgrade\tms\n"
           "2025-12-30T10:00:00Z\tながらも\t1\t1200\t0a1b2c3d\n"
           "2025-12-30T10:01:00Z\tながらも\t3\t\t\t2025-12-30T10:00:00Z\n"
           "2999-01-01T00:00:00Z\tにつけ\t3\t\n";
    Outcome outcome = RunProgram({CheckToolPath(), m_dir / "JLPTGrammar.dat"}, m_dir);
    EXPECT_EQ(outcome.code, 1) << outcome.all();
    EXPECT_NE(
        outcome.out.find("warning: JLPTGrammar.reviews.tsv line 4: dated 2999-01-01T00:00:00Z, after now"),
        std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\n1 warning\n"), std::string::npos) << outcome.out;

    outcome = RunProgram({CheckToolPath(), "--schedule", "--at", "2026-01-01T00:00:00Z", "--time-zone", "UTC",
                          m_dir / "JLPTGrammar.dat"},
                         m_dir);
    EXPECT_EQ(outcome.code, 0) << outcome.all();
    EXPECT_NE(outcome.err.find("review log line 4: the answer at 2999-01-01T00:00:00Z is dated after "
                               "2026-01-01T00:00:00Z and is left out of the schedule"),
              std::string::npos)
        << outcome.err;
    const auto lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1][1], "1"); // the miss, taken back: no lapse, a right first answer
    EXPECT_EQ(lines[1][4], "2.306500");
    EXPECT_EQ(lines[2][3], "new");
}

// The tool schedules with the program's settings, which the command line
// overrides for one run.
TEST_F(CheckToolSchedule, TheProgramsSettingsAndTheOptionsSetRetentionAndDayStart)
{
    WriteGrammar({"ながらも"});
    // A first Good answer at 02:30 in Tokyo: 2.3065 days of stability.
    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary)
        << "time\tword\tgrade\tms\n2025-12-29T17:30:00Z\tながらも\t3\t\n";
    const auto due = [&](std::vector<fs::path> options) {
        std::vector<fs::path> command = {CheckToolPath(),        "--schedule",  "--at",
                                         "2026-01-01T00:00:00Z", "--time-zone", "+09:00"};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(m_dir / "JLPTGrammar.dat");
        const Outcome outcome = RunProgram(command, m_dir);
        EXPECT_EQ(outcome.code, 0) << outcome.all();
        const auto lines = Lines(outcome.out);
        return lines.size() == 2 && lines[1].size() == 9 ? lines[1][8] : outcome.all();
    };
    // The defaults: 90%, the day from 04:00 (02:30 is still 29 December's day).
    EXPECT_EQ(due({}), "2025-12-31");
    fs::create_directories(m_dir / "config" / "Local AppWizard-Generated Applications");
    std::ofstream(m_dir / "config" / "Local AppWizard-Generated Applications" / "Zettelkram.conf",
                  std::ios::binary)
        << "[ZIVUZUVO]\nTimer=60\nRetention=70\n\n[Study]\nRetention=70\nDayStart=0\nNewPerDay=5\n";
#ifndef _WIN32
    // The program's INI file: 70% stretches 2.3 days to 21, from 30 December.
    EXPECT_EQ(due({}), "2026-01-20");
#endif
    EXPECT_EQ(due({"--retention", "90", "--day-start", "0"}), "2026-01-01");
    EXPECT_EQ(due({"--retention", "70", "--day-start", "4"}), "2026-01-19");
    const Outcome bad =
        RunProgram({CheckToolPath(), "--schedule", "--retention", "98", m_dir / "JLPTGrammar.dat"}, m_dir);
    EXPECT_EQ(bad.code, 64) << bad.all();
    const Outcome zone = RunProgram(
        {CheckToolPath(), "--schedule", "--time-zone", "Nowhere/Atlantis", m_dir / "JLPTGrammar.dat"}, m_dir);
    EXPECT_EQ(zone.code, 64) << zone.all();
}

// A reviewer reads the game's questions as a learner meets them: each line
// a question with its right button, the same seed the same questions, and
// games played on until N questions were asked.
TEST_F(CheckToolSchedule, QuestionsAreTheGamesOwnAndRepeatWithTheSeed)
{
    const std::vector<std::string> words{"につけ", "ものの", "ばかりに", "わけだ", "とする,とする"};
    WriteGrammar(words);
    const auto run = [&](std::vector<fs::path> extra) {
        std::vector<fs::path> command{CheckToolPath(), "--questions"};
        command.insert(command.end(), extra.begin(), extra.end());
        command.push_back(m_dir / "JLPTGrammar.dat");
        return RunProgram(command, m_dir);
    };
    const Outcome first = run({"7", "--seed", "42"});
    ASSERT_EQ(first.code, 0) << first.all();
    std::vector<std::vector<std::string>> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = first.out.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(SplitTabs(first.out.substr(from, end - from)));
    // A game of five entries asks three questions: seven take three games.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(
        lines[0],
        (std::vector<std::string>{"level", "sentence", "choice1", "choice2", "choice3", "choice4", "right"}));
    for (std::size_t n = 1; n < lines.size(); ++n) {
        ASSERT_EQ(lines[n].size(), 7u);
        const int nRight = std::stoi(lines[n][6]);
        ASSERT_GE(nRight, 1);
        ASSERT_LE(nRight, 4);
        // The sentence is the right word's, with its word blanked.
        const std::string right = lines[n][static_cast<std::size_t>(1 + nRight)];
        EXPECT_NE(lines[n][1].find("___"), std::string::npos) << lines[n][1];
        EXPECT_EQ(lines[n][1].find(right == "とする~とする" ? "とする" : right), std::string::npos)
            << lines[n][1];
    }
    EXPECT_EQ(run({"7", "--seed", "42"}).out, first.out);
    EXPECT_NE(run({"7", "--seed", "43"}).out, first.out);

    const Outcome tooFew = run({"3", "--level", "2"});
    EXPECT_EQ(tooFew.code, 2) << tooFew.all();
    EXPECT_EQ(run({"0"}).code, 64);
}

} // namespace
