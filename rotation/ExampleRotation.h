#pragma once

#include "grammar/GrammarStore.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The panel's timed rotation: a shuffled order of the store's entry positions
// and the place of the next entry to show. The panel holds one for the run.
class ExampleRotation
{
public:
    using Rand = std::function<int()>;

    // Builds the order from positions 0 .. EntryCount - 1 (never the trailer
    // record) and shuffles it with `rand`; the rotation starts afresh.
    void Build(const GrammarStore& store, const Rand& rand);

    const std::vector<unsigned>& Order() const { return m_vecOrder; }
    std::size_t Pos() const { return m_nPos; }

    // The entry the start-up tick shows: the first of the order, -1 when the
    // store has no entry.
    int First() const;

    // The first place of the order, from the rotation position on and
    // wrapping once, whose entry passes the pool rule; none after one full
    // pass without a match.
    std::optional<std::size_t> FindLevelPos(const GrammarStore& store, LevelFilter nLevelFilter) const;

    // One rotation step: the store position to show next, or -1 when there is
    // nothing to show (fewer than two entries, or no entry passes the filter),
    // in which case the rotation stays where it is. An order that no longer
    // fits the store (it was reloaded since) is built again first, so no
    // position outside the store is ever given.
    int Next(const GrammarStore& store, LevelFilter nLevelFilter, const Rand& rand);

private:
    std::vector<unsigned> m_vecOrder;
    std::size_t m_nPos = 0;
    bool m_bBuilt = false;
    bool m_bStepped = false;
};
