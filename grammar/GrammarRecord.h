#pragma once

#include <cstdint>
#include <string>

// One grammar entry as the grammar file stores it and every window shows it.
struct GrammarRecord
{
    std::int32_t nNum = 0;
    std::u16string strGrammar;
    std::u16string strExample;
    std::int32_t nLevel = 0;
    std::int32_t nIncorrect = 0;

    bool operator==(const GrammarRecord&) const = default;
};

// A grammar word as an answer button and the pattern window show it: every
// comma of the word as "~".
inline std::u16string AnswerCaption(std::u16string strWord)
{
    for (char16_t& c : strWord) {
        if (c == u',')
            c = u'~';
    }
    return strWord;
}
