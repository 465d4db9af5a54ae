#include "GrammarFile.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kSemicolon = u';';

bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Leading ASCII white space, an optional sign, then decimal digits. A value
// beyond the 32-bit range saturates at its limit. False when no digit follows.
bool ScanInt(std::u16string_view s, std::int32_t& out)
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
        return false;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        value = std::min(value * 10 + (s[i] - u'0'), limit);
    out = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

// Takes the next field off the front of `rest`: the text before its first
// ";", which goes together with the ";". Without a ";" the field is empty and
// the first unit goes instead.
std::u16string_view TakeField(std::u16string_view& rest)
{
    const std::size_t p = rest.find(kSemicolon);
    if (p == std::u16string_view::npos) {
        if (!rest.empty())
            rest.remove_prefix(1);
        return {};
    }
    const std::u16string_view field = rest.substr(0, p);
    rest.remove_prefix(p + 1);
    return field;
}

// Parses one line (which still ends with its "\r") into the working record.
GrammarLineInfo ParseLine(std::u16string_view line, GrammarRecord& w)
{
    GrammarLineInfo info;
    info.line = line;
    info.nSemicolons = static_cast<int>(std::min<std::ptrdiff_t>(std::count(line.begin(), line.end(), kSemicolon), 4));
    std::u16string_view rest = line;
    info.bNumParsed = ScanInt(TakeField(rest), w.nNum);
    w.strGrammar.assign(TakeField(rest));
    w.strExample.assign(TakeField(rest));
    info.bLevelParsed = ScanInt(TakeField(rest), w.nLevel);
    info.bIncorrectParsed = ScanInt(rest, w.nIncorrect);
    if (!info.bIncorrectParsed)
        w.nIncorrect = 0;
    return info;
}

// The two scans over every unit of the file, eight units at a time where the
// processor offers it.
const char16_t* FindSemicolonOrCR(const char16_t* p, const char16_t* end)
{
#ifdef __SSE2__
    const __m128i semicolons = _mm_set1_epi16(static_cast<short>(kSemicolon));
    const __m128i crs = _mm_set1_epi16(static_cast<short>(kCR));
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, semicolons), _mm_cmpeq_epi16(v, crs)));
        if (hits)
            return p + std::countr_zero(static_cast<unsigned>(hits)) / 2;
    }
#endif
    while (p != end && *p != kSemicolon && *p != kCR)
        ++p;
    return p;
}

std::size_t CountLineFeeds(std::u16string_view text)
{
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    std::size_t n = 0;
#ifdef __SSE2__
    const __m128i lfs = _mm_set1_epi16(static_cast<short>(kLF));
    while (end - p >= 8) {
        // Each lane counts its matches down from 0; flushed before it can wrap.
        __m128i counts = _mm_setzero_si128();
        for (int block = 0; block < 32767 && end - p >= 8; ++block, p += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counts = _mm_add_epi16(counts, _mm_cmpeq_epi16(v, lfs));
        }
        alignas(16) std::int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
        for (std::int16_t lane : lanes)
            n += static_cast<std::uint16_t>(-lane);
    }
#endif
    for (; p != end; ++p)
        n += *p == kLF;
    return n;
}

// Parses every complete line of `text`, whose first unit is never looked at.
// `next()` hands out the record a line is read into, holding the numbers of
// the line before; `done(record, info)` sees it once read. Returns where the
// unread rest starts: the "\n" that ended the last line read, or 0.
template <typename Next, typename Done>
std::size_t ParseLines(std::u16string_view text, Next&& next, Done&& done)
{
    const char16_t* const begin = text.data();
    const char16_t* const end = begin + text.size();
    // `skip` is the unit that is never looked at: the mark first, then the
    // "\n" that ended the line before.
    const char16_t* skip = begin;
    while (skip != end) {
        const char16_t* const lineBegin = skip + 1;
        const char16_t* semicolons[4];
        int nSemicolons = 0;
        const char16_t* lineEnd = nullptr; // the line's "\r"
        // A "\r\n" may start on the skipped unit itself (a file without a mark).
        if (*skip == kCR && lineBegin != end && *lineBegin == kLF) {
            lineEnd = skip;
        } else {
            for (const char16_t* q = lineBegin;; ++q) {
                q = FindSemicolonOrCR(q, end);
                if (q == end)
                    break;
                if (*q == kCR) {
                    if (q + 1 != end && q[1] == kLF) {
                        lineEnd = q;
                        break;
                    }
                } else if (nSemicolons < 4) {
                    semicolons[nSemicolons++] = q;
                }
            }
        }
        if (!lineEnd)
            break;

        const std::u16string_view line(lineBegin, lineEnd < lineBegin ? 0 : lineEnd + 1 - lineBegin);
        GrammarRecord& r = next();
        GrammarLineInfo info;
        if (nSemicolons == 4) {
            // The usual line: the fields lie between the semicolons found.
            const auto field = [](const char16_t* from, const char16_t* to) {
                return std::u16string_view(from, static_cast<std::size_t>(to - from));
            };
            info.line = line;
            info.nSemicolons = 4;
            info.bNumParsed = ScanInt(field(lineBegin, semicolons[0]), r.nNum);
            r.strGrammar.assign(field(semicolons[0] + 1, semicolons[1]));
            r.strExample.assign(field(semicolons[1] + 1, semicolons[2]));
            info.bLevelParsed = ScanInt(field(semicolons[2] + 1, semicolons[3]), r.nLevel);
            info.bIncorrectParsed = ScanInt(field(semicolons[3] + 1, lineEnd + 1), r.nIncorrect);
            if (!info.bIncorrectParsed)
                r.nIncorrect = 0;
        } else {
            info = ParseLine(line, r);
        }
        done(r, info);
        skip = lineEnd + 1;
    }
    return static_cast<std::size_t>(skip - begin);
}

GrammarStore ParseUnits(std::u16string_view text, const GrammarLineObserver& observer)
{
    GrammarStore store;
    store.reserve(CountLineFeeds(text) + 1);
    std::size_t nLine = 0;
    ParseLines(
        text,
        [&]() -> GrammarRecord& {
            // Built in place; numbers that do not parse keep the line before's.
            GrammarRecord& r = store.emplace_back();
            if (store.size() > 1) {
                const GrammarRecord& before = store[store.size() - 2];
                r.nNum = before.nNum;
                r.nLevel = before.nLevel;
            }
            return r;
        },
        [&](const GrammarRecord& r, const GrammarLineInfo& info) {
            ++nLine;
            if (observer)
                observer(nLine, r, info);
        });
    store.push_back(store.empty() ? GrammarRecord{} : store.back());
    return store;
}

// The loader's reading of lines for units that arrive in pieces: one working
// record, no store.
class GrammarLineStream
{
public:
    explicit GrammarLineStream(const GrammarLineObserver& observer) : m_observer(observer) {}

    // Reads the complete lines of `units`, which begin with the unit that is
    // never looked at; returns where the unread rest starts.
    std::size_t Parse(std::u16string_view units)
    {
        return ParseLines(
            units, [this]() -> GrammarRecord& { return m_w; },
            [this](const GrammarRecord& r, const GrammarLineInfo& info) {
                ++m_nLine;
                if (m_observer)
                    m_observer(m_nLine, r, info);
            });
    }

    // The record the loader appends after the last line: a copy of it.
    const GrammarRecord& Trailer() const { return m_w; }

private:
    const GrammarLineObserver& m_observer;
    GrammarRecord m_w;
    std::size_t m_nLine = 0;
};

std::u16string UnitsFromBytes(std::string_view bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    if constexpr (std::endian::native == std::endian::big) {
        for (char16_t& c : units)
            c = static_cast<char16_t>((c >> 8) | (c << 8));
    }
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

} // namespace

std::u16string FileErrorText(FileError error, std::u16string_view path)
{
    std::u16string_view format;
    switch (error) {
    case FileError::None:
        return {};
    case FileError::NotFound:
        format = u"%1 was not found.";
        break;
    case FileError::BadPath:
        format = u"%1 contains an incorrect path.";
        break;
    case FileError::TooManyOpenFiles:
        format = u"Could not open %1 because there are too many open files.";
        break;
    case FileError::AccessDenied:
        format = u"Access to %1 was denied.";
        break;
    case FileError::HardIO:
        format = u"Encountered a hardware I/O error while accessing %1.";
        break;
    case FileError::SharingViolation:
        format = u"Encountered a sharing violation while accessing %1.";
        break;
    case FileError::LockViolation:
        format = u"Encountered a locking violation while accessing %1.";
        break;
    case FileError::Generic:
        format = u"An unknown error occurred while accessing %1.";
        break;
    }
    std::u16string text(format);
    const std::size_t at = text.find(u"%1");
    text.replace(at, 2, path);
    return text;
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

#ifdef _WIN32

namespace {

FileError ErrorFromWin32(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return FileError::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return FileError::BadPath;
    case ERROR_ACCESS_DENIED:
        return FileError::AccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileError::TooManyOpenFiles;
    case ERROR_SHARING_VIOLATION:
        return FileError::SharingViolation;
    case ERROR_LOCK_VIOLATION:
        return FileError::LockViolation;
    default:
        return FileError::Generic;
    }
}

// The grammar file, open for reading and shared with no other opener.
class InputFile
{
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }

    FileError Open(const std::filesystem::path& path)
    {
        // Windows calls an empty name a bad path; it names no file here, as on
        // other systems.
        if (path.empty())
            return FileError::NotFound;
        m_file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return m_file == INVALID_HANDLE_VALUE ? ErrorFromWin32(GetLastError()) : FileError::None;
    }

    std::size_t SizeHint() const
    {
        LARGE_INTEGER size{};
        return GetFileSizeEx(m_file, &size) ? static_cast<std::size_t>(size.QuadPart) : 0;
    }

    // Fewer bytes than asked only at the end of the file; false on a failure.
    bool Read(char* data, std::size_t size, std::size_t& got)
    {
        got = 0;
        while (got < size) {
            DWORD n = 0;
            const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
            if (!ReadFile(m_file, data + got, ask, &n, nullptr))
                return false;
            if (n == 0)
                break;
            got += n;
        }
        return true;
    }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

} // namespace

#else

namespace {

FileError ErrorFromErrno(int code)
{
    switch (code) {
    case ENOENT:
        return FileError::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileError::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileError::AccessDenied;
    case EMFILE:
    case ENFILE:
        return FileError::TooManyOpenFiles;
    case EIO:
        return FileError::HardIO;
    case EBUSY:
    case ETXTBSY:
        return FileError::SharingViolation;
    default:
        return FileError::Generic;
    }
}

// The grammar file, open for reading.
class InputFile
{
public:
    FileError Open(const std::filesystem::path& path)
    {
        if (path.empty())
            return FileError::NotFound;
        m_file.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (m_file.Get() < 0)
            return ErrorFromErrno(errno);
        if (::fstat(m_file.Get(), &m_stat) != 0)
            return ErrorFromErrno(errno);
        if (S_ISDIR(m_stat.st_mode))
            return FileError::AccessDenied;
        return FileError::None;
    }

    std::size_t SizeHint() const { return static_cast<std::size_t>(m_stat.st_size); }

    // Fewer bytes than asked only at the end of the file; false on a failure.
    bool Read(char* data, std::size_t size, std::size_t& got)
    {
        got = 0;
        while (got < size) {
            const ssize_t n = ::read(m_file.Get(), data + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    FileDescriptor m_file;
    struct stat m_stat {};
};

} // namespace

#endif

namespace {

void SwapToNative(char16_t* units, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < n; ++i)
            units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
    }
}

} // namespace

FileError LoadGrammarFile(const std::filesystem::path& path, GrammarStore& store,
                          const GrammarLineObserver& observer)
{
    InputFile file;
    if (const FileError error = file.Open(path); error != FileError::None)
        return error;
    // Read straight into the unit buffer; an odd last byte is read and dropped.
    const std::size_t size = file.SizeHint();
    const std::unique_ptr<char16_t[]> units(new char16_t[(size + 1) / 2]);
    std::size_t got = 0;
    if (!file.Read(reinterpret_cast<char*>(units.get()), size, got))
        return FileError::HardIO;
    SwapToNative(units.get(), got / 2);
    store = ParseUnits({units.get(), got / 2}, observer);
    return FileError::None;
}

FileError ReadGrammarFileLines(const std::filesystem::path& path, const GrammarLineObserver& observer,
                               GrammarRecord* pTrailer)
{
    InputFile file;
    if (const FileError error = file.Open(path); error != FileError::None)
        return error;
    GrammarLineStream stream(observer);
    // The buffer holds the unread rest of the piece before (from the unit that
    // is never looked at on), then the next piece read behind it.
    std::vector<char16_t> units(std::size_t{1} << 16);
    std::size_t nRest = 0;
    char carry = 0; // the odd byte of the piece before
    bool bCarry = false;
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
        if (!file.Read(bytes + have, want, got))
            return FileError::HardIO;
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
    return FileError::None;
}
