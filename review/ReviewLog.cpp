#include "ReviewLog.h"

#include "UtcTime.h"
#include "grammar/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace {

std::optional<std::int64_t> ParseMs(std::string_view text)
{
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Only 19 digits can go past the largest number.
        if (text.size() == 19 && n > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10)
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Whether IsUtf8 takes the word; the same rules, inline, as every line of a
// log has one.
inline bool IsUtf8Word(std::string_view word)
{
    const auto* p = reinterpret_cast<const unsigned char*>(word.data());
    const auto* const end = p + word.size();
    while (p < end) {
        const unsigned b0 = *p;
        if (b0 < 0x80) {
            ++p;
        } else if ((b0 & 0xF0) == 0xE0) {
            // Three bytes: kana and kanji. No overlong form (E0 below A0), no
            // surrogate (ED from A0 on).
            if (end - p < 3 || (((p[1] & 0xC0) << 8) | (p[2] & 0xC0)) != 0x8080 || (b0 == 0xE0 && p[1] < 0xA0)
                || (b0 == 0xED && p[1] >= 0xA0))
                return false;
            p += 3;
        } else {
            return IsUtf8(
                std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)));
        }
    }
    return true;
}

// Splits pieces of a log into lines and applies the reader's rules to each.
// A line ends at "\n", "\r\n" or a lone "\r" (an old Mac editor's line end),
// as in the companion files.
class LineReader
{
public:
    LineReader(const ReviewLogVisitor& visitor, const ReviewLogSkipVisitor& skipped, ReviewLogResume from)
        : m_visitor(visitor)
        , m_skipped(skipped)
        , m_nLine(from.nLines)
        , m_nBytes(from.nBytes)
    {
        m_read.nLines = from.nLines;
        m_read.nBytes = from.nBytes;
    }

    // The lines `piece` ends; returns the bytes after its last line end,
    // which the caller hands in again at the start of the next piece.
    std::size_t Lines(std::string_view piece)
    {
        const char* const begin = piece.data();
        const char* const end = begin + piece.size();
        const char* from = begin;
        // The CR that ended the last piece and this LF are one line end.
        if (m_bAfterCr && from < end) {
            m_bAfterCr = false;
            if (*from == '\n')
                ++from;
        }
        while (from < end) {
            const char* const nl =
                static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
            const char* const stop = nl ? nl : end;
            // A CR that is not the CR of a CR LF ends a line of its own.
            const char* const cr =
                static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(stop - from)));
            if (cr && cr + 1 != nl) {
                Line(std::string_view(from, static_cast<std::size_t>(cr - from)));
                from = cr + 1;
                // At the piece's end it may be the CR of a CR LF split in two.
                if (from == end)
                    m_bAfterCr = true;
                continue;
            }
            if (!nl)
                break;
            Line(std::string_view(from, static_cast<std::size_t>(nl - from)));
            from = nl + 1;
        }
        m_nBytes += static_cast<std::uint64_t>(from - begin);
        m_read.nBytes = m_nBytes;
        m_read.nLines = m_nLine;
        return static_cast<std::size_t>(end - from);
    }

    // Bytes of a line too long to be an answer, passed over unread.
    void Pass(std::size_t nBytes) { m_nPassed += nBytes; }
    // Its end, `nBytes` into the piece: the line is skipped.
    void PassLongLine(std::size_t nBytes)
    {
        ++m_nLine;
        Skip(m_nLine, "the line is too long to be an answer");
        m_nBytes += m_nPassed + nBytes;
        m_nPassed = 0;
        m_read.nBytes = m_nBytes;
        m_read.nLines = m_nLine;
    }

    ReviewLogRead Finish(ReviewLogStatus status, std::size_t nPartial)
    {
        // A program may be writing this line right now, or died writing it.
        if (nPartial != 0)
            Skip(m_nLine + 1, "the last line has no line end (cut short)");
        m_read.status = status;
        return m_read;
    }

private:
    void Skip(std::size_t nLine, std::string_view reason)
    {
        ++m_read.nSkipped;
        if (m_skipped)
            m_skipped(ReviewLogSkip{nLine, reason});
    }

    void Line(std::string_view line)
    {
        ++m_nLine;
        if (m_nLine == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line == kReviewLogHeader)
            return;
        std::string_view reason;
        if (ParseReviewLogLine(line, m_answer, &reason, &m_dateSeen)) {
            ++m_read.nAnswers;
            if (m_visitor)
                m_visitor(m_nLine, m_answer);
        } else {
            Skip(m_nLine, reason);
        }
    }

    const ReviewLogVisitor& m_visitor;
    const ReviewLogSkipVisitor& m_skipped;
    ReviewLogRead m_read;
    std::size_t m_nLine = 0;
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_nPassed = 0;
    bool m_bAfterCr = false; // the last piece ended in a CR
    UtcDateSeen m_dateSeen;
    ReviewLogLine m_answer; // each line's, made once
};

} // namespace

std::filesystem::path ReviewLogPath(const std::filesystem::path& grammarFile)
{
    std::filesystem::path path = grammarFile;
    return path.replace_extension(".reviews.tsv");
}

namespace {

bool Refuse(std::string_view* pReason, std::string_view reason)
{
    if (pReason)
        *pReason = reason;
    return false;
}

} // namespace

bool ParseReviewLogLine(std::string_view line, ReviewLogLine& answer, std::string_view* pReason,
                        UtcDateSeen* pSeen)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // One pass for the TABs: a line is short, and a call per field costs more.
    // Fields after the sixth are a later version's.
    constexpr int kFields = 6;
    std::size_t tabs[kFields];
    int nTabs = 0;
    std::size_t i = 0;
    // The time has 20 bytes and the grade one: where the TABs after them
    // stand, the bytes between are not looked at for one (they are checked
    // as the fields are parsed).
    constexpr std::size_t kTimeSize = 20;
    if (line.size() > kTimeSize && line[kTimeSize] == '\t') {
        tabs[nTabs++] = kTimeSize;
        i = kTimeSize + 1;
    }
    for (; i < line.size() && nTabs < kFields; ++i) {
        if (line[i] == '\t') {
            tabs[nTabs++] = i;
            if (nTabs == 2 && i + 2 < line.size() && line[i + 2] == '\t' && line[i + 1] != '\t') {
                tabs[nTabs++] = i + 2;
                i += 2;
            }
        }
    }
    // Too few: every TAB counted, for the reason a line is refused.
    if (nTabs < 3) {
        nTabs = 0;
        for (i = 0; i < line.size() && nTabs < kFields; ++i) {
            if (line[i] == '\t')
                tabs[nTabs++] = i;
        }
    }
    if (nTabs < 3)
        return Refuse(pReason, "not four TAB-separated fields (time, word, grade, ms)");
    std::string_view fields[kFields];
    std::size_t from = 0;
    const int nFields = std::min(nTabs + 1, kFields);
    for (int i = 0; i < nFields; ++i) {
        const std::size_t end = i < nTabs ? tabs[i] : line.size();
        fields[i] = line.substr(from, end - from);
        from = end + 1;
    }

    // Every field set, as a reader hands the same answer to each line.
    answer.nMs.reset();
    answer.sentence = {};
    answer.takesBack.reset();
    const std::optional<std::chrono::sys_seconds> time = ParseUtcTime(fields[0], pSeen);
    if (!time)
        return Refuse(pReason, "the time is not YYYY-MM-DDTHH:MM:SSZ");
    answer.time = *time;
    if (!IsUtf8Word(fields[1]))
        return Refuse(pReason, "the word is not UTF-8");
    answer.word = fields[1];
    if (fields[2].size() != 1 || fields[2][0] < '1' || fields[2][0] > '4')
        return Refuse(pReason, "the grade is not 1, 2, 3 or 4");
    answer.grade = static_cast<FsrsGrade>(fields[2][0] - '0');
    if (!fields[3].empty()) {
        answer.nMs = ParseMs(fields[3]);
        if (!answer.nMs)
            return Refuse(pReason, "ms is neither empty nor a whole number of milliseconds");
    }
    if (nFields > 4 && !fields[4].empty()) {
        if (fields[4].size() != 8
            || fields[4].find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return Refuse(pReason, "the sentence is neither empty nor a key of 8 hex digits");
        answer.sentence = fields[4];
    }
    if (nFields > 5 && !fields[5].empty()) {
        answer.takesBack = ParseUtcTime(fields[5]);
        if (!answer.takesBack)
            return Refuse(pReason, "the time of the miss taken back is not YYYY-MM-DDTHH:MM:SSZ");
    }
    return true;
}

std::optional<ReviewLogLine> ParseReviewLogLine(std::string_view line, std::string_view* pReason,
                                                UtcDateSeen* pSeen)
{
    std::optional<ReviewLogLine> answer(std::in_place);
    if (!ParseReviewLogLine(line, *answer, pReason, pSeen))
        answer.reset();
    return answer;
}

std::string ReviewSentenceKey(std::u16string_view sentence)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : Utf16ToUtf8(sentence))
        h = (h ^ c) * 16777619u;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h));
    return text;
}

std::optional<std::string> ReviewLogWord(std::u16string_view word)
{
    bool bLone = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < word.size() && word[i + 1] >= 0xDC00
            && word[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            bLone = true;
    }
    if (bLone)
        return std::nullopt;
    return Utf16ToUtf8(word);
}

std::optional<std::string> FormatReviewLogLine(std::chrono::sys_seconds time, std::u16string_view word,
                                               FsrsGrade grade, std::optional<std::int64_t> nMs,
                                               std::string_view sentence)
{
    std::optional<std::string> text = ReviewLogWord(word);
    if (!text)
        return std::nullopt;
    std::string line = FormatUtcTime(time);
    line += '\t';
    line += *text;
    line += '\t';
    line += static_cast<char>('0' + static_cast<int>(grade));
    line += '\t';
    if (nMs && *nMs >= 0)
        line += std::to_string(*nMs);
    if (!sentence.empty()) {
        line += '\t';
        line += sentence;
    }
    line += '\n';
    return line;
}

std::optional<std::string> FormatReviewLogTakeBack(std::chrono::sys_seconds time, std::u16string_view word,
                                                   std::chrono::sys_seconds miss)
{
    std::optional<std::string> line = FormatReviewLogLine(time, word, FsrsGrade::Good, std::nullopt);
    if (line) {
        line->pop_back();
        *line += "\t\t" + FormatUtcTime(miss) + "\n";
    }
    return line;
}

ReviewLogRead ReadReviewLogText(std::string_view text, const ReviewLogVisitor& visitor,
                                const ReviewLogSkipVisitor& skipped)
{
    LineReader reader(visitor, skipped, {});
    const std::size_t nPartial = reader.Lines(text);
    return reader.Finish(ReviewLogStatus::Read, nPartial);
}

ReviewLogRead ReadReviewLog(const std::filesystem::path& path, const ReviewLogVisitor& visitor,
                            const ReviewLogSkipVisitor& skipped, ReviewLogResume from)
{
    ReviewLogRead none;
    none.nLines = from.nLines;
    none.nBytes = from.nBytes;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        none.status = from.nBytes == 0 ? ReviewLogStatus::Missing : ReviewLogStatus::Unreadable;
        return none;
    }
    none.status = ReviewLogStatus::Unreadable;
    // A FIFO would block the reader; a folder or a device is no log.
    if (error || status.type() != std::filesystem::file_type::regular)
        return none;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return none;
    if (from.nBytes != 0) {
        const std::uint64_t nSize = std::filesystem::file_size(path, error);
        if (error || nSize < from.nBytes || !in.seekg(static_cast<std::streamoff>(from.nBytes)))
            return none;
    }
    LineReader reader(visitor, skipped, from);
    // Lines are read where they lie in the buffer; the part of a line that
    // goes on in the next piece moves to the buffer's start. A line that
    // fills the whole buffer is no answer: it is passed over to its end
    // unread, so that no line costs more memory than the buffer.
    std::string buffer(kReviewLogLineLimit, '\0');
    std::size_t nKept = 0;
    bool bLong = false;
    while (in) {
        in.read(buffer.data() + nKept, static_cast<std::streamsize>(buffer.size() - nKept));
        const std::size_t nHave = nKept + static_cast<std::size_t>(in.gcount());
        std::string_view piece(buffer.data(), nHave);
        if (bLong) {
            const std::size_t nl = piece.find('\n');
            if (nl == std::string_view::npos) {
                reader.Pass(nHave);
                nKept = 0;
                continue;
            }
            reader.PassLongLine(nl + 1);
            piece.remove_prefix(nl + 1);
            bLong = false;
        }
        const std::size_t nRest = reader.Lines(piece);
        if (nRest == buffer.size()) {
            bLong = true;
            reader.Pass(nRest);
            nKept = 0;
            continue;
        }
        std::memmove(buffer.data(), piece.data() + piece.size() - nRest, nRest);
        nKept = nRest;
    }
    return reader.Finish(in.bad() ? ReviewLogStatus::Unreadable : ReviewLogStatus::Read, nKept + bLong);
}

std::uint64_t ReviewChecksum(std::string_view bytes, std::uint64_t nHash)
{
    // Four lanes of 8 bytes, each multiplied and folded, so that a snapshot
    // of some hundred KiB is checked in microseconds; then the bytes left,
    // the length and a final mix.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * k;
        return h ^ (h >> 29);
    };
    std::uint64_t a = nHash, b = nHash ^ k, c = nHash + k, d = nHash - k;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 32; p += 32, n -= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, 32);
        a = (a ^ w[0]) * k;
        b = (b ^ w[1]) * k;
        c = (c ^ w[2]) * k;
        d = (d ^ w[3]) * k;
        a ^= a >> 29;
        b ^= b >> 29;
        c ^= c >> 29;
        d ^= d >> 29;
    }
    std::uint64_t h = mix(mix(mix(a, b), c), d);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h, w);
    }
    std::uint64_t last = 0;
    std::memcpy(&last, p, n);
    h = mix(mix(h, last), bytes.size());
    return mix(h, h >> 32);
}

std::optional<ReviewLogMark> MarkReviewLog(const std::filesystem::path& path, std::uint64_t nBytes)
{
    constexpr std::uint64_t kPart = 4096;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) < nBytes
        || error)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    const auto part = [&](std::uint64_t nFrom) -> std::optional<std::uint64_t> {
        std::string bytes(static_cast<std::size_t>(std::min(kPart, nBytes - nFrom)), '\0');
        if (!in.seekg(static_cast<std::streamoff>(nFrom))
            || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return std::nullopt;
        return ReviewChecksum(bytes);
    };
    const std::optional<std::uint64_t> nHead = part(0);
    const std::optional<std::uint64_t> nTail = part(nBytes > kPart ? nBytes - kPart : 0);
    if (!nHead || !nTail)
        return std::nullopt;
    return ReviewLogMark{*nHead, *nTail};
}

ReviewLogAppender::~ReviewLogAppender()
{
    Close();
}

bool ReviewLogAppender::IsOpen() const
{
    return m_handle != -1;
}

namespace {

ReviewLogAppend Written(const std::optional<std::string>& line,
                        const std::function<bool(std::string_view)>& write)
{
    if (!line)
        return ReviewLogAppend::WordRefused;
    return write(*line) ? ReviewLogAppend::Written : ReviewLogAppend::Failed;
}

} // namespace

ReviewLogAppend ReviewLogAppender::Append(std::chrono::sys_seconds time, std::u16string_view word,
                                          FsrsGrade grade, std::optional<std::int64_t> nMs,
                                          std::string_view sentence)
{
    // A key that is not one would make the line unreadable.
    if (!sentence.empty()
        && (sentence.size() != 8 || sentence.find_first_not_of("0123456789abcdef") != std::string_view::npos))
        sentence = {};
    return Written(FormatReviewLogLine(time, word, grade, nMs, sentence),
                   [this](std::string_view line) { return IsOpen() && WriteAtEnd(line); });
}

ReviewLogAppend ReviewLogAppender::AppendTakeBack(std::chrono::sys_seconds time, std::u16string_view word,
                                                  std::chrono::sys_seconds miss)
{
    return Written(FormatReviewLogTakeBack(time, word, miss),
                   [this](std::string_view line) { return IsOpen() && WriteAtEnd(line); });
}
