#include "ReviewLog.h"

#include "UtcTime.h"
#include "grammar/Utf8.h"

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
class LineReader
{
public:
    explicit LineReader(const ReviewLogVisitor& visitor) : m_visitor(visitor) { }

    void Add(std::string_view piece)
    {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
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
            piece.remove_prefix(end + 1);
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
        if (line.ends_with('\r'))
            line.remove_suffix(1);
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
    std::size_t tabs[3];
    int nTabs = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            if (nTabs == 3)
                return refuse("not four TAB-separated fields (time, word, grade, ms)");
            tabs[nTabs++] = i;
        }
    }
    if (nTabs != 3)
        return refuse("not four TAB-separated fields (time, word, grade, ms)");
    const std::string_view fields[4] = {
        line.substr(0, tabs[0]), line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1),
        line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1), line.substr(tabs[2] + 1)};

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
    return answer;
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
                                               FsrsGrade grade, std::optional<std::int64_t> nMs)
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
    line += '\n';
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

ReviewLogAppend ReviewLogAppender::Append(std::chrono::sys_seconds time, std::u16string_view word,
                                          FsrsGrade grade, std::optional<std::int64_t> nMs)
{
    const std::optional<std::string> line = FormatReviewLogLine(time, word, grade, nMs);
    if (!line)
        return ReviewLogAppend::WordRefused;
    if (!IsOpen() || !WriteAtEnd(*line))
        return ReviewLogAppend::Failed;
    return ReviewLogAppend::Written;
}
