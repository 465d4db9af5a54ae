/*
 * Checks the merge that brings a learner's grammar file up to a newly shipped one. It compares
 * three stores, the base, the learner's copy and the shipped file: a value the learner left as in
 * the base takes the shipped one, a value they changed stays. Renames lead old words to current
 * ones, and the shipped history stands in where there is no usable base. The result holds the new
 * store, the steps taken and their counts. Further tests cover companion files that cannot be
 * read, history lines, the names of kept copies and the shipped data themselves.
 */
#include "grammar/CompanionFile.h"
#include "grammar/GrammarMerge.h"
#include "grammar/Renames.h"
#include "grammar/ShippedHistory.h"
#include "grammar/Utf8.h"
#include "storage/GrammarLoad.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An entry as the tables write it; its number comes from its place.
GrammarRecord E(std::u16string word, std::u16string example, int nLevel = 1, int nCount = 0)
{
    return {0, std::move(word), std::move(example), nLevel, nCount};
}

// A store as a load gives it: numbered 1...n, with its trailer record.
GrammarStore File(std::vector<GrammarRecord> entries)
{
    GrammarStore store = std::move(entries);
    // Numbers run from 1, and the trailer repeats the last entry with its number; an empty list
    // stays empty, without a trailer.
    for (std::size_t i = 0; i < store.size(); ++i)
        store[i].nNum = static_cast<std::int32_t>(i + 1);
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

// Writes a step as action, word, field, old value > new value. An added entry has an empty old
// value, which is why the expected text "add b entry  > b1" holds two spaces.
std::string StepText(const MergeStep& step)
{
    return std::string(MergeActionName(step.action)) + " " + Utf16ToUtf8(step.strWord) + " "
        + MergeFieldName(step.field) + " " + Utf16ToUtf8(step.strOld) + " > " + Utf16ToUtf8(step.strNew);
}

// One line per record, trailer and numbers included, so a mismatch prints as readable text and a
// wrong number fails as well.
std::string StoreText(const GrammarStore& store)
{
    std::string text;
    for (const GrammarRecord& r : store)
        text += std::to_string(r.nNum) + ";" + Utf16ToUtf8(r.strGrammar) + ";" + Utf16ToUtf8(r.strExample)
            + ";" + std::to_string(r.nLevel) + ";" + std::to_string(r.nIncorrect) + "\n";
    return text;
}

struct MergeCase
{
    const char* what;
    // The three sides of the merge. An empty base means that none is known; an empty learner or
    // shipped store stands for a file that did not load.
    GrammarStore base, learner, shipped;
    // The old word first, then the word that takes its place. Two old words may lead to the same
    // new one.
    std::vector<std::pair<std::u16string, std::u16string>> renames;
    // A word with a level and a sentence that some release shipped. It tells an old shipped value
    // from the learner's own where the base cannot.
    std::vector<HistoryLine> history;
    GrammarStore expected; // the merged store
    std::vector<std::string> steps; // StepText of each step, in order
    // Kept apart from steps, because a keep-edited step is reported although the store stays the
    // same.
    bool bChanges = true;
};

// The outcome for a value depends on who changed it. Changed in the shipped file alone, the new
// value is taken and the count kept. Changed by the learner alone, theirs stays without a step.
// Changed on both sides, theirs stays with a keep-edited step. An entry is added when neither the
// base nor the copy has its word: a word in the base but not in the copy was removed by the
// learner, and must not come back.
TEST(GrammarMergeTest, EachRuleOfTheMergeOnASmallFile)
{
    // kMax - 1 plus 5 would leave the 32-bit range, so the merged count has to stop at kMax.
    const int kMax = INT_MAX;
    // With v renamed to kept and both in the copy, the counts 3 and 5 become 8, v goes and the
    // rest is renumbered. Where p and q both lead to pq, p takes the word and q adds its count, 2
    // + 4 = 6. Without a base the history decides: a-2019 is known for a and gives way to a-now,
    // while mine is not known for b and stays. c stays at level 1, as the history has it at level
    // 2. A chain first, mid, last is followed to its end in one step.
    const MergeCase cases[] = {
        {"a new pattern is appended with count 0",
         File({E(u"a", u"a1", 1, 3)}),
         File({E(u"a", u"a1", 1, 3)}),
         File({E(u"b", u"b1", 2), E(u"a", u"a1")}),
         {},
         {},
         File({E(u"a", u"a1", 1, 3), E(u"b", u"b1", 2, 0)}),
         {"add b entry  > b1"}},
        {"an example changed in the shipped file only takes the new one, count kept",
         File({E(u"a", u"a1")}),
         File({E(u"a", u"a1", 1, 7)}),
         File({E(u"a", u"a2")}),
         {},
         {},
         File({E(u"a", u"a2", 1, 7)}),
         {"update a example a1 > a2"}},
        {"a level changed in the shipped file only takes the new one",
         File({E(u"a", u"a1", 2)}),
         File({E(u"a", u"a1", 2, 1)}),
         File({E(u"a", u"a1", 1)}),
         {},
         {},
         File({E(u"a", u"a1", 1, 1)}),
         {"update a level 2 > 1"}},
        {"changed on both sides: the learner's example and level stay",
         File({E(u"a", u"a1", 2)}),
         File({E(u"a", u"mine", 1, 4)}),
         File({E(u"a", u"a2", 2), E(u"b", u"b1")}),
         {},
         {},
         File({E(u"a", u"mine", 1, 4), E(u"b", u"b1")}),
         {"keep-edited a example mine > a2", "add b entry  > b1"}},
        {"changed by the learner only: stays, and nothing is said",
         File({E(u"a", u"a1", 2)}),
         File({E(u"a", u"mine", 1)}),
         File({E(u"a", u"a1", 2)}),
         {},
         {},
         File({E(u"a", u"mine", 1)}),
         {},
         false},
        {"a conflict alone changes nothing",
         File({E(u"a", u"a1")}),
         File({E(u"a", u"mine")}),
         File({E(u"a", u"a2")}),
         {},
         {},
         File({E(u"a", u"mine")}),
         {"keep-edited a example mine > a2"},
         false},
        {"a renamed entry takes its new word, its count and the new sentence",
         File({E(u"x", u"x-old"), E(u"old", u"old1")}),
         File({E(u"x", u"x-old", 1, 1), E(u"old", u"old1", 2, 5)}),
         File({E(u"x", u"x-old"), E(u"new", u"new1", 2)}),
         {{u"old", u"new"}},
         {},
         File({E(u"x", u"x-old", 1, 1), E(u"new", u"new1", 2, 5)}),
         {"rename new word old > new", "update new example old1 > new1"}},
        {"a variant merged into an entry the copy has: counts added, the variant goes, numbers close up",
         File({E(u"v", u"v1"), E(u"x", u"x1"), E(u"kept", u"k1")}),
         File({E(u"v", u"v1", 1, 3), E(u"x", u"x1"), E(u"kept", u"k1", 1, 5)}),
         File({E(u"x", u"x1"), E(u"kept", u"k1")}),
         {{u"v", u"kept"}},
         {},
         File({E(u"x", u"x1"), E(u"kept", u"k1", 1, 8)}),
         {"merge kept word v > kept"}},
        {"two old entries become one new: the first takes the word, the second its count",
         File({E(u"p", u"p1"), E(u"q", u"q1")}),
         File({E(u"p", u"p1", 1, 2), E(u"q", u"q1", 1, 4)}),
         File({E(u"pq", u"p1")}),
         {{u"p", u"pq"}, {u"q", u"pq"}},
         {},
         File({E(u"pq", u"p1", 1, 6)}),
         {"rename pq word p > pq", "merge pq word q > pq"}},
        {"merged counts saturate instead of wrapping round",
         File({E(u"v", u"v1"), E(u"w", u"w1")}),
         File({E(u"v", u"v1", 1, kMax - 1), E(u"w", u"w1", 1, 5)}),
         File({E(u"w", u"w1")}),
         {{u"v", u"w"}},
         {},
         File({E(u"w", u"w1", 1, kMax)}),
         {"merge w word v > w"}},
        {"a pattern removed from the shipped file, and the learner's own, stay",
         File({E(u"a", u"a1"), E(u"gone", u"g1")}),
         File({E(u"a", u"a1"), E(u"gone", u"g1", 1, 2), E(u"own", u"o1", 2, 9)}),
         File({E(u"a", u"a1")}),
         {},
         {},
         File({E(u"a", u"a1"), E(u"gone", u"g1", 1, 2), E(u"own", u"o1", 2, 9)}),
         {},
         false},
        {"a pattern the learner removed is not brought back",
         File({E(u"a", u"a1"), E(u"b", u"b1")}),
         File({E(u"a", u"a1")}),
         File({E(u"a", u"a1"), E(u"b", u"b2")}),
         {},
         {},
         File({E(u"a", u"a1")}),
         {},
         false},
        {"every entry is numbered 1...n in file order after a merge",
         File({E(u"a", u"a1"), E(u"b", u"b1")}),
         GrammarStore{{7, u"b", u"b1", 1, 1}, {3, u"a", u"a1", 1, 2}, {3, u"a", u"a1", 1, 2}},
         File({E(u"a", u"a1"), E(u"b", u"b1"), E(u"c", u"c1")}),
         {},
         {},
         File({E(u"b", u"b1", 1, 1), E(u"a", u"a1", 1, 2), E(u"c", u"c1")}),
         {"add c entry  > c1"}},
        {"no change leaves the copy exactly as it was, numbers too",
         File({E(u"a", u"a1")}),
         GrammarStore{{9, u"a", u"a1", 1, 2}, {9, u"a", u"a1", 1, 2}},
         File({E(u"a", u"a1")}),
         {},
         {},
         GrammarStore{{9, u"a", u"a1", 1, 2}, {9, u"a", u"a1", 1, 2}},
         {},
         false},
        {"no base: a sentence or level some release shipped is replaced, anything else stays",
         {},
         File({E(u"a", u"a-2019", 2, 1), E(u"b", u"mine", 1, 2), E(u"c", u"c1", 1)}),
         File({E(u"a", u"a-now", 1), E(u"b", u"b-now"), E(u"c", u"c1", 2), E(u"d", u"d1")}),
         {},
         {{u"a", 2, u"a-2019"}, {u"b", 1, u"b-2019"}, {u"c", 2, u"c1"}},
         File({E(u"a", u"a-now", 1, 1), E(u"b", u"mine", 1, 2), E(u"c", u"c1", 1), E(u"d", u"d1")}),
         {"update a example a-2019 > a-now", "update a level 2 > 1", "keep-edited b example mine > b-now",
          "keep-edited c level 1 > 2", "add d entry  > d1"}},
        {"a base that shares no word with the copy counts as none",
         File({E(u"zz", u"zz1")}),
         File({E(u"a", u"a-2019", 1, 1), E(u"b", u"mine", 1, 2)}),
         File({E(u"a", u"a-now"), E(u"b", u"b-now")}),
         {},
         {{u"a", 1, u"a-2019"}},
         File({E(u"a", u"a-now", 1, 1), E(u"b", u"mine", 1, 2)}),
         {"update a example a-2019 > a-now", "keep-edited b example mine > b-now"}},
        {"no base: the history knows a renamed entry under its old word",
         {},
         File({E(u"old", u"old1", 2, 4)}),
         File({E(u"new", u"new1", 2)}),
         {{u"old", u"new"}},
         {{u"old", 2, u"old1"}},
         File({E(u"new", u"new1", 2, 4)}),
         {"rename new word old > new", "update new example old1 > new1"}},
        {"the learner's own entry under a word that ships now is theirs",
         File({E(u"a", u"a1")}),
         File({E(u"a", u"a1"), E(u"b", u"mine")}),
         File({E(u"a", u"a1"), E(u"b", u"b1")}),
         {},
         {},
         File({E(u"a", u"a1"), E(u"b", u"mine")}),
         {"keep-edited b example mine > b1"},
         false},
        {"a word the shipped file still has is not renamed",
         File({E(u"old", u"o1"), E(u"new", u"n1")}),
         File({E(u"old", u"o1", 1, 1), E(u"new", u"n1", 1, 2)}),
         File({E(u"old", u"o1"), E(u"new", u"n1")}),
         {{u"old", u"new"}},
         {},
         File({E(u"old", u"o1", 1, 1), E(u"new", u"n1", 1, 2)}),
         {},
         false},
        {"a copy that did not load changes nothing",
         File({E(u"a", u"a1")}),
         {},
         File({E(u"a", u"a2"), E(u"b", u"b1")}),
         {},
         {},
         {},
         {},
         false},
        // What a merge did is not done again by a second one: every case is
        // merged twice below. These came out differently the second time.
        {"every word of the base renamed: the base still counts, a removed pattern stays removed",
         File({E(u"old", u"o1"), E(u"gone", u"g1")}),
         File({E(u"old", u"o1", 1, 2)}),
         File({E(u"new", u"o1"), E(u"gone", u"g1")}),
         {{u"old", u"new"}},
         {},
         File({E(u"new", u"o1", 1, 2)}),
         {"rename new word old > new"}},
        {"an entry renamed into a word of the base is compared with that base entry",
         File({E(u"a", u"a1", 2)}),
         File({E(u"variant", u"a1", 2, 1)}),
         File({E(u"a", u"a2", 1)}),
         {{u"variant", u"a"}},
         {},
         File({E(u"a", u"a2", 1, 1)}),
         {"rename a word variant > a", "update a example a1 > a2", "update a level 2 > 1"}},
        {"renames through a word of the base",
         File({E(u"mid", u"m1", 2)}),
         File({E(u"first", u"m1", 2, 4)}),
         File({E(u"last", u"m1", 1)}),
         {{u"first", u"mid"}, {u"mid", u"last"}},
         {},
         File({E(u"last", u"m1", 1, 4)}),
         {"rename last word first > last", "update last level 2 > 1"}},
        {"a shipped file that did not load changes nothing",
         File({E(u"a", u"a1")}),
         File({E(u"a", u"a1", 1, 3)}),
         {},
         {{u"a", u"b"}},
         {},
         File({E(u"a", u"a1", 1, 3)}),
         {},
         false},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Renames and history are built anew for each case, so no pair or line carries over to the
        // next.
        Renames renames;
        for (const auto& [strOld, strNew] : c.renames)
            renames.Set(strOld, strNew);
        ShippedHistory history;
        for (const HistoryLine& line : c.history)
            history.Add(line.strGrammar, line.nLevel, line.strExample);

        const GrammarMergeResult result = MergeGrammar(c.base, c.learner, c.shipped, renames, history);
        EXPECT_EQ(StoreText(result.store), StoreText(c.expected));
        std::vector<std::string> steps;
        for (const MergeStep& step : result.vecSteps)
            steps.push_back(StepText(step));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(result.Changes(), c.bChanges);
        // A merge cut short before the base was kept is merged again at the
        // next start: that changes nothing.
        const GrammarMergeResult again = MergeGrammar(c.base, result.store, c.shipped, renames, history);
        // The old base meets the merged store here. Nothing may be counted twice: the 8 of the
        // merged variant must stay 8, which works because v is gone from the copy. front() is
        // called only when there is a step, as it is undefined on an empty vector.
        EXPECT_FALSE(again.Changes()) << (again.vecSteps.empty() ? "" : StepText(again.vecSteps.front()));
        // Changes() could say false while the store differs, so the store itself is compared too,
        // numbers included.
        EXPECT_EQ(StoreText(again.store), StoreText(result.store));
    }
}

// The merge's companions as read: one over its size limit, or not a file to
// read, is named and stops the merge; a missing one is none.
TEST(GrammarMergeTest, ACompanionThatCannotBeReadIsNamedAndNothingIsMerged)
{
    const fs::path dir = fs::temp_directory_path()
        / ("zk-merge-companions-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Files left by a run that ended early, under the same seed, would mix with the ones written
    // below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The renames lead old to new, so the learner's count of 5 moves along. Without them new would
    // be added with count 0 beside old, which is why an unreadable file has to stop the merge and
    // must not be taken for an empty one.
    const GrammarStore base = File({E(u"old", u"o1")});
    const GrammarStore learner = File({E(u"old", u"o1", 1, 5)});
    const GrammarStore shipped = File({E(u"new", u"o2")});
    // One byte past the limit, the smallest size that must be refused.
    const std::string oversize(kCompanionFileLimit + 1, '#');
    struct Row
    {
        const char* what;
        std::string renames; // "" for none, "/" for a folder
        std::string history;
        // The files that must be named, each with path and status; an empty list means that the
        // merge goes ahead.
        std::vector<MergeUnreadFile> unread;
    };
    const Row rows[] = {
        {"both readable", "old\tnew\n", "new\t1\to1\n", {}},
        {"both missing", "", "", {}},
        {"renames over the limit", oversize, "", {{dir / "renames.tsv", CompanionRead::Status::TooLarge}}},
        {"history over the limit",
         "old\tnew\n",
         oversize,
         {{dir / "history.tsv", CompanionRead::Status::TooLarge}}},
        {"a folder in the renames' place",
         "/",
         "",
         {{dir / "renames.tsv", CompanionRead::Status::Unreadable}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& [name, text] :
             {std::pair{"renames.tsv", row.renames}, std::pair{"history.tsv", row.history}}) {
            // Both names are cleared for each row, so a file or folder from the row before cannot
            // stand in for one that should be missing.
            fs::remove_all(dir / name);
            if (text == "/")
                fs::create_directory(dir / name);
            else if (!text.empty())
                std::ofstream(dir / name, std::ios::binary) << text;
        }
        const MergeCompanions companions = ReadMergeCompanions(dir / "renames.tsv", dir / "history.tsv");
        EXPECT_EQ(companions.vecUnread, row.unread);
        // This overload takes the companions as they were read and hands their list of unread
        // files on in the result; a list with an entry holds the whole merge back, even if the
        // other file was readable.
        const GrammarMergeResult result = MergeGrammar(base, learner, shipped, companions);
        EXPECT_EQ(result.vecUnread, row.unread);
        if (row.unread.empty()) {
            // Missing companions are no error: the row without either file still changes the
            // store, by adding new.
            EXPECT_TRUE(result.Changes());
        } else {
            EXPECT_FALSE(result.Changes());
            EXPECT_TRUE(result.vecSteps.empty());
            // The learner's store comes back whole, with its count of 5 and its trailer, and not
            // as an empty store that a caller might write over the file.
            EXPECT_EQ(StoreText(result.store), StoreText(learner));
        }
    }
    // The text names the file by the second argument, as the caller wants it shown, and not by the
    // full path in the record.
    EXPECT_EQ(MergeUnreadText({dir / "renames.tsv", CompanionRead::Status::TooLarge}, u"data/renames.tsv"),
              u"data/renames.tsv is larger than 4 MiB and is not read");
    EXPECT_EQ(MergeUnreadText({dir / "history.tsv", CompanionRead::Status::Unreadable}, u"data/history.tsv"),
              u"data/history.tsv cannot be read");
    fs::remove_all(dir);
}

TEST(GrammarMergeTest, CountsSayWhatTheBoxNames)
{
    Renames renames;
    renames.Set(u"v", u"w");
    renames.Set(u"old", u"new");
    const GrammarStore base = File({E(u"a", u"a1"), E(u"b", u"b1"), E(u"c", u"c1", 1), E(u"v", u"v1"),
                                    E(u"w", u"w1"), E(u"old", u"o1")});
    const GrammarStore learner = File({E(u"a", u"a1"), E(u"b", u"mine"), E(u"c", u"c1", 1), E(u"v", u"v1"),
                                       E(u"w", u"w1"), E(u"old", u"o1")});
    const GrammarStore shipped = File({E(u"a", u"a2"), E(u"b", u"b2"), E(u"c", u"c1", 2), E(u"w", u"w1"),
                                       E(u"new", u"o1"), E(u"d", u"d1"), E(u"e", u"e1")});
    // a takes a2 (new example), b was edited and stays (kept edit), c goes from level 1 to 2 (new
    // level), v joins the w already in the copy (merged) and old becomes new (renamed). That
    // leaves d and e as the two new patterns; new is not counted among them, because the rename
    // already supplied it.
    const GrammarMergeResult result = MergeGrammar(base, learner, shipped, renames, ShippedHistory());
    // Designated initializers have to follow the order of the members, so reordering MergeCounts
    // means reordering these lines.
    EXPECT_EQ(result.counts,
              (MergeCounts{.nNewPatterns = 2,
                           .nNewExamples = 1,
                           .nNewLevels = 1,
                           .nRenamed = 1,
                           .nMerged = 1,
                           .nKeptEdits = 1}));
}

TEST(GrammarMergeTest, HistoryLinesAreWordLevelAndSentence)
{
    // A history line is word, level and sentence with one TAB between them, three fields exactly.
    // A comma belongs to the word, as in か,ないかのうちに. A line that breaks the rule gives no value
    // instead of a half-filled one.
    const struct
    {
        const char* line;
        bool bRead;
    } cases[] = {
        {"あげく\t2\t迷ったあげく、帰った。", true},
        {"か,ないかのうちに\t1\t来るか来ないかのうちに", true},
        {"あげく\t\t迷ったあげく", false}, // no level
        {"あげく\tX\t迷ったあげく", false}, // not a number
        {"あげく\t-1\t迷ったあげく", false},
        {"あげく\t2", false}, // no sentence
        {"\t2\t迷ったあげく", false}, // no word
        {"あげく\t2\t迷った\tあげく", false}, // a TAB too many
        {"\xFF\t2\tx", false}, // not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHistoryLine(c.line).has_value(), c.bRead) << c.line;

    ShippedHistory history;
    // The text opens with a UTF-8 mark, has a comment and an empty line, and mixes CR LF with LF.
    // If the CR stayed on the sentence, the first lookup below would fail. The last line has no
    // TABs and is passed over without harm to the lines before it.
    history.AddText(
        "\xEF\xBB\xBF# a comment\r\n\r\nあげく\t2\t迷ったあげく\r\nものの\t2\t買ったものの\nbad line\n");
    EXPECT_TRUE(history.HasExample(u"あげく", u"迷ったあげく"));
    EXPECT_TRUE(history.HasLevel(u"あげく", 2));
    EXPECT_FALSE(history.HasLevel(u"あげく", 1));
    EXPECT_FALSE(history.HasExample(u"ものの", u"迷ったあげく")) << "a sentence belongs to its word";
    EXPECT_TRUE(history.HasExample(u"ものの", u"買ったものの"));
    // A missing file gives an empty history, so a caller who needs one has to check empty().
    EXPECT_TRUE(ReadShippedHistory(fs::path("no-such-folder") / "history.tsv").empty());
}

TEST(GrammarMergeTest, TheBaseAndTheCopyBeforeAnUpgradeAreNamedAfterTheGrammarFile)
{
    const fs::path file = fs::path("home") / "JLPTGrammar.dat";
    // Beside the grammar file the base is hidden by a leading dot; in a state folder it carries
    // none. Both forms put .base in front of the extension.
    EXPECT_EQ(MergeBaseBeside(file), fs::path("home") / ".JLPTGrammar.base.dat");
    EXPECT_EQ(MergeBaseIn(fs::path("state"), file), fs::path("state") / "JLPTGrammar.base.dat");
    // Just a file name, without the home folder of the path passed in, so the caller has to add
    // the folder.
    EXPECT_EQ(PreUpgradeCopyName(file, "2.1"), fs::path("JLPTGrammar.dat.before-2.1.bak"));
}

// The shipped data themselves: a copy made from this release and brought up
// to a later one without a base finds each of its sentences in the history,
// and every rename leads from a word no longer shipped to one shipped.
TEST(GrammarMergeTest, TheShippedHistoryAndRenamesCoverTheShippedFile)
{
    GrammarStore shipped;
    // An ASSERT, because without a loaded store the checks below would have no entries to look at
    // and would pass for nothing.
    ASSERT_EQ(LoadGrammarFile(ZK_GRAMMAR_FILE, shipped), FileError::None);
    const fs::path data = fs::path(ZK_GRAMMAR_FILE).parent_path();
    const ShippedHistory history = ReadShippedHistory(data / "history.tsv");
    // A missing history.tsv reads as empty, so this names the cause once instead of failing for
    // each entry below.
    ASSERT_FALSE(history.empty());
    // EntryCount bounds the loop because size() would take in the trailer, which repeats the last
    // entry.
    for (std::size_t i = 0; i < EntryCount(shipped); ++i) {
        EXPECT_TRUE(history.HasExample(shipped[i].strGrammar, shipped[i].strExample))
            << Utf16ToUtf8(shipped[i].strGrammar);
        EXPECT_TRUE(history.HasLevel(shipped[i].strGrammar, shipped[i].nLevel))
            << Utf16ToUtf8(shipped[i].strGrammar);
    }
    const Renames renames = ReadRenames({data / "renames.tsv"});
    ASSERT_FALSE(renames.empty());
    // The file is read a second time as raw text, so that its lines can be checked one by one and
    // named by number. The stream iterators keep blanks and line ends as they are.
    std::ifstream in(data / "renames.tsv", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ForEachCompanionLine(text, [&](std::size_t nLine, std::string_view line) {
        const std::optional<RenameLine> rename = ParseRenameLine(line);
        // ASSERT_TRUE returns from the lambda only, not from the test, so the lines after a bad
        // one are still checked. It has to come first, since using an empty optional below would
        // be undefined.
        ASSERT_TRUE(rename) << "renames.tsv line " << nLine;
        // FindGrammarWord returns size() for a word it does not find: the current word has to be
        // found, the old one must not be. An old word that still ships would leave its rename
        // without effect, as the merge does not rename a word the shipped file has.
        EXPECT_NE(FindGrammarWord(shipped, rename->strCurrent), shipped.size())
            << "renames.tsv line " << nLine;
        EXPECT_EQ(FindGrammarWord(shipped, rename->strOld), shipped.size()) << "renames.tsv line " << nLine;
    });
    // The shipped file merged into itself changes nothing, with a base or
    // without.
    EXPECT_FALSE(MergeGrammar(shipped, shipped, shipped, renames, history).Changes());
    // Without a base the history judges what differs, but here the copy and the shipped file hold
    // the same values, so there is nothing to update.
    EXPECT_FALSE(MergeGrammar({}, shipped, shipped, renames, history).Changes());
}

} // namespace
