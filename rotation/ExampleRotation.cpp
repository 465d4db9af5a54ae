#include "ExampleRotation.h"

void ExampleRotation::Build(const GrammarStore& store, const Rand& rand)
{
    const std::size_t n = EntryCount(store);
    m_vecOrder.clear();
    m_vecOrder.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        m_vecOrder.push_back(static_cast<unsigned>(i));
    if (!m_vecOrder.empty())
        Shuffle(m_vecOrder, rand);
    m_nPos = 0;
    m_bBuilt = true;
    m_bStepped = false;
}

int ExampleRotation::First() const
{
    return m_vecOrder.empty() ? -1 : static_cast<int>(m_vecOrder.front());
}

std::optional<std::size_t> ExampleRotation::FindLevelPos(const GrammarStore& store,
                                                         LevelFilter nLevelFilter) const
{
    const std::size_t n = m_vecOrder.size();
    if (n == 0 || m_nPos >= n)
        return std::nullopt;
    if (nLevelFilter == kLevelBoth)
        return m_nPos;
    for (std::size_t k = 0, p = m_nPos; k < n; ++k, p = (p + 1 == n ? 0 : p + 1)) {
        const unsigned nEntry = m_vecOrder[p];
        if (nEntry < EntryCount(store) && IsInPool(store[nEntry], nLevelFilter))
            return p;
    }
    return std::nullopt;
}

int ExampleRotation::Next(const GrammarStore& store, LevelFilter nLevelFilter, const Rand& rand)
{
    // The order holds every entry position once; a store reloaded with another
    // number of entries would leave it pointing past the end or missing some.
    if (!m_bBuilt || m_vecOrder.size() != EntryCount(store))
        Build(store, rand);

    // The first step starts at a random place: the entry number at place 1
    // of the shuffled order, itself a valid place. With one entry there is
    // no second place and nothing to rotate to.
    if (m_vecOrder.size() < 2)
        return -1;
    if (!m_bStepped) {
        m_nPos = m_vecOrder[1];
        m_bStepped = true;
    }

    const std::optional<std::size_t> found = FindLevelPos(store, nLevelFilter);
    if (!found)
        return -1;
    m_nPos = *found;
    const int nShow = static_cast<int>(m_vecOrder[m_nPos]);
    m_nPos = m_nPos + 1 > m_vecOrder.size() - 1 ? 0 : m_nPos + 1;
    return nShow;
}
