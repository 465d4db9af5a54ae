#include "rotation/ExampleRotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Entries numbered 1.. with the given levels, followed by the trailer record.
GrammarStore StoreOfLevels(const std::vector<int>& levels)
{
    GrammarStore store;
    for (std::size_t i = 0; i < levels.size(); ++i)
        store.push_back(GrammarRecord{static_cast<std::int32_t>(i + 1), u"w", u"e", levels[i], 0});
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

// Draws i at step i of the shuffle, which leaves the order as built: 0, 1, 2, ...
ExampleRotation::Rand KeepOrder()
{
    auto next = std::make_shared<int>(0);
    return [next] { return ++*next; };
}

// Always draws 0: the shuffle of n positions gives n-1, 0, 1, ..., n-2.
ExampleRotation::Rand AlwaysZero()
{
    return [] { return 0; };
}

std::vector<int> Steps(ExampleRotation& rotation, const GrammarStore& store, LevelFilter nFilter, int n,
                       const ExampleRotation::Rand& rand = AlwaysZero())
{
    std::vector<int> shown;
    for (int i = 0; i < n; ++i)
        shown.push_back(rotation.Next(store, nFilter, rand));
    return shown;
}

} // namespace

TEST(ExampleRotation, BuildsTheShuffledOrderOfEntriesWithoutTheTrailer)
{
    const GrammarStore store = StoreOfLevels({1, 2, 1, 2});
    ExampleRotation rotation;
    rotation.Build(store, AlwaysZero());
    EXPECT_EQ(rotation.Order(), (std::vector<unsigned>{3, 0, 1, 2}));
    EXPECT_EQ(rotation.First(), 3); // the start-up tick shows it whatever the filter
}

TEST(ExampleRotation, FilterBothShowsEveryEntryOncePerCycleStartingAtElementOne)
{
    const GrammarStore store = StoreOfLevels({1, 2, 1, 2, 3});
    ExampleRotation rotation;
    rotation.Build(store, AlwaysZero()); // order 4, 0, 1, 2, 3
    // The first step starts at the place named by element 1 of the order (0).
    EXPECT_EQ(Steps(rotation, store, kLevelBoth, 10), (std::vector<int>{4, 0, 1, 2, 3, 4, 0, 1, 2, 3}));
}

TEST(ExampleRotation, LevelFilterPassesOverOtherLevelsInTheSameOrder)
{
    const GrammarStore store = StoreOfLevels({1, 2, 1, 2, 3, 1});
    ExampleRotation rotation;
    rotation.Build(store, KeepOrder()); // order 0..5, first place 1
    EXPECT_EQ(Steps(rotation, store, kLevelOne, 4), (std::vector<int>{2, 5, 0, 2}));

    ExampleRotation levelTwo;
    levelTwo.Build(store, KeepOrder());
    // Level 3 enters only with the filter at 0.
    EXPECT_EQ(Steps(levelTwo, store, kLevelTwo, 3), (std::vector<int>{1, 3, 1}));
}

TEST(ExampleRotation, ALevelChangeGoesOnFromWhereTheRotationStood)
{
    const GrammarStore store = StoreOfLevels({1, 1, 1, 2, 1, 2});
    ExampleRotation rotation;
    rotation.Build(store, KeepOrder());
    EXPECT_EQ(Steps(rotation, store, kLevelBoth, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(rotation.Pos(), 3u);
    EXPECT_EQ(Steps(rotation, store, kLevelTwo, 3), (std::vector<int>{3, 5, 3}));
    EXPECT_EQ(Steps(rotation, store, kLevelBoth, 2), (std::vector<int>{4, 5}));
}

TEST(ExampleRotation, StoresTooSmallToRotateShowWhatTheyHaveAndStayIdle)
{
    struct Case
    {
        const char* name;
        GrammarStore store;
        int first;
    };
    GrammarStore trailerOnly(1); // an empty file: only the trailer record
    const Case cases[] = {
        {"no load", GrammarStore{}, -1},
        {"empty file", trailerOnly, -1},
        {"one entry", StoreOfLevels({2}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExampleRotation rotation;
        rotation.Build(c.store, AlwaysZero());
        EXPECT_EQ(rotation.First(), c.first);
        for (LevelFilter nFilter : {kLevelBoth, kLevelOne, kLevelTwo})
            EXPECT_EQ(Steps(rotation, c.store, nFilter, 3), (std::vector<int>{-1, -1, -1}));
    }
}

TEST(ExampleRotation, AFilterNoEntryPassesGivesUpAfterOnePass)
{
    const GrammarStore store = StoreOfLevels({1, 1, 3, 1});
    ExampleRotation rotation;
    rotation.Build(store, KeepOrder());
    EXPECT_FALSE(rotation.FindLevelPos(store, kLevelTwo));
    EXPECT_EQ(Steps(rotation, store, kLevelTwo, 2), (std::vector<int>{-1, -1}));
    // The rotation did not move and goes on normally under a filter that matches.
    EXPECT_EQ(Steps(rotation, store, kLevelOne, 3), (std::vector<int>{1, 3, 0}));
}

TEST(ExampleRotation, AReloadedStoreIsNeverIndexedOutside)
{
    const GrammarStore big = StoreOfLevels({1, 2, 1, 2, 1, 2, 1, 2});
    ExampleRotation rotation;
    rotation.Build(big, AlwaysZero());
    Steps(rotation, big, kLevelBoth, 6); // the rotation stands far into the order

    const GrammarStore small = StoreOfLevels({2, 1});
    const std::vector<int> shown = Steps(rotation, small, kLevelOne, 4);
    for (int n : shown)
        EXPECT_EQ(n, 1);
    EXPECT_EQ(rotation.Order().size(), 2u);

    EXPECT_EQ(Steps(rotation, GrammarStore{}, kLevelBoth, 2), (std::vector<int>{-1, -1}));

    // A store that grows again brings every entry back into the cycle.
    std::vector<int> cycle = Steps(rotation, big, kLevelBoth, 8);
    std::sort(cycle.begin(), cycle.end());
    EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}
