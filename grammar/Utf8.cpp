/*
 * Converts between UTF-8 and UTF-16, strict in one direction and lenient in the other. Utf8ToUtf16
 * and IsUtf8 share DecodeUtf8, so they accept exactly the same input, while Utf16ToUtf8 writes its
 * non-ASCII output through AppendUtf8 and substitutes for unpaired surrogates instead of failing.
 */
#include "Utf8.h"

// The value is not checked here, so callers must pass a valid code point. U+3042 takes three
// bytes: 0xE0 | 3, 0x80 | 1 and 0x80 | 2, that is E3 81 82.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// Calls fn(cp) for every code point of `text`, in order; false at the first
// byte that breaks UTF-8 (overlong forms, surrogates and values past
// U+10FFFF break it too).
template <typename Fn>
bool DecodeUtf8(std::string_view text, Fn&& fn)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes; checking first keeps the loop below inside the text.
        // A final E3 81 has 2 bytes left with extra 2 and is refused.
        if (text.size() - i <= static_cast<std::size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        fn(cp);
        i += 1 + extra;
    }
    return true;
}

} // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    const bool bValid = DecodeUtf8(text, [&out](char32_t cp) {
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    // Code points before the bad byte are already in out, so the partial result is dropped.
    if (!bValid)
        return std::nullopt;
    return out;
}

bool IsUtf8(std::string_view text)
{
    return DecodeUtf8(text, [](char32_t) {});
}

std::string Utf16ToUtf8(std::u16string_view text, std::string_view (*lone)(char16_t, char (&)[8]))
{
    std::string out;
    // A single unit takes at most three bytes and a surrogate pair four for its two units, so only
    // text from lone can need more.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                   && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (lone) {
                char buffer[8];
                // The returned view may point into buffer, so it is appended before buffer goes
                // out of scope.
                out += lone(c, buffer);
            } else {
                AppendUtf8(out, 0xFFFD);
            }
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::string PathUtf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    // Copies the bytes one by one because char8_t strings do not convert to std::string.
    return {text.begin(), text.end()};
}
