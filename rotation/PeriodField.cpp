/*
 * Reads, checks and steps integers typed into a dialog field. ParseInteger does the parsing for
 * both reading and stepping; ReadInRange then turns its result into a value or an error, which
 * ErrorTextInRange words for the user. Read and ErrorText are the same two with the period's own
 * limits.
 */
#include "PeriodField.h"

#include "grammar/FormatInt.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace PeriodField {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The integer the text holds, saturated to the int range, if it holds one.
std::optional<long long> ParseInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        bNegative = text[i++] == u'-';
    const std::size_t nDigitsFrom = i;
    long long n = 0;
    // Capping at 2147483648 after each digit keeps n * 10 within long long however many digits
    // follow, and the capped value still exceeds every int maximum.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = std::min<long long>(n * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    // A sign or blanks alone are no number, and neither is "- 5", as digits must follow the sign
    // directly.
    if (i == nDigitsFrom)
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return bNegative ? -n : n;
}

} // namespace

Value ReadInRange(std::u16string_view text, int nMin, int nMax)
{
    const std::optional<long long> n = ParseInteger(text);
    if (!n)
        return {Error::NotInteger, 0};
    if (*n < nMin || *n > nMax)
        return {Error::OutOfRange, 0};
    return {Error::None, static_cast<int>(*n)};
}

std::u16string ErrorTextInRange(Error error, int nMin, int nMax)
{
    switch (error) {
    case Error::NotInteger:
        return u"Enter an integer.";
    case Error::OutOfRange: {
        return u"Enter an integer between " + FormatInt(nMin) + u" and " + FormatInt(nMax) + u".";
    }
    case Error::None:
        break;
    }
    return {};
}

Value Read(std::u16string_view text)
{
    return ReadInRange(text, kMin, kMax);
}

std::u16string ErrorText(Error error)
{
    return ErrorTextInRange(error, kMin, kMax);
}

int Step(std::u16string_view text, int nLastPos, int nDelta, int nMin, int nMax)
{
    // The limits may come in either order, since std::clamp needs the lower one first.
    const long long nLow = std::min(nMin, nMax);
    const long long nHigh = std::max(nMin, nMax);
    const std::optional<long long> n = ParseInteger(text);
    // Clamped before the step as well: with 10 to 180, "5" and +1 give 11, not 10, and "500" and
    // -1 give 179.
    const long long nFrom = std::clamp<long long>(n ? *n : nLastPos, nLow, nHigh);
    return static_cast<int>(std::clamp<long long>(nFrom + nDelta, nLow, nHigh));
}

int FromSetting(int nStored)
{
    return nStored >= kMin && nStored <= kMax ? nStored : kDefault;
}

} // namespace PeriodField
