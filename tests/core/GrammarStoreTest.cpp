#include "grammar/GrammarStore.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

GrammarRecord Entry(int nNum, std::u16string word, int nLevel)
{
    return GrammarRecord{nNum, std::move(word), u"例文", nLevel, 0};
}

// Entries of levels 1, 2, 3, 2 and the trailer record.
GrammarStore MixedStore()
{
    GrammarStore store{Entry(1, u"につけ", 1), Entry(2, u"ものの", 2), Entry(3, u"", 3),
                       Entry(4, u"ばかりに", 2)};
    store.push_back(store.back());
    return store;
}

// A random source that hands out scripted values in order.
struct Script
{
    std::deque<int> values;
    int calls = 0;
    int operator()()
    {
        ++calls;
        const int v = values.empty() ? 0 : values.front();
        if (!values.empty())
            values.pop_front();
        return v;
    }
};

TEST(GrammarStore, EmptyStoreCountsNoEntries)
{
    const GrammarStore empty;
    EXPECT_EQ(EntryCount(empty), 0u);
    EXPECT_TRUE(ListedPositions(empty, kLevelBoth).empty());
    EXPECT_TRUE(PoolPositions(empty, kLevelBoth).empty());
    EXPECT_EQ(FindGrammarWord(empty, u""), 0u);

    GrammarStore trailerOnly(1);
    EXPECT_EQ(EntryCount(trailerOnly), 0u);
    EXPECT_TRUE(ListedPositions(trailerOnly, kLevelBoth).empty());
}

TEST(GrammarStore, FindGrammarWordIsExactAndStopsAtTheFirstElement)
{
    const GrammarStore store = MixedStore();
    struct Case
    {
        std::u16string word;
        std::size_t expected;
    };
    const Case cases[] = {
        {u"につけ", 0},  {u"ばかりに", 3}, // the last entry, not the trailer copy after it
        {u"", 2}, // the first entry whose word is empty
        {u"ものの ", 5}, // a trailing blank is not trimmed
        {u"もの", 5}, // a part of a word does not match
        {u"ニツケ", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGrammarWord(store, c.word), c.expected);

    GrammarStore upper{GrammarRecord{1, u"ABC", u"", 1, 0}};
    upper.push_back(upper.back());
    EXPECT_EQ(FindGrammarWord(upper, u"abc"), 2u);
}

TEST(GrammarStore, ListAndPoolRulesPerFilter)
{
    const GrammarStore store = MixedStore();
    // Level 3 stays listed under every filter but enters the pool only with 0.
    EXPECT_EQ(ListedPositions(store, kLevelBoth), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(ListedPositions(store, kLevelOne), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(ListedPositions(store, kLevelTwo), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(PoolPositions(store, kLevelBoth), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(PoolPositions(store, kLevelOne), (std::vector<unsigned>{0}));
    EXPECT_EQ(PoolPositions(store, kLevelTwo), (std::vector<unsigned>{1, 3}));
}

// The list's sort: numbers as numbers (10 after 9), ties in the order given.
TEST(GrammarStore, SortPositionsByEachFieldKeepsTiesInOrder)
{
    GrammarStore store{GrammarRecord{10, u"ものの", u"b", 2, 3}, GrammarRecord{9, u"ばかりに", u"a", 1, 12},
                       GrammarRecord{2, u"につけ", u"c", 2, 3}, GrammarRecord{100, u"あげく", u"a", 1, 0}};
    store.push_back(store.back());
    struct Case
    {
        GrammarField field;
        bool bDescending;
        std::vector<unsigned> expected;
    } cases[] = {
        {GrammarField::Number, false, {2, 1, 0, 3}},   {GrammarField::Number, true, {3, 0, 1, 2}},
        {GrammarField::Grammar, false, {3, 2, 1, 0}},  {GrammarField::Example, false, {1, 3, 0, 2}},
        {GrammarField::Level, false, {1, 3, 0, 2}},    {GrammarField::Level, true, {0, 2, 1, 3}},
        {GrammarField::Incorrect, true, {1, 0, 2, 3}}, {GrammarField::Incorrect, false, {3, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> positions{0, 1, 2, 3};
        SortPositions(positions, store, c.field, c.bDescending);
        EXPECT_EQ(positions, c.expected) << static_cast<int>(c.field) << " " << c.bDescending;
    }
}

TEST(Shuffle, TwoElementsSwapExactlyOnAnEvenDraw)
{
    for (int draw : {0, 1, 2, 7, 32766, 32767}) {
        std::vector<unsigned> a{10, 20};
        Script rand{{draw}};
        Shuffle(a, rand);
        EXPECT_EQ(rand.calls, 1);
        EXPECT_EQ(a, (draw % 2 == 0 ? std::vector<unsigned>{20, 10} : std::vector<unsigned>{10, 20}))
            << "draw " << draw;
    }
}

TEST(Shuffle, FollowsTheDrawsFromTheFront)
{
    // i=1: 5 % 2 = 1 stays; i=2: 3 % 3 = 0 swaps a[2], a[0]; i=3: 6 % 4 = 2 swaps a[3], a[2].
    std::vector<unsigned> a{0, 1, 2, 3};
    Script rand{{5, 3, 6}};
    Shuffle(a, rand);
    EXPECT_EQ(a, (std::vector<unsigned>{2, 1, 3, 0}));

    std::vector<unsigned> none, one{42};
    Script unused;
    Shuffle(none, unused);
    Shuffle(one, unused);
    EXPECT_EQ(unused.calls, 0);
    EXPECT_EQ(one, std::vector<unsigned>{42});
}

TEST(Shuffle, WidensTheDrawAbove32768Elements)
{
    const unsigned n = 40000;
    std::vector<unsigned> a(n);
    for (unsigned i = 0; i < n; ++i)
        a[i] = i;
    Script rand;
    Shuffle(a, rand); // every draw 0: each step swaps with position 0
    // Steps 1..32766 draw once, steps 32767..39999 twice.
    EXPECT_EQ(rand.calls, 32766 + 2 * (n - 32767));

    // Widened draw: r = (1 << 15) | 2 = 32770 at i = 32769 picks j = 32770 % 32770 = 0.
    std::vector<unsigned> b(32771);
    for (unsigned i = 0; i < b.size(); ++i)
        b[i] = i;
    Script high;
    for (unsigned i = 1; i < 32767; ++i)
        high.values.push_back(static_cast<int>(i)); // j == i: no swap
    for (int v : {1, 32767, 1, 32768 - 1, 1, 2, 0, 0})
        high.values.push_back(v);
    Shuffle(b, high);
    // i=32767: r=(1<<15)|32767=65535 % 32768 = 32767 → stays
    // i=32768: r=(1<<15)|32767=65535 % 32769 = 32766 → swap 32768, 32766
    // i=32769: r=(1<<15)|2=32770 % 32770 = 0 → swap 32769, 0
    // i=32770: r=0 → swap 32770, 0
    EXPECT_EQ(b[32768], 32766u);
    EXPECT_EQ(b[32766], 32768u);
    EXPECT_EQ(b[32769], 0u);
    EXPECT_EQ(b[32770], 32769u);
    EXPECT_EQ(b[0], 32770u);
}

} // namespace
