/*
 * Joins the heading as UTF-16 text, with both numbers written by FormatInt.
 */
#include "GrammarHeading.h"

#include "grammar/FormatInt.h"

std::u16string FormatGrammarHeading(const GrammarRecord& record)
{
    return u"[Num:" + FormatInt(record.nNum) + u"] " + record.strGrammar + u"  (" + FormatInt(record.nLevel)
        + u"級文法)";
}
