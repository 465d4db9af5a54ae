// zettelkram-check --merge-preview run as a user runs it: what bringing a
// shipped grammar file into a learner's copy would do, as TSV, with the base
// it finds beside the copy or the history beside the shipped file, and
// nothing written.

#include "RunProgram.h"
#include "grammar/GrammarFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A grammar file of these entries, numbered 1...n, as the program saves it.
void WriteGrammar(const fs::path& path, GrammarStore entries)
{
    // Numbers are assigned here, so callers can leave the first field at 0.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].nNum = static_cast<std::int32_t>(i + 1);
    // The last entry is doubled after numbering, so both copies carry the same number. The list
    // must hold at least one entry, because back() on an empty container is undefined.
    entries.push_back(entries.back());
    WriteAll(path, SerializeGrammar(entries));
}

constexpr const char* kHeader = "action\tword\tfield\told\tnew\n";

// The shipped data in shipped/, the learner's copy in user/; the tool runs in
// the test's folder.
class MergePreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders. A folder left behind under the same name is removed before the new one
        // is filled.
        m_dir = fs::temp_directory_path()
            / ("zk-merge-" + ProcessId() + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "shipped");
        fs::create_directories(m_dir / "user");
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown and failing
        // a test that has passed.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    Outcome Run(std::vector<fs::path> args)
    {
        // The tool and its mode go in front, so a test lists only what follows --merge-preview.
        // Relative names resolve against m_dir, and messages can be compared with the names
        // exactly as given.
        args.insert(args.begin(), {CheckToolPath(), "--merge-preview"});
        return RunProgram(args, m_dir);
    }

    // Every file of the shipped and user folders with its bytes.
    std::map<fs::path, std::string> Files() const
    {
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            // Files lying directly in m_dir are left out; only those in a subfolder are compared.
            // A file added, removed or changed there makes two snapshots differ.
            if (entry.is_regular_file() && entry.path().parent_path() != m_dir)
                files[entry.path()] = ReadAll(entry.path());
        }
        return files;
    }

    fs::path m_dir;
    // Both paths are relative so that they serve twice: as given for the command line, and joined
    // to m_dir when the test itself writes the files.
    const fs::path m_shipped = fs::path("shipped") / "JLPTGrammar.dat";
    const fs::path m_learner = fs::path("user") / "JLPTGrammar.dat";
};

TEST_F(MergePreview, PrintsEveryStepAgainstTheBaseBesideTheCopyAndWritesNothing)
{
    // The base is what the learner's copy is compared with to find edits. It is found by its name:
    // a dot, the stem of the copy's name, then .base.dat, in the same folder.
    WriteGrammar(m_dir / "user" / ".JLPTGrammar.base.dat",
                 {{0, u"ものの", u"買ったものの", 2, 0},
                  {0, u"極まる", u"失礼極まる", 1, 0},
                  {0, u"ばかりに", u"言ったばかりに", 2, 0}});
    // Only the example of ばかりに differs from the base in its text. The last field differs too, 3
    // and 1 against 0, but that must not count as an edit.
    WriteGrammar(m_dir / m_learner,
                 {{0, u"ものの", u"買ったものの", 2, 3},
                  {0, u"極まる", u"失礼極まる", 1, 1},
                  {0, u"ばかりに", u"私が\t言ったばかりに", 2, 0}});
    // Each entry leads to a different outcome: ものの changes in example and level, 極まりない takes the
    // place of 極まる, ばかりに collides with the learner's edit, and 矢先に is new.
    WriteGrammar(m_dir / m_shipped,
                 {{0, u"ものの", u"買ってはみたものの", 1, 0},
                  {0, u"極まりない", u"失礼極まりない", 1, 0},
                  {0, u"ばかりに", u"一言言ったばかりに", 2, 0},
                  {0, u"矢先に", u"出る矢先に", 1, 0}});
    // This row ties the learner's 極まる to the shipped 極まりない. The output lists the rename first and
    // then compares the two examples under the new word.
    WriteAll(m_dir / "shipped" / "renames.tsv", "# old\tnew\n極まる\t極まりない\n");
    const auto before = Files();

    const Outcome outcome = Run({m_shipped, m_learner});
    EXPECT_EQ(outcome.code, 1) << outcome.all();
    // The tab inside the learner's example is printed as a backslash and a t, otherwise it would
    // split the row into six columns instead of five.
    EXPECT_EQ(outcome.out,
              std::string(kHeader)
                  + "rename\t極まりない\tword\t極まる\t極まりない\n"
                    "update\tものの\texample\t買ったものの\t買ってはみたものの\n"
                    "update\tものの\tlevel\t2\t1\n"
                    "update\t極まりない\texample\t失礼極まる\t失礼極まりない\n"
                    "keep-edited\tばかりに\texample\t私が\\t言ったばかりに\t一言言ったばかりに\n"
                    "add\t矢先に\tentry\t\t出る矢先に\n");
    EXPECT_EQ(Files(), before);
}

TEST_F(MergePreview, NothingToChangeIsTheHeaderAloneAndStatusZero)
{
    const GrammarStore entries{{0, u"ものの", u"買ったものの", 2, 0}};
    WriteGrammar(m_dir / m_shipped, entries);
    // Only the last field differs from the shipped entry, 7 against 0, and that alone gives no
    // row.
    WriteGrammar(m_dir / m_learner, {{0, u"ものの", u"買ったものの", 2, 7}});
    const Outcome same = Run({m_shipped, m_learner});
    EXPECT_EQ(same.code, 0) << same.all();
    EXPECT_EQ(same.out, kHeader);

    // A copy the program cannot read as a grammar file is never merged.
    WriteAll(m_dir / m_learner, "1;ものの;買ったものの;2;0\r\n");
    const Outcome text = Run({m_shipped, m_learner});
    // Skipping the copy is not a failure: the status stays 0 with a bare header, and the reason
    // goes to standard error.
    EXPECT_EQ(text.code, 0) << text.all();
    EXPECT_EQ(text.out, kHeader);
    EXPECT_NE(text.err.find("UTF-8 text"), std::string::npos) << text.err;
}

TEST_F(MergePreview, WithoutABaseTheHistoryBesideTheShippedFileTellsEditsApart)
{
    // Named so that no base in the learner's own state folder can match it.
    const fs::path learner = fs::path("user") / "zk-merge-preview-copy.dat";
    WriteGrammar(m_dir / learner, {{0, u"ものの", u"買ったものの", 2, 3}, {0, u"ばかりに", u"私の文", 2, 1}});
    WriteGrammar(
        m_dir / m_shipped,
        {{0, u"ものの", u"買ってはみたものの", 2, 0}, {0, u"ばかりに", u"一言言ったばかりに", 2, 0}});
    // The history lists examples from before. The learner's ものの sentence is among them, so it
    // counts as untouched and is updated; 私の文 is not, so it counts as the learner's own and is
    // kept.
    WriteAll(m_dir / "shipped" / "history.tsv",
             "# word\tlevel\texample\nものの\t2\t買ったものの\nばかりに\t2\t言ったばかりに\n");
    const Outcome outcome = Run({m_shipped, learner});
    EXPECT_EQ(outcome.code, 1) << outcome.all();
    EXPECT_EQ(outcome.out,
              std::string(kHeader)
                  + "update\tものの\texample\t買ったものの\t買ってはみたものの\n"
                    "keep-edited\tばかりに\texample\t私の文\t一言言ったばかりに\n");

    // --base names the base instead: there the learner changed nothing.
    WriteGrammar(m_dir / "base.dat",
                 {{0, u"ものの", u"買ったものの", 2, 0}, {0, u"ばかりに", u"私の文", 2, 0}});
    // The history still lies beside the shipped file and still lacks 私の文, so the second update row
    // proves that the named base decides.
    const Outcome named = Run({"--base", "base.dat", m_shipped, learner});
    EXPECT_EQ(named.code, 1) << named.all();
    EXPECT_EQ(named.out,
              std::string(kHeader)
                  + "update\tものの\texample\t買ったものの\t買ってはみたものの\n"
                    "update\tばかりに\texample\t私の文\t一言言ったばかりに\n");
}

// As in the program: a renames.tsv or history.tsv beside the shipped file
// that is there but cannot be read is named, and nothing is merged.
TEST_F(MergePreview, ACompanionThatCannotBeReadIsNamedAndNothingIsMerged)
{
    WriteGrammar(m_dir / m_shipped, {{0, u"極まりない", u"失礼極まりない", 1, 0}});
    WriteGrammar(m_dir / m_learner, {{0, u"極まる", u"失礼極まる", 1, 4}});
    const std::pair<const char*, const char*> rows[] = {
        {"renames.tsv", "is larger than 4 MiB and is not read"},
        {"history.tsv", "is larger than 4 MiB and is not read"},
        {"history.tsv", "cannot be read"},
    };
    for (const auto& [name, cause] : rows) {
        // An earlier row may have left a large file or a directory under either name; remove_all
        // clears both kinds and accepts a missing path.
        fs::remove_all(m_dir / "shipped" / "renames.tsv");
        fs::remove_all(m_dir / "shipped" / "history.tsv");
        // A readable renames.tsv is in place for the history rows, so the history alone can stop
        // the merge. In the first row the oversized text is written over it.
        WriteAll(m_dir / "shipped" / "renames.tsv", "極まる\t極まりない\n");
        if (std::string_view(cause) == "cannot be read") {
            // A directory of that name exists but cannot be read as a file, which sets this case
            // apart from a missing companion.
            fs::create_directory(m_dir / "shipped" / name);
        } else {
            // 4 * 1024 * 1024 + 1 is 4194305 bytes, a single byte above the limit.
            WriteAll(m_dir / "shipped" / name, std::string(4 * 1024 * 1024 + 1, '#'));
        }
        const Outcome outcome = Run({m_shipped, m_learner});
        EXPECT_EQ(outcome.code, 2) << outcome.all();
        // The path is built with fs::path so that its separator matches the one the platform
        // prints.
        EXPECT_EQ(outcome.err,
                  "zettelkram-check: " + (fs::path("shipped") / name).string() + " " + cause
                      + ": nothing is merged\n");
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(MergePreview, UnreadableFilesAndUsageErrors)
{
    WriteGrammar(m_dir / m_shipped, {{0, u"ものの", u"買ったものの", 2, 0}});
    WriteGrammar(m_dir / m_learner, {{0, u"ものの", u"買ったものの", 2, 0}});
    // A well-formed call naming a missing file ends with 2, a malformed one with 64. The rows also
    // fix that --base needs a name after it and may be given once.
    const struct
    {
        std::vector<fs::path> args;
        int code;
        std::string err; // the first line of standard error
    } rows[] = {
        {{"shipped/none.dat", m_learner}, 2, "zettelkram-check: shipped/none.dat was not found."},
        {{m_shipped, "user/none.dat"}, 2, "zettelkram-check: user/none.dat was not found."},
        {{"--base", "none.dat", m_shipped, m_learner}, 2, "zettelkram-check: none.dat was not found."},
        {{m_shipped},
         64,
         "zettelkram-check: --merge-preview expects the shipped file and the learner's file"},
        {{m_shipped, m_learner, "--base"}, 64, "zettelkram-check: --base takes one file name"},
        {{"--base", "a", "--base", "b", m_shipped, m_learner},
         64,
         "zettelkram-check: --base takes one file name"},
        {{m_shipped, m_learner, "third"}, 64, "zettelkram-check: unexpected argument third"},
        {{"--dump", m_shipped, m_learner}, 64, "zettelkram-check: unexpected argument --dump"},
    };
    for (const auto& row : rows) {
        const Outcome outcome = Run(row.args);
        EXPECT_EQ(outcome.code, row.code) << outcome.all();
        // Further lines may follow the first. With no line break, find gives npos and substr takes
        // the whole text.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), row.err);
        // Not even the header is printed when the call fails.
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
