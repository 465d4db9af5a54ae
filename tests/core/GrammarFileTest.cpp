/*
 * Pins down the grammar file format from three sides: parsing bytes into a store, writing a store
 * back, and reading a file on disk line by line. Text is built as UTF-16 and turned into bytes,
 * then parsed directly or written to a temporary folder and read back. A parsed store ends in a
 * trailer, an extra copy of the last record, so expected stores list that record twice. Several
 * disk tests compare the whole-file load with the line reader, since both have to agree on
 * records, trailer and file kind.
 */
#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The file's bytes for a text of UTF-16 units (no mark added).
std::string Bytes(std::u16string_view text)
{
    std::string bytes;
    for (char16_t c : text) {
        // Low byte first, so the bytes are UTF-16 little-endian on any machine: the mark U+FEFF
        // comes out as FF FE.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The parser drops the first unit of the text whether it is a mark or not, so a test that cares
// about the first field has to start with the mark.
std::string WithMark(std::u16string_view text)
{
    return Bytes(std::u16string(1, u'\xFEFF') + std::u16string(text));
}

GrammarRecord R(int nNum, std::u16string word, std::u16string example, int nLevel, int nIncorrect)
{
    return GrammarRecord{nNum, std::move(word), std::move(example), nLevel, nIncorrect};
}

TEST(GrammarFile, ReadsCompleteLinesAndAppendsTheTrailer)
{
    const GrammarStore store = ParseGrammarBytes(WithMark(
        u"1;につけ;雨につけ風につけ;1;0\r\n2;ものの;買ったものの;2;12\r\n2;ものの;買ったものの;2;12\n"));
    // The third line of the input ends in a bare \n and is not read as an entry; the third record
    // expected here is the trailer, copied from line two.
    const GrammarStore expected{R(1, u"につけ", u"雨につけ風につけ", 1, 0),
                                R(2, u"ものの", u"買ったものの", 2, 12),
                                R(2, u"ものの", u"買ったものの", 2, 12)};
    EXPECT_EQ(store, expected);
}

// The bytes, a piece per read as a file gives them; read number nFailAt
// (from 0) fails, as a disk error would.
GrammarByteSource PieceSource(const std::string& bytes, int nFailAt)
{
    // The closure keeps its own read count and position, which is why it is mutable, but it refers
    // to the bytes, so the string must outlive it. Each PieceSource call starts again at byte 0.
    return [&bytes, nFailAt, nRead = 0, at = std::size_t{0}](char* data, std::size_t size,
                                                             std::size_t& got) mutable {
        // The count starts at 0 and grows, so -1 matches no read and gives a source that does not
        // fail.
        if (nRead++ == nFailAt)
            return false;
        // Once the bytes are used up this gives 0 together with a true result: the end of the
        // data, as opposed to a failure.
        got = std::min(size, bytes.size() - at);
        std::memcpy(data, bytes.data() + at, got);
        at += got;
        return true;
    };
}

TEST(GrammarFile, AReadThatFailsIsReportedAndLeavesTheStore)
{
    std::u16string lines;
    // Nineteen units a line make 38 bytes, so 20000 lines and the mark come to 760002 bytes,
    // enough for the line reader to need a second read.
    for (int i = 0; i < 20000; ++i)
        lines += u"1;言葉;例文をここに書く;2;1\r\n";
    const std::string bytes = WithMark(lines);
    const GrammarStore before{R(9, u"元", u"元の例", 1, 3)};

    GrammarStore store = before;
    // The very first read fails here. The store must come back as it was, without a partial parse,
    // so that a caller can go on with what it had.
    EXPECT_FALSE(ParseGrammarFrom(bytes.size(), PieceSource(bytes, 0), store));
    EXPECT_EQ(store, before);
    ASSERT_TRUE(ParseGrammarFrom(bytes.size(), PieceSource(bytes, -1), store));
    EXPECT_EQ(store, ParseGrammarBytes(bytes));

    // The line reader reads in pieces: a failure after the first is reported
    // too, and the lines seen are those before it.
    std::size_t nSeen = 0;
    const auto count = [&nSeen](std::size_t, const GrammarRecord&, const GrammarLineInfo&) { ++nSeen; };
    // Read 0 succeeds and read 1 fails, so the observer has already been called for some lines
    // when false comes back. A caller must not take the records seen until then for the whole
    // file.
    EXPECT_FALSE(ParseGrammarLinesFrom(PieceSource(bytes, 1), count));
    EXPECT_GT(nSeen, 0u);
    EXPECT_LT(nSeen, 20000u);
    nSeen = 0;
    EXPECT_TRUE(ParseGrammarLinesFrom(PieceSource(bytes, -1), count));
    EXPECT_EQ(nSeen, 20000u);
}

TEST(GrammarFile, LineCases)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        GrammarStore expected;
    };
    // An empty or mark-only file still gives one record, a trailer whose numbers are 0 and whose
    // texts are empty.
    const GrammarRecord empty{};
    // The number and level carry over from line to line, but nIncorrect starts again at 0: after
    // 5;a;b;2;9 the line x;c;d;y;z gives 5, 2 and 0. Number parsing stops at the first character
    // that does not fit, so 42x is 42. Without a mark the first unit is lost from the text,
    // turning 12 into 2, yet a CR there still counts towards a line end. Each expected list closes
    // with the trailer, a repeat of the last complete line.
    const Case cases[] = {
        {"empty file", "", {empty}},
        {"mark only", WithMark(u""), {empty}},
        {"last line without a line end is not read",
         WithMark(u"1;a;b;1;0\r\n2;c;d;2;0"),
         {R(1, u"a", u"b", 1, 0), R(1, u"a", u"b", 1, 0)}},
        {"a last entry ending in CR LF is an entry",
         WithMark(u"1;a;b;1;0\r\n2;c;d;2;3\r\n"),
         {R(1, u"a", u"b", 1, 0), R(2, u"c", u"d", 2, 3), R(2, u"c", u"d", 2, 3)}},
        {"no mark loses the first unit",
         Bytes(u"12;a;b;1;0\r\n"),
         {R(2, u"a", u"b", 1, 0), R(2, u"a", u"b", 1, 0)}},
        {"odd length drops the last byte",
         WithMark(u"1;a;b;1;0\r\n") + "\x41",
         {R(1, u"a", u"b", 1, 0), R(1, u"a", u"b", 1, 0)}},
        {"empty fields stay empty", WithMark(u"1;;;1;0\r\n"), {R(1, u"", u"", 1, 0), R(1, u"", u"", 1, 0)}},
        {"a lone CR or LF does not end a line",
         WithMark(u"1;a\rb;c\nd;1;0\r\n"),
         {R(1, u"a\rb", u"c\nd", 1, 0), R(1, u"a\rb", u"c\nd", 1, 0)}},
        {"numbers skip blanks and take a sign",
         WithMark(u" +7;a;b;\t-1;  42x\r\n"),
         {R(7, u"a", u"b", -1, 42), R(7, u"a", u"b", -1, 42)}},
        {"a field that is no number keeps the value of the line before",
         WithMark(u"5;a;b;2;9\r\nx;c;d;y;z\r\n"),
         {R(5, u"a", u"b", 2, 9), R(5, u"c", u"d", 2, 0), R(5, u"c", u"d", 2, 0)}},
        {"the first line starts from zero",
         WithMark(u"x;a;b;y;z\r\n"),
         {R(0, u"a", u"b", 0, 0), R(0, u"a", u"b", 0, 0)}},
        {"further fields are ignored",
         WithMark(u"1;a;b;1;3;more;fields\r\n"),
         {R(1, u"a", u"b", 1, 3), R(1, u"a", u"b", 1, 3)}},
        {"a line without any semicolon",
         WithMark(u"3;a;b;1;4\r\nabc\r\n"),
         {R(3, u"a", u"b", 1, 4), R(3, u"", u"", 1, 0), R(3, u"", u"", 1, 0)}},
        {"values beyond 32 bits saturate",
         WithMark(u"99999999999999999999;a;b;-99999999999999999999;2147483648\r\n"),
         {R(INT_MAX, u"a", u"b", INT_MIN, INT_MAX), R(INT_MAX, u"a", u"b", INT_MIN, INT_MAX)}},
        {"a file starting with CR LF reads an empty first line",
         Bytes(u"\r\n1;a;b;1;0\r\n"),
         {R(0, u"", u"", 0, 0), R(1, u"a", u"b", 1, 0), R(1, u"a", u"b", 1, 0)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGrammarBytes(c.bytes), c.expected) << c.what;
}

TEST(GrammarFile, TellsObserversHowTheNumberFieldsStand)
{
    struct Case
    {
        std::u16string line;
        // Counting stops at four: the line that ends in ;more holds five semicolons but reports 4.
        int nSemicolons;
        // text, present, number: for the first, fourth and fifth field
        GrammarNumberField num, level, incorrect;
    };
    const Case cases[] = {
        {u"1;a;b;2;3", 4, {u"1", true, true}, {u"2", true, true}, {u"3", true, true}},
        {u" 7 ;a;b;2x;\t3 ;more", 4, {u" 7 ", true, true}, {u"2x", true, false}, {u"\t3 ", true, true}},
        {u";a;b;;", 4, {u"", true, false}, {u"", true, false}, {u"", true, false}},
        {u"5;a;b;2", 3, {u"5", true, true}, {u"2", true, true}, {}},
        {u"x;a", 1, {u"x", true, false}, {}, {}},
        {u"12", 0, {u"12", true, true}, {}, {}},
        {u"", 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "line of " << c.line.size() << " units, " << c.nSemicolons << " \";\"");
        int nSeen = 0;
        ParseGrammarBytes(
            WithMark(c.line + u"\r\n"), [&](std::size_t, const GrammarRecord&, const GrammarLineInfo& info) {
                ++nSeen;
                // The LF is cut off but the CR is not, so an observer that shows or compares the
                // line has to allow for it.
                EXPECT_EQ(info.line, c.line + u"\r");
                EXPECT_EQ(info.nSemicolons, c.nSemicolons);
                const std::pair<const GrammarNumberField&, const GrammarNumberField&> fields[] = {
                    {info.num, c.num}, {info.level, c.level}, {info.incorrect, c.incorrect}};
                for (const auto& [seen, expected] : fields) {
                    EXPECT_EQ(seen.bPresent, expected.bPresent);
                    EXPECT_EQ(seen.text, expected.text);
                    EXPECT_EQ(seen.bNumber, expected.bNumber);
                }
            });
        // One call for one line: the trailer is not handed to the observer. This also fails if the
        // lambda, and with it the checks inside, did not run.
        EXPECT_EQ(nSeen, 1);
    }
}

TEST(GrammarFile, WritesTheProgramsOwnFormat)
{
    const GrammarStore store{R(1, u"a", u"x", 1, 0), R(2, u"b", u"y", 2, 12), R(2, u"b", u"y", 2, 12)};
    // The last record is written as the trailer with \n alone, which the parser does not take for
    // a line end; with \r\n it would come back as a further entry.
    EXPECT_EQ(SerializeGrammar(store), WithMark(u"1;a;x;1;0\r\n2;b;y;2;12\r\n2;b;y;2;12\n"));
    EXPECT_EQ(SerializeGrammar({}), WithMark(u""));
}

TEST(GrammarFile, SaveAndLoadCyclesKeepTheStore)
{
    // Values that could suffer on the way: a comma in the word, an empty word, a character that
    // takes two UTF-16 units, a backslash and the largest 32-bit count.
    GrammarStore store{R(1, u"につけ,につけ", u"雨につけ風につけ", 1, 0), R(2, u"", u"😀 \\", 2, 12),
                       R(3, u"ものの", u"高かったものの", 2, 2147483647)};
    store.push_back(store.back());
    store.back().nIncorrect = 99; // the file's trailer line is never read back
    GrammarStore expected = store;
    // The parser makes the trailer anew from the last line read, so 99 gives way to the count of
    // the third entry, 2147483647.
    expected.back() = expected[2];
    GrammarStore current = store;
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Each cycle feeds on the result of the one before, so a trailer read as an entry would
        // make the store grow by one per pass.
        current = ParseGrammarBytes(SerializeGrammar(current));
        EXPECT_EQ(current, expected) << "cycle " << cycle;
    }
}

// Gives each test an empty folder of its own, named after the run's random seed and the test. The
// folder is cleared before use as well as after, because a run that ended early can leave one
// behind.
class GrammarFileOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("zk-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(GrammarFileOnDisk, LoadReportsWhyTheFileDidNotOpen)
{
    GrammarStore store{R(7, u"keep", u"me", 1, 0)};
    const GrammarStore before = store;
    EXPECT_EQ(LoadGrammarFile(m_dir / "JLPTGrammar.dat", store), FileError::NotFound);
    // An empty file takes a folder's place in the next path, which yields BadPath instead of
    // NotFound. The temporary stream closes at the end of the statement.
    std::ofstream(m_dir / "file");
    EXPECT_EQ(LoadGrammarFile(m_dir / "file" / "JLPTGrammar.dat", store), FileError::BadPath);
    EXPECT_EQ(LoadGrammarFile(m_dir, store), FileError::NotAFile);
    // None of the three failures may touch the store.
    EXPECT_EQ(store, before);
}

TEST_F(GrammarFileOnDisk, StoreHoldsNoMoreRoomThanTheLinesRead)
{
    // Bare line feeds end no line: a megabyte of them is one line's text.
    const fs::path path = m_dir / "JLPTGrammar.dat";
    // The run is 1 << 19 units, or 1 MiB; room reserved by file size or by the number of LFs would
    // be far above the four records needed.
    std::ofstream(path, std::ios::binary)
        << WithMark(u"1;a;b;1;0\r\n" + std::u16string(1 << 19, u'\n') + u"\r\n2;c;d;2;0\r\n");
    GrammarStore store;
    ASSERT_EQ(LoadGrammarFile(path, store), FileError::None);
    // Three lines end in CR LF, the one of bare LFs among them, and the trailer makes four.
    EXPECT_EQ(store.size(), 4u);
    // Capacity is at least the size, so this allows exactly four.
    EXPECT_LE(store.capacity(), 4u);
}

#ifndef _WIN32
// Runs `body` in a child that a timer ends, so a call that blocks fails the
// test instead of hanging it. The child's exit status is `body`'s result.
int InChildWithin(unsigned seconds, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    // If body blocks, the timer's signal ends the child by its default action. _exit skips the
    // exit handlers and the buffered output copied from the parent, which would otherwise run or
    // be written twice.
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status holds 8 bits, so body has to return 0 to 255. A child ended by a signal gives
    // at least 129, for example 142 where SIGALRM is 14, which tells a timeout from a small error
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(GrammarFileOnDisk, RefusesWhatIsNotARegularFileWithoutWaiting)
{
    const fs::path fifo = m_dir / "JLPTGrammar.dat";
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
    // would hang until the timer ends the child.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path paths[] = {fifo, "/dev/null"};
    for (const fs::path& path : paths) {
        const int loaded = InChildWithin(5, [&] {
            GrammarStore store;
            return static_cast<int>(LoadGrammarFile(path, store));
        });
        EXPECT_EQ(loaded, static_cast<int>(FileError::NotAFile)) << path;
        // The line reader has to refuse the same paths; the observer is empty because no line is
        // expected.
        const int read = InChildWithin(5, [&] { return static_cast<int>(ReadGrammarFileLines(path, {})); });
        EXPECT_EQ(read, static_cast<int>(FileError::NotAFile)) << path;
    }
}
#endif

// The journal's checksum of contents of every length, the empty view (no
// data at all) included: the sanitizer build ends on a null pointer given to
// memcpy.
TEST(SaveJournalChecksum, TellsContentsOfEveryLengthApart)
{
    const std::string bytes = "0123456789abcdefg";
    std::set<std::uint64_t> seen;
    // Seventeen bytes give eighteen prefixes, lengths 0 to 17; a collision would leave the set
    // smaller than that.
    for (std::size_t n = 0; n <= bytes.size(); ++n)
        seen.insert(ContentChecksum(std::string_view(bytes).substr(0, n)));
    EXPECT_EQ(seen.size(), bytes.size() + 1);
    // One view has a null pointer, the other points to an empty literal; the pointer must not
    // matter, so the sums match.
    EXPECT_EQ(ContentChecksum(std::string_view()), ContentChecksum(std::string_view("", 0)));
}

TEST(GrammarFileText, MessagesNameThePath)
{
    const std::pair<FileError, std::u16string> cases[] = {
        {FileError::NotFound, u"JLPTGrammar.dat was not found."},
        {FileError::BadPath, u"JLPTGrammar.dat contains an incorrect path."},
        {FileError::AccessDenied, u"Access to JLPTGrammar.dat was denied."},
        {FileError::SharingViolation, u"Encountered a sharing violation while accessing JLPTGrammar.dat."},
        {FileError::Generic, u"An unknown error occurred while accessing JLPTGrammar.dat."},
        {FileError::NotAFile, u"JLPTGrammar.dat is not a regular file."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(FileErrorText(error, u"JLPTGrammar.dat"), text);
}

TEST_F(GrammarFileOnDisk, SaveThenLoadGivesTheSameStore)
{
    GrammarStore store{R(1, u"につけ", u"雨につけ", 1, 3)};
    // The load adds a trailer, so the store needs one too before the two can be compared.
    store.push_back(store.back());
    const fs::path path = m_dir / "JLPTGrammar.dat";
    ASSERT_TRUE(SaveGrammarFile(path, store));
    GrammarStore loaded;
    ASSERT_EQ(LoadGrammarFile(path, loaded), FileError::None);
    EXPECT_EQ(loaded, store);
    // One directory entry: the save leaves no temporary or journal file beside the grammar file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

} // namespace

namespace {

// What a line-by-line read saw: every record and the trailer.
GrammarStore ReadByLines(const fs::path& path)
{
    GrammarStore seen;
    GrammarRecord trailer;
    EXPECT_EQ(ReadGrammarFileLines(
                  path,
                  [&](std::size_t, const GrammarRecord& r, const GrammarLineInfo&) { seen.push_back(r); },
                  &trailer),
              FileError::None);
    // The line reader hands the trailer out apart from the lines. Appended here, it completes the
    // shape the load builds, down to a single empty record for an empty file.
    seen.push_back(trailer);
    return seen;
}

TEST_F(GrammarFileOnDisk, LineByLineReadingSeesWhatTheLoadBuilds)
{
    std::u16string big;
    // The % becomes the last digit of i, 1 to 9 and then 0, so a line lost or repeated where two
    // pieces meet shifts the numbers and shows.
    for (int i = 1; i <= 30000; ++i)
        big += std::u16string(u"%;言葉;例文をここに書く;2;1\r\n")
                   .replace(0, 1, std::u16string(1, u'0' + i % 10));
    // 700000 units make this line about 1.4 MB, so its text has to be put together from more than
    // one piece.
    const std::u16string longLine = u"7;長;" + std::u16string(700000, u'あ') + u";1;5\r\n";
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // An odd byte in front puts the units one byte off: the bytes of CR LF no longer form a line
    // end, and both readers must agree on that as well.
    const Case cases[] = {
        {"empty", ""},
        {"odd length", WithMark(u"1;a;b;1;0\r\n") + "\x41"},
        {"no line end", WithMark(u"1;a;b;1;0\r\n2;c;d;2;0")},
        {"lines across pieces", WithMark(big)},
        {"odd start across pieces", "\x41" + WithMark(big) + "\x41"},
        {"a line longer than a piece", WithMark(u"1;a;b;1;0\r\n" + longLine + u"8;c;d;2;0\r\n")},
    };
    const fs::path path = m_dir / "JLPTGrammar.dat";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        GrammarStore loaded;
        ASSERT_EQ(LoadGrammarFile(path, loaded), FileError::None);
        EXPECT_EQ(ReadByLines(path), loaded) << c.what;
    }
    GrammarRecord trailer;
    EXPECT_EQ(ReadGrammarFileLines(m_dir / "missing.dat", {}, &trailer), FileError::NotFound);
}

} // namespace

namespace {

// The load, the line-by-line read and the check on bytes agree on what a file
// holds; only a file without entries is looked at more closely.
TEST_F(GrammarFileOnDisk, TellsAFileThatIsNotUtf16OrHoldsNoEntry)
{
    const std::string utf8Line = "1;につけ;雨につけ風につけ;1;0\r\n";
    struct Case
    {
        const char* what;
        std::string bytes;
        GrammarFileKind kind;
    };
    // UTF-8 is told by a line with four semicolons, so 1;a;b;1 falls to NoEntries. The strings
    // with a NUL carry their length, as the constructor would otherwise stop there. In the
    // big-endian one \0001 is a NUL and then the digit 1, because an octal escape ends after three
    // digits. The UTF-8 mark stands in its own literal so that the 1 after it does not join the
    // hex escape.
    const Case cases[] = {
        {"as the program writes it", SerializeGrammar({R(1, u"a", u"b", 1, 0), R(1, u"a", u"b", 1, 0)}),
         GrammarFileKind::Utf16},
        {"UTF-16 without the mark", Bytes(u"x1;a;b;1;0\r\n"), GrammarFileKind::Utf16},
        {"UTF-8 from an editor", utf8Line + utf8Line, GrammarFileKind::Utf8Text},
        {"UTF-8 with a mark and LF line ends",
         "\xEF\xBB\xBF"
         "1;a;b;1;0\n",
         GrammarFileKind::Utf8Text},
        {"UTF-8 without a line of four \";\"", "1;a;b;1\n2;c;d;2\n", GrammarFileKind::NoEntries},
        {"Latin-1 text", "1;caf\xE9;b;1;0\r\n", GrammarFileKind::NoEntries},
        {"UTF-8 with a NUL byte", std::string("1;a;b;1;0\0\r\n", 12), GrammarFileKind::NoEntries},
        {"empty", "", GrammarFileKind::NoEntries},
        {"the mark alone", WithMark(u""), GrammarFileKind::NoEntries},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0001\0;\0a\0;\0b\0;\0001\0;\0000\0\r\0\n", 24),
         GrammarFileKind::NoEntries},
    };
    const fs::path path = m_dir / "JLPTGrammar.dat";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        GrammarStore store;
        // Preset to Utf16, so the rows that expect another kind show that the load really sets it.
        GrammarFileKind loaded = GrammarFileKind::Utf16;
        ASSERT_EQ(LoadGrammarFile(path, store, {}, &loaded), FileError::None) << c.what;
        EXPECT_EQ(loaded, c.kind) << c.what;
        GrammarReadReport report;
        ASSERT_EQ(ReadGrammarFileLines(path, {}, nullptr, &report), FileError::None) << c.what;
        EXPECT_EQ(report.kind, c.kind) << c.what;
        EXPECT_EQ(GrammarFileKindOf(c.bytes, EntryCount(store)), c.kind) << c.what;
    }
    EXPECT_EQ(GrammarFileKindText(GrammarFileKind::Utf8Text, u"/home/a/JLPTGrammar.dat"),
              u"/home/a/JLPTGrammar.dat is UTF-8 text; Zettelkram reads UTF-16 grammar files");
    EXPECT_EQ(GrammarFileKindText(GrammarFileKind::NoEntries, u"x.dat"), u"x.dat holds no grammar entries");
    EXPECT_EQ(GrammarFileKindText(GrammarFileKind::Utf16, u"x.dat"), u"");
}

// What follows the last line read: the trailer's line, which ends in "\n"
// alone, or nothing; anything else is text the program never reads.
TEST_F(GrammarFileOnDisk, TheLineByLineReadReportsTextItCannotRead)
{
    const std::string saved = SerializeGrammar({R(1, u"a", u"b", 1, 0), R(1, u"a", u"b", 1, 0)});
    struct Case
    {
        const char* what;
        std::string bytes;
        bool bUnreadText;
        bool bOddByte;
    };
    // saved has an even length, so eleven added bytes leave half a unit over and twelve do not.
    // Half a unit alone is reported as bOddByte and not as unread text. With no line read at all
    // bUnreadText stays false; such a file is told by its kind instead.
    const Case cases[] = {
        {"as the program writes it", saved, false, false},
        {"the last line ending in CR LF", WithMark(u"1;a;b;1;0\r\n"), false, false},
        {"a UTF-8 line added", saved + "2;c;d;2;0\r\n", true, true},
        {"a UTF-8 line of even length added", saved + "2;c;d;2;10\r\n", true, false},
        {"a last line without a line end", WithMark(u"1;a;b;1;0\r\n2;c;d;2;0"), true, false},
        {"an odd last byte", saved + "\x41", false, true},
        {"no line read at all", "1;a;b;1;0\r\n", false, true},
    };
    const fs::path path = m_dir / "JLPTGrammar.dat";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        GrammarReadReport report;
        ASSERT_EQ(ReadGrammarFileLines(path, {}, nullptr, &report), FileError::None) << c.what;
        EXPECT_EQ(report.bUnreadText, c.bUnreadText) << c.what;
        EXPECT_EQ(report.bOddByte, c.bOddByte) << c.what;
    }
}

} // namespace
