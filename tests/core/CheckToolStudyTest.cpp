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
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A grammar file of one entry per history and the log of their answers.
class CheckToolSchedule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-schedule-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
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
    std::vector<std::vector<std::string>> Schedule(const std::string& at)
    {
        const Outcome outcome =
            RunProgram({CheckToolPath(), "--schedule", "--at", at, m_dir / "JLPTGrammar.dat"}, m_dir);
        EXPECT_EQ(outcome.code, 0) << outcome.all();
        std::vector<std::vector<std::string>> lines;
        std::size_t from = 0;
        for (std::size_t end; (end = outcome.out.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(SplitTabs(outcome.out.substr(from, end - from)));
        return lines;
    }

    fs::path m_dir;
};

// Six decimals printed; the reference's figure to 1e-6 relative besides.
bool PrintedNear(const std::string& printed, double expected)
{
    return std::fabs(std::stod(printed) - expected) <= 5e-7 + 1e-6 * std::fabs(expected);
}

// Histories the scheduler's own tests never replay: the tool's printout of
// each ends where the reference's last answer left its card.
TEST_F(CheckToolSchedule, AgreesWithTheReferenceOnUnseenHistories)
{
    std::string strReference;
    const std::vector<ReferenceAnswer> answers = ReadFixture("fsrs-unseen-ts-fsrs-5.4.2.tsv", strReference);
    ASSERT_FALSE(answers.empty());
    std::map<std::string, ReferenceAnswer> last;
    std::string log = std::string(kReviewLogHeader) + "\n";
    std::vector<std::string> words;
    for (const ReferenceAnswer& a : answers) {
        if (a.dRetention != 0.9) // the tool schedules at the default retention
            continue;
        if (!last.count(a.strHistory))
            words.push_back(a.strHistory);
        last[a.strHistory] = a;
        log += FormatUtcTime(a.time) + "\t" + a.strHistory + "\t" + std::to_string(a.nGrade) + "\t\n";
    }
    ASSERT_GE(words.size(), 20u);
    WriteGrammar(words);
    std::ofstream(m_dir / "JLPTGrammar.reviews.tsv", std::ios::binary) << log;

    const std::string probe = FormatUtcTime(answers.front().probe);
    const auto lines = Schedule(probe);
    ASSERT_EQ(lines.size(), words.size() + 1);
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"word", "reviews", "lapses", "state", "stability", "difficulty",
                                        "retrievability", "last", "due"}));
    for (std::size_t n = 0; n < words.size(); ++n) {
        const std::vector<std::string>& f = lines[n + 1];
        const ReferenceAnswer& a = last[words[n]];
        SCOPED_TRACE(words[n]);
        ASSERT_EQ(f.size(), 9u);
        EXPECT_EQ(f[0], words[n]);
        EXPECT_EQ(f[1], std::to_string(a.nReps));
        EXPECT_EQ(f[2], std::to_string(a.nLapses));
        EXPECT_EQ(f[3], LowerCase(a.strState));
        EXPECT_TRUE(PrintedNear(f[4], a.dStability)) << f[4] << " vs " << a.dStability;
        EXPECT_TRUE(PrintedNear(f[5], a.dDifficulty)) << f[5] << " vs " << a.dDifficulty;
        if (a.probe == answers.front().probe) {
            EXPECT_TRUE(PrintedNear(f[6], a.dRetrievability)) << f[6] << " vs " << a.dRetrievability;
        }
        EXPECT_EQ(f[7], FormatUtcTime(a.lastReview));
        EXPECT_EQ(f[8], FormatUtcTime(a.due));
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
