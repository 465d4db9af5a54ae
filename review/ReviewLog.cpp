#include "ReviewLog.h"

#include "UtcTime.h"
#include "grammar/CompanionFile.h"
#include "grammar/Utf8.h"

#include <algorithm>
#include <cstdio>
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
        if (n > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10)
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Splits pieces of a log into lines and applies the reader's rules to each.
// A line ends at "\n", "\r\n" or a lone "\r" (an old Mac editor's line end),
// as in the companion files.
class LineReader
{
public:
    explicit LineReader(const ReviewLogVisitor& visitor) : m_visitor(visitor) { }

    void Add(std::string_view piece)
    {
        // The CR that ended the last piece and this LF are one line end.
        if (m_bAfterCr && !piece.empty()) {
            m_bAfterCr = false;
            if (piece.front() == '\n')
                piece.remove_prefix(1);
        }
        while (!piece.empty()) {
            const std::size_t end = CompanionLineEnd(piece);
            if (end == std::string_view::npos) {
                m_strPartial.append(piece);
                return;
            }
            if (m_strPartial.empty()) {
                Line(piece.substr(0, end));
            } else {
                m_strPartial.append(piece.substr(0, end));
                Line(m_strPartial);
                m_strPartial.clear();
            }
            std::size_t next = end + 1;
            if (piece[end] == '\r') {
                if (next == piece.size())
                    m_bAfterCr = true;
                else if (piece[next] == '\n')
                    ++next;
            }
            piece.remove_prefix(next);
        }
    }

    ReviewLogRead Finish(ReviewLogStatus status)
    {
        // A program may be writing this line right now, or died writing it.
        if (!m_strPartial.empty())
            m_read.vecSkipped.push_back({m_nLine + 1, "the last line has no line end (cut short)"});
        m_read.status = status;
        return std::move(m_read);
    }

private:
    void Line(std::string_view line)
    {
        ++m_nLine;
        if (m_nLine == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        if (line.empty() || line == kReviewLogHeader)
            return;
        std::string_view reason;
        if (const std::optional<ReviewLogLine> answer = ParseReviewLogLine(line, &reason)) {
            ++m_read.nAnswers;
            if (m_visitor)
                m_visitor(m_nLine, *answer);
        } else {
            m_read.vecSkipped.push_back({m_nLine, std::string(reason)});
        }
    }

    const ReviewLogVisitor& m_visitor;
    ReviewLogRead m_read;
    std::size_t m_nLine = 0;
    std::string m_strPartial; // a line that goes on in the next piece
    bool m_bAfterCr = false; // the last piece ended in a CR
};

} // namespace

std::filesystem::path ReviewLogPath(const std::filesystem::path& grammarFile)
{
    std::filesystem::path path = grammarFile;
    return path.replace_extension(".reviews.tsv");
}

std::optional<ReviewLogLine> ParseReviewLogLine(std::string_view line, std::string_view* pReason)
{
    const auto refuse = [&](std::string_view reason) -> std::optional<ReviewLogLine> {
        if (pReason)
            *pReason = reason;
        return std::nullopt;
    };
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // One pass for the TABs: a line is short, and a call per field costs more.
    // Fields after the sixth are a later version's.
    constexpr int kFields = 6;
    std::size_t tabs[kFields];
    int nTabs = 0;
    for (std::size_t i = 0; i < line.size() && nTabs < kFields; ++i) {
        if (line[i] == '\t')
            tabs[nTabs++] = i;
    }
    if (nTabs < 3)
        return refuse("not four TAB-separated fields (time, word, grade, ms)");
    std::string_view fields[kFields];
    std::size_t from = 0;
    const int nFields = std::min(nTabs + 1, kFields);
    for (int i = 0; i < nFields; ++i) {
        const std::size_t end = i < nTabs ? tabs[i] : line.size();
        fields[i] = line.substr(from, end - from);
        from = end + 1;
    }

    ReviewLogLine answer;
    const std::optional<std::chrono::sys_seconds> time = ParseUtcTime(fields[0]);
    if (!time)
        return refuse("the time is not YYYY-MM-DDTHH:MM:SSZ");
    answer.time = *time;
    if (!IsUtf8(fields[1]))
        return refuse("the word is not UTF-8");
    answer.word = fields[1];
    if (fields[2].size() != 1 || fields[2][0] < '1' || fields[2][0] > '4')
        return refuse("the grade is not 1, 2, 3 or 4");
    answer.grade = static_cast<FsrsGrade>(fields[2][0] - '0');
    if (!fields[3].empty()) {
        answer.nMs = ParseMs(fields[3]);
        if (!answer.nMs)
            return refuse("ms is neither empty nor a whole number of milliseconds");
    }
    if (nFields > 4 && !fields[4].empty()) {
        if (fields[4].size() != 8
            || fields[4].find_first_not_of("0123456789abcdef") != std::string_view::npos)
            return refuse("the sentence is neither empty nor a key of 8 hex digits");
        answer.sentence = fields[4];
    }
    if (nFields > 5 && !fields[5].empty()) {
        answer.takesBack = ParseUtcTime(fields[5]);
        if (!answer.takesBack)
            return refuse("the time of the miss taken back is not YYYY-MM-DDTHH:MM:SSZ");
    }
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

ReviewLogRead ReadReviewLogText(std::string_view text, const ReviewLogVisitor& visitor)
{
    LineReader reader(visitor);
    reader.Add(text);
    return reader.Finish(ReviewLogStatus::Read);
}

ReviewLogRead ReadReviewLog(const std::filesystem::path& path, const ReviewLogVisitor& visitor)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {ReviewLogStatus::Missing, 0, {}};
    // A FIFO would block the reader; a folder or a device is no log.
    if (error || status.type() != std::filesystem::file_type::regular)
        return {ReviewLogStatus::Unreadable, 0, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {ReviewLogStatus::Unreadable, 0, {}};
    LineReader reader(visitor);
    std::string buffer(1 << 16, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        reader.Add(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    return reader.Finish(in.bad() ? ReviewLogStatus::Unreadable : ReviewLogStatus::Read);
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
