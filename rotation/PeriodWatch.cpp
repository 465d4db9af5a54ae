/*
 * Compares the field's text with the last valid period and the last reported refusal, so that each
 * change is answered once.
 */
#include "PeriodWatch.h"

PeriodWatch::Result PeriodWatch::Check(std::u16string_view text, bool bMayReport)
{
    const PeriodField::Value value = PeriodField::Read(text);
    if (value.error == PeriodField::Error::None) {
        // A valid number clears the refusal, so the same bad text typed again later is reported
        // again.
        m_bRefused = false;
        if (value.nValue == m_nLastSeen)
            return {};
        m_nLastSeen = value.nValue;
        return {Action::NewPeriod, value.nValue, PeriodField::Error::None};
    }
    if (!bMayReport || (m_bRefused && text == m_strRefused))
        return {};
    m_bRefused = true;
    m_strRefused.assign(text);
    return {Action::Refuse, 0, value.error};
}
