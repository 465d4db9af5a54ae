#pragma once

#include "PeriodField.h"

#include <string>
#include <string_view>

// Watches the period field before each event of the panel: a new valid
// period is taken at once; a refused text is reported once, not again on
// every following event while the user is still correcting it.
class PeriodWatch
{
public:
    enum class Action
    {
        None, // nothing changed, or the refusal is already reported or waits
        NewPeriod, // nPeriod is the new period
        Refuse, // report error once
    };

    struct Result
    {
        Action action = Action::None;
        int nPeriod = 0;
        PeriodField::Error error = PeriodField::Error::None;
    };

    explicit PeriodWatch(int nPeriod = PeriodField::kDefault) : m_nLastSeen(nPeriod) { }

    // Looks at the field's text. bMayReport is false while the user is typing
    // in the field, so that a number half typed ("1" on the way to "15") is
    // not refused; the refusal then comes when the field is left or the
    // fields are read back on purpose (search, Exit).
    Result Check(std::u16string_view text, bool bMayReport);

    int LastSeen() const { return m_nLastSeen; }

private:
    int m_nLastSeen;
    std::u16string m_strRefused;
    bool m_bRefused = false;
};
