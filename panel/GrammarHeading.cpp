/*
 * Builds a grammar record's heading line; number 12 at level 2 starts with "[Num:12] " and ends
 * with "(2級文法)".
 */
#include "GrammarHeading.h"

#include <string>

namespace {

std::u16string Decimal(std::int32_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::u16string FormatGrammarHeading(const GrammarRecord& record)
{
    return u"[Num:" + Decimal(record.nNum) + u"] " + record.strGrammar + u"  ("
        + Decimal(record.nLevel) + u"級文法)";
}
