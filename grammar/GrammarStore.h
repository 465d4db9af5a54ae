#pragma once

#include "GrammarRecord.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// The in-memory grammar store: after a load it holds the entries followed by
// one trailer record (a copy of the last entry). Before any successful load it
// is empty and holds no trailer record.
using GrammarStore = std::vector<GrammarRecord>;

// Level filter values shared by the panel, the list and the game.
enum LevelFilter : int
{
    kLevelBoth = 0,
    kLevelOne = 1,
    kLevelTwo = 2,
};

// Number of entries, never counting the trailer record. An empty store (no
// load yet) has no entries: use this instead of size() - 1 everywhere.
inline std::size_t EntryCount(const GrammarStore& store)
{
    return store.empty() ? 0 : store.size() - 1;
}

// Position of the first element, trailer included, whose word equals strWord
// unit for unit; store.size() when there is none.
std::size_t FindGrammarWord(const GrammarStore& store, std::u16string_view strWord);

// List rule: with filter 1 level-2 entries are hidden, with filter 2 level-1
// entries; an entry of any other level is always listed.
bool IsListed(const GrammarRecord& record, LevelFilter nLevelFilter);

// Pool rule (rotation and game questions): filter 0 takes every entry, 1 and 2
// only entries of exactly that level.
bool IsInPool(const GrammarRecord& record, LevelFilter nLevelFilter);

// Entry positions (trailer excluded) that the list rule / pool rule keeps, in
// store order.
std::vector<unsigned> ListedPositions(const GrammarStore& store, LevelFilter nLevelFilter);
std::vector<unsigned> PoolPositions(const GrammarStore& store, LevelFilter nLevelFilter);

// A field of the record, as the list's columns show them.
enum class GrammarField : int
{
    Number,
    Grammar,
    Example,
    Level,
    Incorrect,
};

// Sorts positions by a field of the records they name: numbers as numbers,
// texts unit by unit; ties keep the order the positions had (a stable sort).
void SortPositions(std::vector<unsigned>& positions, const GrammarStore& store, GrammarField field,
                   bool bDescending);

// Fisher-Yates from the front with 15-bit draws, as the program has always
// shuffled: one draw per step below 32768 elements, widened draws above.
// `rand` is any callable returning int (std::rand in the program).
template <typename Rand>
void Shuffle(std::vector<unsigned>& a, Rand&& rand)
{
    for (std::size_t i = 1; i < a.size(); ++i) {
        std::uint32_t r = static_cast<std::uint32_t>(rand()) & 0x7FFFu;
        std::uint32_t range = 0x7FFFu;
        while (range < i + 1 && range != 0xFFFFFFFFu) {
            r = (r << 15) | (static_cast<std::uint32_t>(rand()) & 0x7FFFu);
            range = (range << 15) | 0x7FFFu;
        }
        const std::size_t j = r % (i + 1);
        if (j != i)
            std::swap(a[i], a[j]);
    }
}
