#pragma once

#include <string>
#include <string_view>

// The panel's period field: seconds between two timed examples.
namespace PeriodField {

inline constexpr int kMin = 10;
inline constexpr int kMax = 180;
inline constexpr int kDefault = 30;

enum class Error
{
    None,
    NotInteger, // "Enter an integer."
    OutOfRange, // "Enter an integer between 10 and 180."
};

struct Value
{
    Error error = Error::None;
    int nValue = 0; // the period when error is None
};

// Parses the field's text as a dialog's integer field does: blanks and tabs
// around a decimal number with an optional sign, nothing else; a number too
// large for an int counts as out of range.
Value Read(std::u16string_view text);

// The message for a refused text; empty for Error::None.
std::u16string ErrorText(Error error);

// The same for any integer field of a dialog with the range nMin..nMax: the
// settings window's fields read and refuse as the period field does, e.g.
// "Enter an integer between 70 and 97.".
Value ReadInRange(std::u16string_view text, int nMin, int nMax);
std::u16string ErrorTextInRange(Error error, int nMin, int nMax);

// One step of the field's arrow control (nDelta +1 or -1): starts from the
// number in the field, or from nLastPos when the field holds none, and stops
// at either end of the range nMin..nMax.
int Step(std::u16string_view text, int nLastPos, int nDelta, int nMin = kMin, int nMax = kMax);

// A stored period outside the range starts the panel with the default.
int FromSetting(int nStored);

} // namespace PeriodField
