#pragma once

#include "Fsrs.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The review log: every answer the game judges, one line each, appended to a
// UTF-8 text file beside the grammar file. Only ever appended, never
// rewritten, so that a crash or a second program appending at the same time
// costs at most the line being written; the schedule is replayed from it.

// "JLPTGrammar.dat" -> "JLPTGrammar.reviews.tsv": each grammar file in use
// has its own log.
std::filesystem::path ReviewLogPath(const std::filesystem::path& grammarFile);

// The log's first line; also skipped where it stands further down (two logs
// put together).
inline constexpr std::string_view kReviewLogHeader = "time\tword\tgrade\tms";

// One line of the log: an answer, or the taking back of an earlier miss.
//
// Four fields as every version writes them, TAB-separated: the time in UTC,
// the word, the grade (1-4) and the milliseconds to the answer (empty when
// not known). Then optional fields:
//   5  the example sentence asked: a key of its text (ReviewSentenceKey,
//      8 hex digits); empty or missing for the grammar file's own sentence
//   6  a time in UTC: the line takes back the word's miss at that time,
//      which counts as right from then on; the line is no answer itself
//      (its grade is the one the miss becomes, 3)
// Fields after the sixth are for later versions and passed over. A line of
// the grammar file's own sentence is written with the four fields alone,
// which versions before these fields read.
struct ReviewLogLine
{
    std::chrono::sys_seconds time{};
    std::string_view word; // UTF-8, as the grammar file writes it; valid while the line is
    FsrsGrade grade = FsrsGrade::Again;
    std::optional<std::int64_t> nMs; // from the question to the answer, when known
    std::string_view sentence; // the sentence's key; empty for the grammar file's own
    std::optional<std::chrono::sys_seconds> takesBack; // the time of the miss this line takes back
};

// One line (its line end gone, a final "\r" included or not) as above.
// nullopt for anything else, with the reason in *pReason.
struct UtcDateSeen;

// A reader of many lines hands the same pSeen to each (ParseUtcTime), and
// may parse each into the same answer (false when the line is none).
std::optional<ReviewLogLine> ParseReviewLogLine(std::string_view line, std::string_view* pReason = nullptr,
                                                UtcDateSeen* pSeen = nullptr);
bool ParseReviewLogLine(std::string_view line, ReviewLogLine& answer, std::string_view* pReason,
                        UtcDateSeen* pSeen);

// The key of an example sentence for the log: 8 lower-case hex digits of a
// hash (32-bit FNV-1a) of its UTF-8 text, the same wherever the sentence
// stands among the entry's sentences.
std::string ReviewSentenceKey(std::u16string_view sentence);

// The word's UTF-8 text for the log; nullopt for a word a line cannot hold (a
// TAB, a line end, or a unit that is not part of a valid surrogate pair), as
// it would not read back as the same word.
std::optional<std::string> ReviewLogWord(std::u16string_view word);

// The line for one answer, line end included; nullopt when the word cannot
// be logged. An empty sentence key (the grammar file's own sentence) writes
// the four fields alone.
std::optional<std::string> FormatReviewLogLine(std::chrono::sys_seconds time, std::u16string_view word,
                                               FsrsGrade grade, std::optional<std::int64_t> nMs,
                                               std::string_view sentence = {});

// The line, given at `time`, that takes back the word's miss at `miss`.
std::optional<std::string> FormatReviewLogTakeBack(std::chrono::sys_seconds time, std::u16string_view word,
                                                   std::chrono::sys_seconds miss);

// A line the reader passed over, for zettelkram-check's warnings. The reason
// is one of the reader's fixed texts.
struct ReviewLogSkip
{
    std::size_t nLine = 0; // 1-based, every line of the file counted
    std::string_view reason;
};

enum class ReviewLogStatus
{
    Read,
    Missing, // no log yet: every pattern is new
    Unreadable, // not a regular file, or a read failed (the lines before it were seen)
};

// What a read saw. Lines passed over are counted, never kept: a log of junk
// costs the reader no more memory than a log of answers.
struct ReviewLogRead
{
    ReviewLogStatus status = ReviewLogStatus::Missing;
    std::size_t nAnswers = 0; // lines read, take-backs included
    std::size_t nSkipped = 0; // malformed lines, and a last line with no line end
    std::size_t nLines = 0; // lines through the last line end, counted from the file's start
    std::uint64_t nBytes = 0; // bytes through the last line end, from the file's start
};

// Called for every answer in file order; the line is valid during the call only.
using ReviewLogVisitor = std::function<void(std::size_t nLine, const ReviewLogLine& line)>;
// Called for every line passed over, in file order, as it is met.
using ReviewLogSkipVisitor = std::function<void(const ReviewLogSkip& skip)>;

// Where a read of a log goes on from: the end of a line an earlier read
// reached (ReviewLogRead::nBytes and nLines).
struct ReviewLogResume
{
    std::uint64_t nBytes = 0;
    std::size_t nLines = 0;
};

// The longest line the reader of a file reads; a longer one is passed over
// unread and reported.
inline constexpr std::size_t kReviewLogLineLimit = 1 << 16;

// Reads the log at `path` in pieces, whatever its size: a line ends at "\n",
// "\r\n" or a lone "\r"; a byte-order mark and header lines are passed over,
// blank lines too, malformed lines are reported, and a last line without a
// line end is reported and never read (a program may be writing it). From
// `from` on, when given; a log shorter than that is unreadable.
ReviewLogRead ReadReviewLog(const std::filesystem::path& path, const ReviewLogVisitor& visitor,
                            const ReviewLogSkipVisitor& skipped = {}, ReviewLogResume from = {});

// The same rules over a log's text held in memory.
ReviewLogRead ReadReviewLogText(std::string_view text, const ReviewLogVisitor& visitor,
                                const ReviewLogSkipVisitor& skipped = {});

// Checksums (ReviewChecksum) of a log's first and last 4 KiB up to nBytes: how
// a snapshot of the schedule knows the log it was made of is still there,
// as logs are only ever appended. nullopt when the file is shorter or cannot
// be read.
struct ReviewLogMark
{
    std::uint64_t nHead = 0;
    std::uint64_t nTail = 0;
    bool operator==(const ReviewLogMark&) const = default;
};
std::optional<ReviewLogMark> MarkReviewLog(const std::filesystem::path& path, std::uint64_t nBytes);

// A 64-bit checksum of `bytes`, going on from `nHash`: fast, and changed by
// any change of the bytes that chance or a torn write makes (no defence
// against a changed file made to look the same).
std::uint64_t ReviewChecksum(std::string_view bytes, std::uint64_t nHash = 14695981039346656037ull);

enum class ReviewLogAppend
{
    Written,
    WordRefused, // ReviewLogWord refused the word; nothing was written
    Failed, // the log is not open, or the write failed or was cut short
};

// Appends answers to a log. Each answer goes out in one write at the file's
// end, so that appenders in other programs never cut into it.
class ReviewLogAppender
{
public:
    ReviewLogAppender() = default;
    ReviewLogAppender(const ReviewLogAppender&) = delete;
    ReviewLogAppender& operator=(const ReviewLogAppender&) = delete;
    ~ReviewLogAppender();

    // Opens the log for appending, creating it when it is missing; false when
    // it cannot be opened (nothing is truncated in any case).
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const;

    // Writes one answer. A new or empty log gets the header first, and a log
    // whose last byte is not a line end ("\n" or "\r"; a line cut short by a
    // crash) gets one first, in the same write, so that the fragment stays a
    // line of its own that the reader skips. Appenders in this and other
    // programs take turns for the look at the end and the write.
    ReviewLogAppend Append(std::chrono::sys_seconds time, std::u16string_view word, FsrsGrade grade,
                           std::optional<std::int64_t> nMs, std::string_view sentence = {});

    // Writes a line that takes back the word's miss at `miss`.
    ReviewLogAppend AppendTakeBack(std::chrono::sys_seconds time, std::u16string_view word,
                                   std::chrono::sys_seconds miss);

    // Puts what was written on the disk; the program syncs when a game ends and at exit.
    bool Sync();

    void Close();

private:
    // The per-system part: one write at the end, the line end or header put
    // before the line as the file's end asks.
    bool WriteAtEnd(std::string_view line);

    // A POSIX file descriptor or a Windows handle; -1 for none on both.
    std::intptr_t m_handle = -1;
};
