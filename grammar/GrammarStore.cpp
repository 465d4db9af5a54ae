/*
 * Decides which entries a level filter keeps and in what order they appear, working on indexes so
 * that no record is copied or moved. The two position builders share one scan, which stops before
 * the trailer record; SortPositions then reorders such an index list by one field. The indexes
 * hold only while the store keeps its layout, so a reload or an insertion calls for building them
 * again.
 */
#include "GrammarStore.h"

std::size_t FindGrammarWord(const GrammarStore& store, std::u16string_view strWord)
{
    std::size_t n = 0;
    for (const GrammarRecord& record : store) {
        if (record.strGrammar == strWord)
            break;
        ++n;
    }
    return n;
}

bool IsListed(const GrammarRecord& record, LevelFilter nLevelFilter)
{
    // The test shuts out the opposite level instead of asking for the chosen one: a record with
    // nLevel 3 is listed under filter 1 and filter 2, while IsInPool refuses it under both.
    if (nLevelFilter == kLevelOne)
        return record.nLevel != 2;
    if (nLevelFilter == kLevelTwo)
        return record.nLevel != 1;
    return true;
}

bool IsInPool(const GrammarRecord& record, LevelFilter nLevelFilter)
{
    return nLevelFilter == kLevelBoth || record.nLevel == nLevelFilter;
}

namespace {

template <typename Rule>
std::vector<unsigned> PositionsWhere(const GrammarStore& store, Rule rule)
{
    std::vector<unsigned> positions;
    const std::size_t n = EntryCount(store);
    positions.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (rule(store[i]))
            positions.push_back(static_cast<unsigned>(i));
    }
    return positions;
}

} // namespace

std::vector<unsigned> ListedPositions(const GrammarStore& store, LevelFilter nLevelFilter)
{
    return PositionsWhere(store, [&](const GrammarRecord& r) { return IsListed(r, nLevelFilter); });
}

std::vector<unsigned> PoolPositions(const GrammarStore& store, LevelFilter nLevelFilter)
{
    return PositionsWhere(store, [&](const GrammarRecord& r) { return IsInPool(r, nLevelFilter); });
}

void SortPositions(std::vector<unsigned>& positions, const GrammarStore& store, GrammarField field,
                   bool bDescending)
{
    const auto sortBy = [&](const auto& key) {
        // Descending swaps the operands instead of negating the result: equal keys must compare
        // false both ways, or the order would not be a valid one for the sort and ties would not
        // keep their places.
        std::stable_sort(positions.begin(), positions.end(), [&](unsigned a, unsigned b) {
            return bDescending ? key(store[b]) < key(store[a]) : key(store[a]) < key(store[b]);
        });
    };
    switch (field) {
    case GrammarField::Number:
        sortBy([](const GrammarRecord& r) { return r.nNum; });
        break;
    case GrammarField::Grammar:
        // The spelled-out reference return type spares a string copy at each comparison.
        sortBy([](const GrammarRecord& r) -> const std::u16string& { return r.strGrammar; });
        break;
    case GrammarField::Example:
        sortBy([](const GrammarRecord& r) -> const std::u16string& { return r.strExample; });
        break;
    case GrammarField::Level:
        sortBy([](const GrammarRecord& r) { return r.nLevel; });
        break;
    case GrammarField::Incorrect:
        sortBy([](const GrammarRecord& r) { return r.nIncorrect; });
        break;
    }
}
