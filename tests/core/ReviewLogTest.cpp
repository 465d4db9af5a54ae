/*
 * Exercises the UTC time parser and the review log from single lines of text up to files shared by
 * several writers. Read tests hand two visitors to the reader, which fill a Seen with answers as
 * flat strings and with skipped line numbers, so a whole read compares as two vectors. Tests that
 * touch the disk run in a folder made before and removed after them: they write raw bytes, append
 * through ReviewLogAppender, then compare the bytes or a fresh read. Line numbers start at 1 and
 * count headers, blank lines and skipped lines too, so a line end taken twice or missed shows up
 * as a shifted number.
 */
#include "review/ReviewLog.h"
#include "review/UtcTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

// Meant for literals known to be good: value() throws on a refused text, so a mistyped time stops
// the test instead of giving a wrong time.
sys_seconds Utc(const char* text)
{
    return ParseUtcTime(text).value();
}

std::string ReadBytes(const fs::path& path)
{
    // Binary mode keeps CR and LF as they are on platforms that translate line ends. A file that
    // can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a reader saw: the answers as "line:time|word|grade|ms", the skipped
// lines as "line".
struct Seen
{
    std::vector<std::string> vecAnswers;
    std::vector<std::size_t> vecSkipped;
    ReviewLogRead read;
};

// The visitor holds a reference to seen, so seen must outlive the read. Each answer is turned into
// a string of its own during the call. A missing ms becomes "-", which keeps it apart from a
// measured 0.
ReviewLogVisitor Collect(Seen& seen)
{
    return [&seen](std::size_t nLine, const ReviewLogLine& line) {
        seen.vecAnswers.push_back(std::to_string(nLine) + ":" + FormatUtcTime(line.time) + "|"
                                  + std::string(line.word) + "|"
                                  + std::to_string(static_cast<int>(line.grade)) + "|"
                                  + (line.nMs ? std::to_string(*line.nMs) : "-"));
    };
}

ReviewLogSkipVisitor Skipped(Seen& seen)
{
    return [&seen](const ReviewLogSkip& skip) { seen.vecSkipped.push_back(skip.nLine); };
}

// The visitors point at the local seen, so the read has to finish before seen is returned.
Seen ReadText(std::string_view text)
{
    Seen seen;
    seen.read = ReadReviewLogText(text, Collect(seen), Skipped(seen));
    return seen;
}

Seen ReadFile(const fs::path& path)
{
    Seen seen;
    seen.read = ReadReviewLog(path, Collect(seen), Skipped(seen));
    return seen;
}

// A folder of its own per test, removed afterwards.
class ReviewLogFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name, so tests of this fixture don't find each
        // other's logs.
        m_dir = fs::temp_directory_path()
            / ("zk-reviewlog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown. A log left from it would be appended to
        // and spoil the byte comparisons, so the folder starts out empty.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    // Appenders are locals of the test body and are destroyed before this runs, which matters on
    // platforms that don't delete open files.
    void TearDown() override { fs::remove_all(m_dir); }

    // Replaces a file of the same name, which the loops below rely on to start afresh. The stream
    // is a temporary, so the bytes are flushed and the file is closed before the path is returned.
    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

TEST(UtcTimeTest, FormatsAndParsesOnlyTheOneForm)
{
    EXPECT_EQ(FormatUtcTime(sys_seconds{}), "1970-01-01T00:00:00Z");
    // The last second before a leap day, in a century year that has one because 2000 is divisible
    // by 400.
    EXPECT_EQ(FormatUtcTime(sys_seconds{std::chrono::seconds{951782399}}), "2000-02-28T23:59:59Z");
    // Before 1970 the split into day and time of day must round down: -1 is day -1 at second
    // 86399. Rounding towards zero would give day 0 and a negative time.
    EXPECT_EQ(FormatUtcTime(sys_seconds{std::chrono::seconds{-1}}), "1969-12-31T23:59:59Z");
    for (const char* text : {"2024-02-29T12:34:56Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                             "2000-02-29T00:00:00Z", "1969-07-20T20:17:40Z"}) {
        const std::optional<sys_seconds> time = ParseUtcTime(text);
        ASSERT_TRUE(time.has_value()) << text;
        EXPECT_EQ(FormatUtcTime(*time), text);
    }
    // One day and one second, 86400 + 1, checks the parsed number itself; a round trip alone would
    // not notice an error that parsing and formatting share.
    EXPECT_EQ(ParseUtcTime("1970-01-02T00:00:01Z"), sys_seconds{std::chrono::seconds{86401}});
    // Days of every month and year from 0000 to 9999, each parsed back to its
    // time; and again with the date seen before (a log's next line).
    UtcDateSeen seen;
    // The bounds are 0000-01-01 and 9999-12-31 as days from 1970. The last step taken is 2932813,
    // 83 days before the end, so adding a day below still stays within four-digit years.
    for (long long nDay = -719528; nDay <= 2932896; nDay += 97) {
        // 45296 seconds are 12:34:56. The 41104 added further down make 86400, so that parse gets
        // midnight of the next day while seen comes from a parse of the day before.
        const sys_seconds time{std::chrono::seconds{nDay * 86400 + 45296}};
        ASSERT_EQ(ParseUtcTime(FormatUtcTime(time)), time) << FormatUtcTime(time);
        ASSERT_EQ(ParseUtcTime(FormatUtcTime(time), &seen), time) << FormatUtcTime(time);
        ASSERT_EQ(ParseUtcTime(FormatUtcTime(time + std::chrono::seconds(41104)), &seen),
                  time + std::chrono::seconds(41104));
    }
    // A time refused on a date seen, and a date refused after one was seen.
    for (const char* text : {"2024-02-29T12:34:56Z", "2024-02-29T24:00:00Z", "2024-02-29T0a:00:00Z",
                             "2024-02-30T12:34:56Z", "2024-02-29T23:59:59Z", "2023-02-29T23:59:59Z"})
        EXPECT_EQ(ParseUtcTime(text, &seen), ParseUtcTime(text)) << text;

    // Each text breaks the form in its own way. 1900 is no leap year, second 60 is refused, and so
    // are fractions, offsets and blanks at either end. "2024-1-01T00:00:00Z0" and
    // "+024-01-01T00:00:00Z" have the right length of 20, so a check of length alone would let
    // them through.
    for (const char* text : {"",
                             "2024-02-30T00:00:00Z",
                             "2023-02-29T00:00:00Z",
                             "1900-02-29T00:00:00Z",
                             "2024-13-01T00:00:00Z",
                             "2024-00-01T00:00:00Z",
                             "2024-01-00T00:00:00Z",
                             "2024-01-01T24:00:00Z",
                             "2024-01-01T23:60:00Z",
                             "2024-01-01T23:59:60Z",
                             "2024-01-01 00:00:00Z",
                             "2024-01-01T00:00:00",
                             "2024-01-01T00:00:00z",
                             "2024-01-01T00:00:00.000Z",
                             "2024-01-01T00:00:00+00:00",
                             " 2024-01-01T00:00:00Z",
                             "2024-01-01T00:00:00Z ",
                             "2024-1-01T00:00:00Z0",
                             "+024-01-01T00:00:00Z",
                             "2024-01-01T0a:00:00Z",
                             "２０２４-01-01T00:00:00Z"})
        EXPECT_FALSE(ParseUtcTime(text).has_value()) << text;
}

TEST(ReviewLogTest, IsNamedAfterTheGrammarFile)
{
    EXPECT_EQ(ReviewLogPath("JLPTGrammar.dat"), fs::path("JLPTGrammar.reviews.tsv"));
    // The last extension alone is replaced: dots in a folder's name and earlier in the file's name
    // stay.
    EXPECT_EQ(ReviewLogPath(fs::path("a") / "b.c" / "My.Grammar.dat"),
              fs::path("a") / "b.c" / "My.Grammar.reviews.tsv");
    // With no extension to replace, the ending is simply added.
    EXPECT_EQ(ReviewLogPath("grammar"), fs::path("grammar.reviews.tsv"));
}

TEST(ReviewLogTest, ReadsGoodLinesAndRefusesOthers)
{
    struct Case
    {
        const char* line;
        const char* expected; // "time|word|grade|ms", null: refused
    };
    // The largest ms taken is the top of a signed 64-bit number; one more is refused instead of
    // wrapping. A CR at the end belongs to the line end, not to the ms field. Among the byte
    // cases, ED A0 80 would be the surrogate U+D800, while E0 A0 80 is U+0800, the first character
    // that needs three bytes, and ED 9F BF and EE 80 80 are U+D7FF and U+E000, the neighbours of
    // the surrogate range.
    const Case cases[] = {
        {"2024-05-01T09:15:02Z\tにつけ\t3\t2350", "2024-05-01T09:15:02Z|につけ|3|2350"},
        {"2024-05-01T09:15:02Z\tにつけ\t1\t", "2024-05-01T09:15:02Z|につけ|1|-"},
        // Grades 2 and 4 come from logs made elsewhere.
        {"2024-05-01T09:15:02Z\tにつけ\t2\t0", "2024-05-01T09:15:02Z|につけ|2|0"},
        {"2024-05-01T09:15:02Z\tにつけ\t4\t", "2024-05-01T09:15:02Z|につけ|4|-"},
        // Commas, blanks and anything but TAB and line ends belong to the word.
        {"2024-05-01T09:15:02Z\tやら,やら\t3\t17", "2024-05-01T09:15:02Z|やら,やら|3|17"},
        {"2024-05-01T09:15:02Z\t ものの \t3\t", "2024-05-01T09:15:02Z| ものの |3|-"},
        {"2024-05-01T09:15:02Z\t\t3\t", "2024-05-01T09:15:02Z||3|-"},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t9223372036854775807",
         "2024-05-01T09:15:02Z|につけ|3|9223372036854775807"},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t\r", "2024-05-01T09:15:02Z|につけ|3|-"},
        // Grades.
        {"2024-05-01T09:15:02Z\tにつけ\t0\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t5\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\tx\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t03\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3.0\t", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\tgood\t", nullptr},
        // Times.
        {"2024-05-01 09:15:02\tにつけ\t3\t", nullptr},
        {"2024-05-01T09:15:02+09:00\tにつけ\t3\t", nullptr},
        {"1714554902\tにつけ\t3\t", nullptr},
        {"2024-02-30T09:15:02Z\tにつけ\t3\t", nullptr},
        {"\tにつけ\t3\t", nullptr},
        // ms.
        {"2024-05-01T09:15:02Z\tにつけ\t3\t-1", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t1.5", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t 12", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t9223372036854775808", nullptr},
        // Fields, and foreign lines: a grammar source line, a flashcard export, our own header.
        {"2024-05-01T09:15:02Z\tにつけ\t3", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\textra", nullptr},
        {"につけ\t何かにつけ、母のことが思い出される。\twhenever", nullptr},
        {"1714554902123,1714554000000,-1,3,1,0,2500,12000,0", nullptr},
        {"time\tword\tgrade\tms", nullptr},
        {"", nullptr},
        // Words that are not UTF-8.
        {"2024-05-01T09:15:02Z\t\xE3\x81\t3\t", nullptr},
        {"2024-05-01T09:15:02Z\t\xED\xA0\x80\t3\t", nullptr},
        {"2024-05-01T09:15:02Z\t\xE0\x9F\xBF\t3\t", nullptr}, // overlong
        {"2024-05-01T09:15:02Z\t\xE3\x41\x81\t3\t", nullptr},
        // Three-byte words at the edges of what is taken.
        {"2024-05-01T09:15:02Z\t\xE0\xA0\x80\t3\t", "2024-05-01T09:15:02Z|\xE0\xA0\x80|3|-"},
        {"2024-05-01T09:15:02Z\t\xED\x9F\xBF\t3\t", "2024-05-01T09:15:02Z|\xED\x9F\xBF|3|-"},
        {"2024-05-01T09:15:02Z\t\xEE\x80\x80\t3\t", "2024-05-01T09:15:02Z|\xEE\x80\x80|3|-"},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so a reason found below was set by this line and not left
        // over from an earlier one.
        std::string_view reason;
        const std::optional<ReviewLogLine> line = ParseReviewLogLine(c.line, &reason);
        // Must be an ASSERT: past it, a parsed line implies that c.expected is not null, and the
        // comparison below depends on that.
        ASSERT_EQ(line.has_value(), c.expected != nullptr) << c.line;
        if (line) {
            EXPECT_EQ(FormatUtcTime(line->time) + "|" + std::string(line->word) + "|"
                          + std::to_string(static_cast<int>(line->grade)) + "|"
                          + (line->nMs ? std::to_string(*line->nMs) : "-"),
                      c.expected);
        } else {
            EXPECT_FALSE(reason.empty()) << c.line;
        }
    }
}

TEST(ReviewLogTest, OptionalFieldsNameTheSentenceAndTakeBackAMiss)
{
    struct Case
    {
        const char* line;
        const char* sentence; // null: the line is refused
        // The default lets a case that takes nothing back leave this out.
        const char* takesBack = ""; // empty: none
    };
    // The fifth field is empty or exactly eight lower-case hex digits, the sixth is empty or a
    // time in the one form. A bad value in either refuses the whole line, as "extra" does in the
    // fifth place, while "next" and "round" in the seventh and eighth are not looked at.
    const Case cases[] = {
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12", ""},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t", ""},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t0a1b2c3d", "0a1b2c3d"},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t0a1b2c3d\r", "0a1b2c3d"},
        {"2024-05-01T09:20:00Z\tにつけ\t3\t\t\t2024-05-01T09:15:02Z", "", "2024-05-01T09:15:02Z"},
        {"2024-05-01T09:20:00Z\tにつけ\t3\t\t0a1b2c3d\t2024-05-01T09:15:02Z", "0a1b2c3d",
         "2024-05-01T09:15:02Z"},
        // Fields of a later version are passed over.
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t\t\tnext\tround", ""},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t0A1B2C3D", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\t0a1b2c3", nullptr},
        {"2024-05-01T09:15:02Z\tにつけ\t3\t12\textra", nullptr},
        {"2024-05-01T09:20:00Z\tにつけ\t3\t\t\t2024-05-01 09:15:02", nullptr},
    };
    for (const Case& c : cases) {
        std::string_view reason;
        const std::optional<ReviewLogLine> line = ParseReviewLogLine(c.line, &reason);
        ASSERT_EQ(line.has_value(), c.sentence != nullptr) << c.line;
        if (line) {
            EXPECT_EQ(line->sentence, c.sentence) << c.line;
            // An absent time is compared as an empty string, so a case that names none also fails
            // if the parser reports one.
            EXPECT_EQ(line->takesBack ? FormatUtcTime(*line->takesBack) : "", c.takesBack) << c.line;
            EXPECT_EQ(line->word, "につけ");
        } else {
            EXPECT_FALSE(reason.empty()) << c.line;
        }
    }

    // The key is the sentence's text alone.
    const std::string key = ReviewSentenceKey(u"何かにつけ、母のことが思い出される。");
    // The same width that the parser demands of the fifth field.
    EXPECT_EQ(key.size(), 8u);
    EXPECT_EQ(key, ReviewSentenceKey(u"何かにつけ、母のことが思い出される。"));
    EXPECT_NE(key, ReviewSentenceKey(u"何かにつけ、父のことが思い出される。"));
    // Pins a key by its value. The checks above compare keys made in the same run and would still
    // pass if the calculation changed, though keys already in logs would then match no sentence.
    EXPECT_EQ(ReviewSentenceKey(u""), "811c9dc5");

    // What is written reads back; the grammar file's own sentence is four
    // fields, as versions before these fields read them.
    const std::chrono::sys_seconds t = Utc("2024-05-01T09:15:02Z");
    // Without a key the line ends after ms with no further TAB, so it stays at four fields.
    EXPECT_EQ(FormatReviewLogLine(t, u"につけ", FsrsGrade::Again, 800),
              "2024-05-01T09:15:02Z\tにつけ\t1\t800\n");
    EXPECT_EQ(FormatReviewLogLine(t, u"につけ", FsrsGrade::Again, 800, key),
              "2024-05-01T09:15:02Z\tにつけ\t1\t800\t" + key + "\n");
    // A take-back is a line with grade 3 and empty ms and sentence, written at its own time:
    // 09:15:02 plus five minutes gives 09:20:02. The sixth field holds the time of the answer it
    // takes back.
    const std::optional<std::string> back =
        FormatReviewLogTakeBack(t + std::chrono::minutes(5), u"につけ", t);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, "2024-05-01T09:20:02Z\tにつけ\t3\t\t\t2024-05-01T09:15:02Z\n");
    // The LF is cut off because the parser is given a line without its end. The view points into
    // *back, which lives until the end of the test.
    const std::optional<ReviewLogLine> read =
        ParseReviewLogLine(std::string_view(*back).substr(0, back->size() - 1));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->takesBack, t);
    // A TAB inside the word would shift the fields after it, so no line is made at all.
    EXPECT_EQ(FormatReviewLogTakeBack(t, u"a\tb", t), std::nullopt);
    // The reader of the versions before: exactly four fields, or the line is
    // skipped. A take-back is never read there as an answer.
    const auto oldReaderReads = [](const std::string& text) {
        // Three TABs make four fields. A sentence key adds a fourth TAB, and a take-back has five,
        // so that reader counts neither as an answer.
        return std::count(text.begin(), text.end(), '\t') == 3;
    };
    EXPECT_TRUE(oldReaderReads(*FormatReviewLogLine(t, u"につけ", FsrsGrade::Good, 1)));
    EXPECT_FALSE(oldReaderReads(*FormatReviewLogLine(t, u"につけ", FsrsGrade::Good, 1, key)));
    EXPECT_FALSE(oldReaderReads(*back));
}

TEST(ReviewLogTest, ReaderSkipsHeaderBlankMalformedAndTornLinesAndCountsEveryLine)
{
    // Seven lines: a header behind a byte order mark, an answer, a blank line, a grade of 0, a
    // second header, an answer, and a line without an end. The last would parse as it stands, but
    // its 12 could be the start of a longer number.
    const Seen seen = ReadText("\xEF\xBB\xBFtime\tword\tgrade\tms\r\n"
                               "2024-05-01T09:15:02Z\tにつけ\t3\t2350\r\n"
                               "\r\n"
                               "2024-05-01T09:15:09Z\tものの\t0\t\n"
                               "time\tword\tgrade\tms\n"
                               "2024-05-01T09:15:20Z\tものの\t1\t\n"
                               "2024-05-01T09:15:31Z\tばかりに\t3\t12");
    // The numbers 2 and 6 show that headers, the blank line and the refused line are counted
    // although they give no answer.
    EXPECT_EQ(seen.vecAnswers,
              (std::vector<std::string>{"2:2024-05-01T09:15:02Z|につけ|3|2350",
                                        "6:2024-05-01T09:15:20Z|ものの|1|-"}));
    // The malformed line and the last line, which has no line end.
    EXPECT_EQ(seen.vecSkipped, (std::vector<std::size_t>{4, 7}));
    EXPECT_EQ(seen.read.nAnswers, 2u);
    // Skipped lines don't make the read a failure; the status tells whether the log itself could
    // be read.
    EXPECT_EQ(seen.read.status, ReviewLogStatus::Read);

    // A header that is not the first line, without a mark, and a log without a header.
    EXPECT_EQ(ReadText("2024-05-01T09:15:02Z\ta\t3\t\n").vecAnswers,
              std::vector<std::string>{"1:2024-05-01T09:15:02Z|a|3|-"});
    EXPECT_TRUE(ReadText("").vecAnswers.empty());
    EXPECT_TRUE(ReadText("time\tword\tgrade\tms").vecSkipped.size() == 1); // even a torn header is reported
}

TEST_F(ReviewLogFiles, ReaderReadsLinesAcrossItsPiecesAndTellsMissingFromUnreadable)
{
    // Lines long and short around the reader's 64 KiB pieces.
    std::string bytes = std::string(kReviewLogHeader) + "\n";
    std::vector<std::string> expected;
    // Every seventh word is 40000 bytes long, so piece boundaries fall at many different places
    // within lines. The long lines must stay below kReviewLogLineLimit, or they would be skipped
    // and the comparison would fail.
    for (int i = 0; i < 3000; ++i) {
        const std::string word =
            std::string(static_cast<std::size_t>(i % 7 == 0 ? 40000 : 1 + i % 50), 'w') + std::to_string(i);
        // Grades run through 1 to 4 and line ends alternate between LF and CR LF. The number at
        // the end of each word makes it unique, so lost or swapped lines show.
        bytes += "2024-05-01T09:15:02Z\t" + word + "\t" + std::to_string(1 + i % 4) + "\t" + std::to_string(i)
            + (i % 2 ? "\r\n" : "\n");
        expected.push_back(std::to_string(i + 2) + ":2024-05-01T09:15:02Z|" + word + "|"
                           + std::to_string(1 + i % 4) + "|" + std::to_string(i));
    }
    const Seen seen = ReadFile(Write("JLPTGrammar.reviews.tsv", bytes));
    EXPECT_EQ(seen.read.status, ReviewLogStatus::Read);
    EXPECT_TRUE(seen.vecSkipped.empty());
    EXPECT_EQ(seen.vecAnswers, expected);

    EXPECT_EQ(ReadFile(m_dir / "missing.reviews.tsv").read.status, ReviewLogStatus::Missing);
    // Something is there under the log's name but can't be read as a file, which must not look
    // like a log that doesn't exist yet.
    fs::create_directories(m_dir / "folder.reviews.tsv");
    EXPECT_EQ(ReadFile(m_dir / "folder.reviews.tsv").read.status, ReviewLogStatus::Unreadable);
}

// An old Mac editor's line end (CR alone) ends a line as LF and CR LF do, in
// memory and in a file, also where a CR LF or a CR falls on the reader's
// 64 KiB piece boundary; the next answer is appended as a line of its own.
TEST_F(ReviewLogFiles, CrAloneEndsALineAsInTheCompanionFiles)
{
    const std::string a = "2024-05-01T09:15:02Z\ta\t3\t";
    const std::string b = "2024-05-01T09:15:03Z\tb\t1\t5";
    const std::vector<std::string> both = {"2:2024-05-01T09:15:02Z|a|3|-", "3:2024-05-01T09:15:03Z|b|1|5"};
    const std::pair<const char*, std::string> texts[] = {
        {"CR", "time\tword\tgrade\tms\r" + a + "\r" + b + "\r"},
        {"CR and LF mixed", "time\tword\tgrade\tms\r\n" + a + "\r" + b + "\n"},
    };
    for (const auto& [what, text] : texts) {
        const Seen seen = ReadText(text);
        EXPECT_EQ(seen.vecAnswers, both) << what;
        EXPECT_TRUE(seen.vecSkipped.empty()) << what;
    }
    // Two CRs are a blank line between two lines.
    EXPECT_EQ(ReadText(a + "\r\r" + b + "\r").vecAnswers,
              (std::vector<std::string>{"1:2024-05-01T09:15:02Z|a|3|-", "3:2024-05-01T09:15:03Z|b|1|5"}));

    // The first piece ends with the CR of a CR LF, or with a lone CR.
    for (const std::string end : {"\r\n", "\r"}) {
        const std::string head = "2024-05-01T09:15:01Z\t";
        // Puts the CR on the last byte of the first 64 KiB piece. The head is 21 bytes, followed
        // by 65511 letters and the 3 bytes of TAB, grade and TAB, 65535 in all, so the CR has
        // index 65535. The 4 taken off stands for those 3 bytes and the CR. In the CR LF case, the
        // LF opens the next piece.
        const std::string line = head + std::string(65536 - head.size() - 4, 'w') + "\t3\t" + end;
        // Guards the sum above: if the head changed length, the test could pass without touching
        // the boundary.
        ASSERT_EQ(line[65535], '\r');
        const Seen seen = ReadFile(Write("JLPTGrammar.reviews.tsv", line + a + end + b + end));
        ASSERT_EQ(seen.vecAnswers.size(), 3u) << end.size();
        EXPECT_EQ(seen.vecAnswers.back(), "3:2024-05-01T09:15:03Z|b|1|5") << end.size();
        EXPECT_TRUE(seen.vecSkipped.empty()) << end.size();
    }

    const fs::path path = Write("JLPTGrammar.reviews.tsv", texts[0].second);
    ReviewLogAppender log;
    ASSERT_TRUE(log.Open(path));
    ASSERT_EQ(log.Append(Utc("2024-05-01T09:16:00Z"), u"ばかりに", FsrsGrade::Again, 800),
              ReviewLogAppend::Written);
    log.Close();
    // The log already ends with a CR, so the appender must add no line end of its own before the
    // new answer.
    EXPECT_EQ(ReadBytes(path), texts[0].second + "2024-05-01T09:16:00Z\tばかりに\t1\t800\n");
    const Seen after = ReadFile(path);
    EXPECT_EQ(after.vecAnswers.size(), 3u);
    EXPECT_TRUE(after.vecSkipped.empty());
}

TEST_F(ReviewLogFiles, AppenderWritesTheHeaderOnceAndAppendsWholeLines)
{
    const fs::path path = m_dir / "JLPTGrammar.reviews.tsv";
    {
        ReviewLogAppender log;
        ASSERT_TRUE(log.Open(path));
        EXPECT_EQ(log.Append(Utc("2024-05-01T09:15:02Z"), u"やら,やら", FsrsGrade::Good, 2350),
                  ReviewLogAppend::Written);
        // The first character lies outside the 16-bit range, so it is a surrogate pair in the word
        // and four bytes in the file. The absent ms leaves an empty field but keeps its TAB.
        EXPECT_EQ(log.Append(Utc("2024-05-01T09:15:09Z"), u"𠮷につけ", FsrsGrade::Again, std::nullopt),
                  ReviewLogAppend::Written);
        EXPECT_TRUE(log.Sync());
    }
    {
        ReviewLogAppender log; // a later run appends, never truncates
        ASSERT_TRUE(log.Open(path));
        // An ms of 0 is a value and is written as "0", unlike an absent one.
        EXPECT_EQ(log.Append(Utc("2024-05-02T00:00:00Z"), u"ものの", FsrsGrade::Easy, 0),
                  ReviewLogAppend::Written);
    }
    EXPECT_EQ(ReadBytes(path),
              "time\tword\tgrade\tms\n"
              "2024-05-01T09:15:02Z\tやら,やら\t3\t2350\n"
              "2024-05-01T09:15:09Z\t𠮷につけ\t1\t\n"
              "2024-05-02T00:00:00Z\tものの\t4\t0\n");

    // An empty file (made by hand, or a crash before the first line) gets the header too.
    const fs::path empty = Write("empty.reviews.tsv", "");
    ReviewLogAppender log;
    ASSERT_TRUE(log.Open(empty));
    EXPECT_EQ(log.Append(Utc("2024-05-01T09:15:02Z"), u"a", FsrsGrade::Hard, std::nullopt),
              ReviewLogAppend::Written);
    // Read while the appender is still open, so Append must have handed its bytes to the file by
    // the time it returns.
    EXPECT_EQ(ReadBytes(empty), "time\tword\tgrade\tms\n2024-05-01T09:15:02Z\ta\t2\t\n");
}

TEST_F(ReviewLogFiles, AppenderRefusesWordsALineCannotHoldAndReportsFailure)
{
    const fs::path path = m_dir / "JLPTGrammar.reviews.tsv";
    ReviewLogAppender log;
    // Not open yet.
    EXPECT_EQ(log.Append(Utc("2024-05-01T09:15:02Z"), u"a", FsrsGrade::Good, 1), ReviewLogAppend::Failed);
    ASSERT_TRUE(log.Open(path));
    // TAB, LF and CR would break the line apart, and a lone half of a surrogate pair has no UTF-8
    // form. The "z" after \xDC00 is no hex digit; a letter from a to f would be taken into the
    // escape.
    for (const std::u16string& word :
         {std::u16string(u"a\tb"), std::u16string(u"a\nb"), std::u16string(u"a\r"),
          std::u16string(u"a\xD800"), std::u16string(u"\xDC00z")}) {
        EXPECT_EQ(log.Append(Utc("2024-05-01T09:15:02Z"), word, FsrsGrade::Good, 1),
                  ReviewLogAppend::WordRefused);
    }
    // Refused words leave nothing behind, not even a header. The check holds whether or not Open
    // creates the file.
    EXPECT_FALSE(fs::exists(path) && fs::file_size(path) > 0);

    ReviewLogAppender folder;
    fs::create_directories(m_dir / "folder.reviews.tsv");
    EXPECT_FALSE(folder.Open(m_dir / "folder.reviews.tsv"));
    EXPECT_FALSE(folder.Sync());
}

TEST_F(ReviewLogFiles, ACrashLosesAtMostTheAnswerBeingWritten)
{
    // A log whose last line was cut short: the reader skips the fragment; the
    // next append ends it first, so it stays a line of its own, still skipped.
    for (const std::string fragment :
         {"2024-05-01T09:1", "2024-05-01T09:15:09Z\tものの\t3", "2024-05-01T09:15:09Z\t", "\xE3\x82", "\r"}) {
        const fs::path path =
            Write("JLPTGrammar.reviews.tsv",
                  "time\tword\tgrade\tms\n2024-05-01T09:15:02Z\tにつけ\t3\t2350\n" + fragment);
        Seen before = ReadFile(path);
        EXPECT_EQ(before.vecAnswers.size(), 1u);
        // A CR alone is a line end: the line before it is whole.
        EXPECT_EQ(before.vecSkipped,
                  fragment == "\r" ? std::vector<std::size_t>{} : std::vector<std::size_t>{3});

        ReviewLogAppender log;
        ASSERT_TRUE(log.Open(path));
        ASSERT_EQ(log.Append(Utc("2024-05-01T09:16:00Z"), u"ばかりに", FsrsGrade::Again, 800),
                  ReviewLogAppend::Written);
        log.Close();

        const Seen after = ReadFile(path);
        EXPECT_EQ(after.vecAnswers,
                  (std::vector<std::string>{"2:2024-05-01T09:15:02Z|につけ|3|2350",
                                            "4:2024-05-01T09:16:00Z|ばかりに|1|800"}))
            << fragment;
        // "\r" alone ends as a blank line, passed over without a word.
        EXPECT_EQ(after.vecSkipped,
                  fragment == "\r" ? std::vector<std::size_t>{} : std::vector<std::size_t>{3})
            << fragment;
    }
}

// Appenders that start at once on a new log, or on one whose last line was
// cut short, write one header and end the fragment once: no second header, no
// blank line.
TEST_F(ReviewLogFiles, AppendersStartingAtOnceWriteOneHeaderAndNoBlankLine)
{
    constexpr int kWriters = 6;
    // The first two entries both start with an empty text; their names decide whether an empty
    // file is made or none.
    const std::pair<const char*, std::string> starts[] = {
        {"new log", ""}, {"empty log", ""}, {"cut short", "time\tword\tgrade\tms\n2024-05-01T09:1"}};
    for (const auto& [what, start] : starts) {
        // What goes wrong between writers depends on timing, so each start is tried 40 times with
        // a fresh file.
        for (int trial = 0; trial < 40; ++trial) {
            const fs::path path = m_dir / "JLPTGrammar.reviews.tsv";
            fs::remove(path);
            if (std::string_view(what) != "new log")
                Write("JLPTGrammar.reviews.tsv", start);
            // Holds the writers back until all six have tried to open the log, so none can append
            // before. Each has then opened it without a complete header or with the fragment
            // unended, and what Open saw can't settle who writes the header.
            std::atomic<int> nReady = 0;
            std::vector<std::thread> writers;
            for (int i = 0; i < kWriters; ++i) {
                // i is copied because the loop changes it while the threads run; the rest is taken
                // by reference and outlives them through the joins below.
                writers.emplace_back([&, i] {
                    ReviewLogAppender log;
                    const bool bOpen = log.Open(path);
                    // Counted even when Open failed, or the other writers would wait forever.
                    ++nReady;
                    while (nReady < kWriters)
                        std::this_thread::yield();
                    if (bOpen)
                        log.Append(Utc("2024-05-01T09:15:02Z"), std::u16string(1, u'a' + i), FsrsGrade::Good,
                                   i);
                });
            }
            for (std::thread& writer : writers)
                writer.join();
            const std::string bytes = ReadBytes(path);
            std::size_t nHeaders = 0;
            // Searching on from at + 1 finds any further header, wherever it stands.
            for (std::size_t at = bytes.find(kReviewLogHeader); at != std::string::npos;
                 at = bytes.find(kReviewLogHeader, at + 1))
                ++nHeaders;
            ASSERT_EQ(nHeaders, 1u) << what << ", trial " << trial << ":\n" << bytes;
            // Two LFs in a row would mean that two writers both ended the fragment.
            ASSERT_EQ(bytes.find("\n\n"), std::string::npos) << what << ", trial " << trial << ":\n" << bytes;
            // The appends' own results are not checked in the threads, so this count is what shows
            // that all six answers arrived.
            EXPECT_EQ(ReadFile(path).vecAnswers.size(), static_cast<std::size_t>(kWriters)) << what;
        }
    }
}

TEST_F(ReviewLogFiles, TwoAppendersAtOnceLoseNothing)
{
    // Each writer has its own open file, as two programs do.
    const fs::path path = m_dir / "JLPTGrammar.reviews.tsv";
    constexpr int kLines = 4000;
    // Stops at the first failed append and leaves false in *pOk. Each thread gets its own bool,
    // read only after the join, so no lock is needed. The digits are plain ASCII, so they can be
    // widened one by one to 16 bits.
    const auto writer = [&](std::u16string prefix, bool* pOk) {
        ReviewLogAppender log;
        *pOk = log.Open(path);
        for (int i = 0; i < kLines && *pOk; ++i) {
            const std::string n = std::to_string(i);
            *pOk =
                log.Append(Utc("2024-05-01T09:15:02Z") + std::chrono::seconds(i),
                           prefix + std::u16string(n.begin(), n.end()), static_cast<FsrsGrade>(1 + i % 4), i)
                == ReviewLogAppend::Written;
        }
    };
    bool bOkA = false, bOkB = false;
    std::thread a(writer, u"甲", &bOkA);
    std::thread b(writer, u"乙", &bOkB);
    a.join();
    b.join();
    EXPECT_TRUE(bOkA);
    EXPECT_TRUE(bOkB);

    const Seen seen = ReadFile(path);
    EXPECT_TRUE(seen.vecSkipped.empty());
    EXPECT_EQ(seen.vecAnswers.size(), 2u * kLines);
    std::set<std::string> words;
    // Cuts the word out of "line:time|word|grade|ms". From the first bar to the last lie the word
    // plus 3: the first bar itself, the bar before the grade and its single digit. For "甲0", 4
    // bytes long, the bars are 7 apart and 7 - 3 = 4.
    for (const std::string& answer : seen.vecAnswers)
        words.insert(answer.substr(answer.find('|') + 1, answer.rfind('|') - answer.find('|') - 3));
    // The count of answers could also be reached with one line doubled and another lost; distinct
    // words rule that out.
    EXPECT_EQ(words.size(), 2u * kLines);
    EXPECT_TRUE(words.count("甲0") && words.count("乙3999"));
}

} // namespace

TEST_F(ReviewLogFiles, AReadGoesOnWhereAnEarlierEndedAndPassesOverALineTooLongUnread)
{
    const std::string first = "time\tword\tgrade\tms\n2024-05-01T09:15:02Z\tにつけ\t3\t2350\n";
    // The word alone is longer than the limit, so the line is too long although its fields are
    // otherwise well formed.
    const std::string longLine =
        "2024-05-01T09:15:03Z\t" + std::string(kReviewLogLineLimit + 10, 'x') + "\t3\t\n";
    const fs::path path =
        Write("JLPTGrammar.reviews.tsv", first + longLine + "2024-05-01T09:15:04Z\tものの\t1\t\n");
    Seen seen = ReadFile(path);
    EXPECT_EQ(seen.vecAnswers,
              (std::vector<std::string>{"2:2024-05-01T09:15:02Z|につけ|3|2350",
                                        "4:2024-05-01T09:15:04Z|ものの|1|-"}));
    EXPECT_EQ(seen.vecSkipped, std::vector<std::size_t>{3});
    EXPECT_EQ(seen.read.nLines, 4u);
    // All four lines are ended, so the position reached is the end of the file, the too long line
    // included.
    EXPECT_EQ(seen.read.nBytes, fs::file_size(path));

    // From the end of the second line: the rest, numbered as in the file;
    // a cut-short last line is not read past.
    std::ofstream(path, std::ios::binary | std::ios::app) << "2024-05-01T09:15:05Z\tばかりに";
    Seen rest;
    // The resume point is a byte offset at the start of a line and the number of lines before it.
    // With 2 lines behind it, the first line read here is number 3.
    rest.read = ReadReviewLog(path, Collect(rest), Skipped(rest), ReviewLogResume{first.size(), 2});
    EXPECT_EQ(rest.vecAnswers, std::vector<std::string>{"4:2024-05-01T09:15:04Z|ものの|1|-"});
    EXPECT_EQ(rest.vecSkipped, (std::vector<std::size_t>{3, 5}));
    EXPECT_EQ(rest.read.nLines, 4u);
    EXPECT_EQ(rest.read.nBytes, seen.read.nBytes);
    // A log shorter than where the read goes on from is not that log.
    EXPECT_EQ(ReadReviewLog(path, {}, {}, ReviewLogResume{fs::file_size(path) + 1, 9}).status,
              ReviewLogStatus::Unreadable);
}
