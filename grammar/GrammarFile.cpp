#include "GrammarFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kSemicolon = u';';
constexpr std::u16string_view kLineEnd = u"\r\n";

bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Leading ASCII white space, an optional sign, then decimal digits into `out`.
// A value beyond the 32-bit range saturates at its limit. Returns where the
// digits end, or 0 when no digit follows (and `out` keeps its value).
std::size_t ScanInt(std::u16string_view s, std::int32_t& out)
{
    std::size_t i = 0;
    while (i < s.size() && IsAsciiSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9')
        return 0;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = std::min(value * 10 + (s[i] - u'0'), limit);
    out = static_cast<std::int32_t>(negative ? -value : value);
    return i;
}

// Where each "\r\n" of `text` starts, in order, into `ends`.
void FindLineEnds(std::u16string_view text, std::vector<std::size_t>& ends)
{
    ends.clear();
    for (auto at = text.begin();
         (at = std::search(at, text.end(), kLineEnd.begin(), kLineEnd.end())) != text.end(); at += 2)
        ends.push_back(static_cast<std::size_t>(at - text.begin()));
}

GrammarNumberField NumberField(std::u16string_view text)
{
    std::int32_t value = 0;
    const std::size_t end = ScanInt(text, value);
    return {text, true, end != 0 && std::all_of(text.begin() + end, text.end(), IsAsciiSpace)};
}

// Parses one line (which still ends with its "\r") into the working record.
// Each field is the text before the next ";". Once no ";" is left, every
// further field is empty and takes one unit of the rest with it; the
// wrong-answer count is scanned from whatever then remains.
void ParseLine(std::u16string_view line, GrammarRecord& w, GrammarLineInfo* pInfo)
{
    std::u16string_view fields[5]; // the fifth only for reports
    std::u16string_view rest = line;
    int nFields = 0;
    // std::find rather than find(): the same search, unrolled, where the load
    // spends most of its time.
    for (; nFields < 4; ++nFields) {
        const auto p =
            static_cast<std::size_t>(std::find(rest.begin(), rest.end(), kSemicolon) - rest.begin());
        if (p == rest.size())
            break;
        fields[nFields] = rest.substr(0, p);
        rest.remove_prefix(p + 1);
    }
    const std::u16string_view behindLast = rest;
    rest.remove_prefix(std::min<std::size_t>(4 - nFields, rest.size()));

    ScanInt(fields[0], w.nNum);
    w.strGrammar.assign(fields[1]);
    w.strExample.assign(fields[2]);
    ScanInt(fields[3], w.nLevel);
    if (ScanInt(rest, w.nIncorrect) == 0)
        w.nIncorrect = 0;

    if (!pInfo)
        return;
    // The number fields as they stand, for reports: the field behind the last
    // ";" runs to the next ";" or the line end. A blank line has none.
    std::u16string_view tail = behindLast;
    if (tail.ends_with(u'\r'))
        tail.remove_suffix(1);
    fields[nFields] = tail.substr(0, tail.find(kSemicolon));
    const bool bBlank = nFields == 0 && tail.empty();
    const auto field = [&](int k) {
        return k <= nFields && !bBlank ? NumberField(fields[k]) : GrammarNumberField{};
    };
    *pInfo = {line, nFields, field(0), field(3), field(4)};
}

// Reads the lines of `text` that end at `ends` (from FindLineEnds) into `w`
// and calls `done(info)` after each; `info` is filled only when `bInfo`. The
// first unit of `text` is never looked at: it is the mark, or the "\n" that
// ended the line before. Returns where the unread rest starts: that "\n" of
// the last line read, or 0.
template <typename Done>
std::size_t ParseLines(std::u16string_view text, const std::vector<std::size_t>& ends, GrammarRecord& w,
                       bool bInfo, Done&& done)
{
    GrammarLineInfo info;
    std::size_t skip = 0;
    // A "\r\n" may start on the unit not looked at (a file without a mark):
    // that line is empty.
    for (const std::size_t end : ends) {
        ParseLine(text.substr(skip + 1, end - skip), w, bInfo ? &info : nullptr);
        done(info);
        skip = end + 1;
    }
    return skip;
}

GrammarStore ParseUnits(std::u16string_view text, const GrammarLineObserver& observer)
{
    std::vector<std::size_t> ends;
    FindLineEnds(text, ends);
    // Room for the lines found and the trailer, never more than the file can
    // fill.
    GrammarStore store;
    store.reserve(ends.size() + 1);
    GrammarRecord w;
    ParseLines(text, ends, w, static_cast<bool>(observer), [&](const GrammarLineInfo& info) {
        if (observer)
            observer(store.size() + 1, w, info);
        // The move leaves w's numbers for the next line, whose numbers that do
        // not parse keep them; it overwrites both strings.
        store.push_back(std::move(w));
    });
    store.push_back(store.empty() ? w : store.back());
    return store;
}

// The loader's reading of lines for units that arrive in pieces: one working
// record, no store.
class GrammarLineStream
{
public:
    explicit GrammarLineStream(const GrammarLineObserver& observer) : m_observer(observer) { }

    // Reads the complete lines of `units`, which begin with the unit that is
    // never looked at; returns where the unread rest starts.
    std::size_t Parse(std::u16string_view units)
    {
        FindLineEnds(units, m_ends);
        return ParseLines(units, m_ends, m_w, static_cast<bool>(m_observer),
                          [this](const GrammarLineInfo& info) {
                              ++m_nLine;
                              if (m_observer)
                                  m_observer(m_nLine, m_w, info);
                          });
    }

    // The record the loader appends after the last line: a copy of it.
    const GrammarRecord& Trailer() const { return m_w; }

    std::size_t LineCount() const { return m_nLine; }

private:
    const GrammarLineObserver& m_observer;
    GrammarRecord m_w;
    std::size_t m_nLine = 0;
    std::vector<std::size_t> m_ends;
};

// The file's units are little-endian.
void SwapToNative(char16_t* units, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < n; ++i)
            units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    }
}

std::u16string UnitsFromBytes(std::string_view bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    SwapToNative(units.data(), units.size());
    return units;
}

void AppendUnits(std::string& out, std::u16string_view s)
{
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    } else {
        for (char16_t c : s) {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
    }
}

void AppendNumber(std::string& out, std::int32_t value)
{
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    for (const char* p = digits; p != end; ++p) {
        out.push_back(*p);
        out.push_back('\0');
    }
}

// Tells, a piece at a time, whether bytes are UTF-8 text with a line of four
// ";" and no NUL byte; the same rules as Utf8ToUtf16 for what is UTF-8.
class Utf8TextScan
{
public:
    void Add(std::string_view bytes)
    {
        for (const char ch : bytes) {
            if (m_bNul)
                return; // UTF-16, or no text at all: nothing more to learn
            const auto b = static_cast<unsigned char>(ch);
            if (b == 0)
                m_bNul = true;
            else if (b == ';')
                m_bFourSemicolons = m_bFourSemicolons || ++m_nSemicolons >= 4;
            else if (b == '\n')
                m_nSemicolons = 0;
            if (m_bValid)
                Decode(b);
        }
    }

    bool IsUtf8Text() const { return !m_bNul && m_bValid && m_nNeed == 0 && m_bFourSemicolons; }

private:
    void Decode(unsigned char b)
    {
        if (m_nNeed == 0) {
            if (b < 0x80)
                return;
            if ((b & 0xE0) == 0xC0)
                m_nNeed = 1, m_cp = b & 0x1F, m_min = 0x80;
            else if ((b & 0xF0) == 0xE0)
                m_nNeed = 2, m_cp = b & 0x0F, m_min = 0x800;
            else if ((b & 0xF8) == 0xF0)
                m_nNeed = 3, m_cp = b & 0x07, m_min = 0x10000;
            else
                m_bValid = false;
            return;
        }
        if ((b & 0xC0) != 0x80) {
            m_bValid = false;
            return;
        }
        m_cp = (m_cp << 6) | (b & 0x3F);
        if (--m_nNeed == 0 && (m_cp < m_min || m_cp > 0x10FFFF || (m_cp >= 0xD800 && m_cp <= 0xDFFF)))
            m_bValid = false;
    }

    bool m_bNul = false;
    bool m_bValid = true;
    bool m_bFourSemicolons = false;
    int m_nSemicolons = 0;
    int m_nNeed = 0; // continuation bytes still to come
    char32_t m_cp = 0;
    char32_t m_min = 0;
};

} // namespace

GrammarFileKind GrammarFileKindOf(std::string_view bytes, std::size_t nEntries)
{
    if (nEntries != 0)
        return GrammarFileKind::Utf16;
    Utf8TextScan scan;
    scan.Add(bytes);
    return scan.IsUtf8Text() ? GrammarFileKind::Utf8Text : GrammarFileKind::NoEntries;
}

std::u16string GrammarFileKindText(GrammarFileKind kind, std::u16string_view path)
{
    switch (kind) {
    case GrammarFileKind::Utf16:
        break;
    case GrammarFileKind::Utf8Text:
        return std::u16string(path) + u" is UTF-8 text; Zettelkram reads UTF-16 grammar files";
    case GrammarFileKind::NoEntries:
        return std::u16string(path) + u" holds no grammar entries";
    }
    return {};
}

GrammarStore ParseGrammarBytes(std::string_view bytes, const GrammarLineObserver& observer)
{
    const std::u16string units = UnitsFromBytes(bytes);
    return ParseUnits(units, observer);
}

std::string SerializeGrammar(const GrammarStore& store)
{
    std::size_t size = 2;
    for (const GrammarRecord& e : store)
        size += (e.strGrammar.size() + e.strExample.size() + 40) * 2;
    std::string out;
    out.reserve(size);
    out.append("\xFF\xFE", 2);
    for (std::size_t i = 0; i < store.size(); ++i) {
        const GrammarRecord& e = store[i];
        AppendNumber(out, e.nNum);
        out.append(";\0", 2);
        AppendUnits(out, e.strGrammar);
        out.append(";\0", 2);
        AppendUnits(out, e.strExample);
        out.append(";\0", 2);
        AppendNumber(out, e.nLevel);
        out.append(";\0", 2);
        AppendNumber(out, e.nIncorrect);
        if (i + 1 != store.size())
            out.append("\r\0", 2);
        out.append("\n\0", 2);
    }
    return out;
}

bool ParseGrammarFrom(std::size_t size, const GrammarByteSource& read, GrammarStore& store,
                      const GrammarLineObserver& observer, GrammarFileKind* pKind)
{
    // Read straight into the unit buffer; an odd last byte is read and dropped.
    const std::unique_ptr<char16_t[]> units(new char16_t[(size + 1) / 2]);
    std::size_t got = 0;
    if (!read(reinterpret_cast<char*>(units.get()), size, got))
        return false;
    SwapToNative(units.get(), got / 2);
    store = ParseUnits({units.get(), got / 2}, observer);
    if (pKind) {
        const std::size_t nEntries = EntryCount(store);
        // Only a file without entries is looked at, in its own byte order.
        if (nEntries == 0)
            SwapToNative(units.get(), got / 2);
        *pKind = GrammarFileKindOf({reinterpret_cast<const char*>(units.get()), got}, nEntries);
    }
    return true;
}

bool ParseGrammarLinesFrom(const GrammarByteSource& read, const GrammarLineObserver& observer,
                           GrammarRecord* pTrailer, GrammarReadReport* pReport)
{
    GrammarLineStream stream(observer);
    // The buffer holds the unread rest of the piece before (from the unit that
    // is never looked at on), then the next piece read behind it.
    std::vector<char16_t> units(std::size_t{1} << 16);
    std::size_t nRest = 0;
    char carry = 0; // the odd byte of the piece before
    bool bCarry = false;
    Utf8TextScan scan;
    std::size_t nLines = 0;
    for (;;) {
        // A line longer than a piece makes the buffer grow, so that no line is
        // scanned more than a few times.
        if (units.size() - nRest < units.size() / 2)
            units.resize(units.size() * 2);
        char* bytes = reinterpret_cast<char*>(units.data() + nRest);
        std::size_t have = 0;
        if (bCarry)
            bytes[have++] = carry;
        const std::size_t want = (units.size() - nRest) * 2 - have;
        std::size_t got = 0;
        if (!read(bytes + have, want, got))
            return false;
        if (pReport)
            scan.Add({bytes + have, got});
        have += got;
        bCarry = have % 2 != 0;
        if (bCarry)
            carry = bytes[have - 1];
        SwapToNative(units.data() + nRest, have / 2);
        const std::size_t nUnits = nRest + have / 2;
        const std::size_t rest = stream.Parse({units.data(), nUnits});
        nRest = nUnits - rest;
        std::memmove(units.data(), units.data() + rest, nRest * sizeof(char16_t));
        if (got < want) // the end of the file; an odd last byte is dropped
            break;
    }
    if (pTrailer)
        *pTrailer = stream.Trailer();
    if (pReport) {
        nLines = stream.LineCount();
        pReport->kind = nLines != 0 ? GrammarFileKind::Utf16
            : scan.IsUtf8Text()     ? GrammarFileKind::Utf8Text
                                    : GrammarFileKind::NoEntries;
        // After the unit never looked at: nothing, or one line ending in "\n".
        const std::u16string_view tail = nRest > 1 ? std::u16string_view(units.data() + 1, nRest - 1) : u"";
        pReport->bUnreadText =
            nLines != 0 && !tail.empty() && (!tail.ends_with(u'\n') || tail.find(u'\n') + 1 != tail.size());
        pReport->bOddByte = bCarry;
    }
    return true;
}
