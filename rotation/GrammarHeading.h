#pragma once

#include "grammar/GrammarRecord.h"

#include <string>

// The example box's heading line: "[Num:%d] %s  (%d級文法)" with the entry's
// number, word and level; two blanks before the parenthesis, the level a bare
// digit before 級文法.
std::u16string FormatGrammarHeading(const GrammarRecord& record);
