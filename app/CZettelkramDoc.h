#pragma once

#include "grammar/GrammarStore.h"

// The document: owns the grammar store for the whole run. Its own file
// commands hold no data (Save writes an empty file).
class CZettelkramDoc
{
public:
    GrammarStore m_vecGrammar;
};
