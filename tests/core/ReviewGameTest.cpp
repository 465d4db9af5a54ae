/*
 * Plays review games, which ask a given list of store positions instead of the usual questions,
 * against a fake host and checks what the rules report and record. Most tests load a store, start
 * a review, click answers or let the text fall, run frames to reach the next question, then
 * compare the host's hooks, log and messages with exact lists. A position p in these stores stands
 * for the word "w(p+1)" in the ten-entry fixture, so position 7 is reported as "w8". Two tests use
 * seeded random play to check the wrong words offered and the match between questions, answers and
 * miss counts.
 */
#include "GameFixture.h"

#include "grammar/ConfusableGroups.h"
#include "quiz/GameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::u16string kCleared = CGameRules::kClearedText;
const std::u16string kLost = CGameRules::kLostText;
// The end message is the cleared or lost text, then this header, then one
// "\n[number][word]sentence" per missed word. With no miss it stops after the header, hence the
// name.
const std::u16string kNoMiss = CGameRules::kWrongListHeader;

// Looks at the stored word, not at the text on the button: "x,y" is two-part and "x~y" is not,
// though both are shown as the same text.
bool IsTwoPart(const std::u16string& strWord)
{
    return strWord.find(u',') != std::u16string::npos;
}

// The fixture's store has ten entries, "w1" to "w10", and every draw is 0:
// the answer sits on button 0, and the wrong words are the first that
// qualify, in store order.
class ReviewGameTest : public GameTest
{
protected:
    void Review(std::vector<unsigned> vecPositions, bool bFalling = false)
    {
        // StartReview asks the host whether words should fall, so the reply has to be in place
        // before the call.
        host.bYes = bFalling;
        rules.StartReview(std::move(vecPositions));
    }
    unsigned Asked() const
    {
        // m_vecQuestion holds store positions and m_nCur is an index into it, so the result can
        // index the store directly.
        const GameState state = rules.State();
        return state.m_vecQuestion[state.m_nCur];
    }
    // Gives the texts as the buttons show them. Two different stored words can have one caption,
    // so distinctness has to be checked on these and not on strGrammar.
    std::array<std::u16string, 4> Captions() const
    {
        std::array<std::u16string, 4> captions;
        for (std::size_t n = 0; n < captions.size(); ++n)
            captions[n] = AnswerCaption(store[rules.State().m_nChoice[n]].strGrammar);
        return captions;
    }
};

TEST_F(ReviewGameTest, AsksItsPatternsOnceInTheGivenOrderAndJudgesEveryAnswer)
{
    host.log.clear();
    Review({7, 2, 5});
    ASSERT_TRUE(rules.IsReview());
    ASSERT_TRUE(rules.IsPlaying());
    EXPECT_EQ(host.log, (std::vector<std::string>{"ask:Level select:Do you want falling words?"}));
    EXPECT_EQ(rules.QuestionsLeft(), 3);
    std::vector<unsigned> asked;
    std::vector<int> flags;
    for (bool bRight : {true, false, true}) {
        asked.push_back(Asked());
        flags.push_back(rules.State().m_nFlagRise);
        Answer(bRight);
        // The frames bring up the next question, which the next pass reads through Asked() before
        // it answers.
        Frames(12);
    }
    EXPECT_EQ(asked, (std::vector<unsigned>{7, 2, 5}));
    EXPECT_EQ(flags, (std::vector<int>{0, 128, 64}));
    // Each question is announced before its answer is reported, and no "asked" follows the last
    // answer.
    EXPECT_EQ(host.hooks,
              (std::vector<std::string>{"asked", "right:w8", "asked", "wrong:w3", "asked", "right:w6"}));

    // The miss counts, boxes and high score of a normal game; the last right
    // answer scores before the end.
    EXPECT_EQ(store[2].nIncorrect, 1);
    EXPECT_EQ(host.Count("box:Corrent grammar"), 1u);
    EXPECT_EQ(host.nStoredHighScore, 30);
    EXPECT_EQ(host.appMessages.back(), kCleared + kNoMiss + u"\n[3][w3]ex 3");
    // Saving and refilling belong to the end of the review, so three answers still give one of
    // each.
    EXPECT_EQ(host.Count("save"), 1u);
    EXPECT_EQ(host.Count("fill"), 1u);
    EXPECT_FALSE(rules.IsPlaying());
    EXPECT_FALSE(rules.IsReview());
}

TEST_F(ReviewGameTest, AReviewOfOneQuestionJudgesItAndEnds)
{
    Review({4});
    ASSERT_EQ(rules.QuestionsLeft(), 1);
    EXPECT_EQ(Asked(), 4u);
    host.log.clear();
    Answer(true);
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"asked", "right:w5"}));
    // The answer that ends the review does everything within the click, with no frames run. The
    // high score is written before the end message, and with no miss no box appears.
    EXPECT_EQ(host.log, (std::vector<std::string>{"write:20", "app", "save", "fill"}));
    EXPECT_EQ(host.appMessages.back(), kCleared + kNoMiss);
    EXPECT_FALSE(rules.IsReview());
}

TEST_F(ReviewGameTest, ALastMissIsRecordedThenTheReviewEndsClearedOrLost)
{
    // A click costs one life and the review is lost when the lives fall below zero: from 1 a click
    // leaves 0 and clears, from 0 it leaves -1 and loses. A time-out from 3 leaves 1 and clears,
    // from 1 it leaves -1 and loses.
    struct LastMissCase
    {
        const char* name;
        bool bTimeOut;
        int nLife;
        bool bCleared;
    };
    const LastMissCase cases[] = {
        {"click, three lives", false, 3, true}, {"click, one life", false, 1, true},
        {"click, last life", false, 0, false},  {"time-out, three lives", true, 3, true},
        {"time-out, one life", true, 1, false}, // a time-out costs two lives
    };
    for (const LastMissCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, as the miss count of "w3" is expected to be exactly 1 every
        // time.
        Load(MakeStore(10));
        host.hooks.clear();
        // Falling words are switched on for the time-out cases only. Position 5 is answered right
        // first, so that the miss falls on the review's last question.
        Review({5, 2}, c.bTimeOut);
        Answer(true);
        Frames(12);
        ASSERT_EQ(Asked(), 2u);
        rules.SetLivesForTests(c.nLife, c.nLife);
        // Cleared after the first answer so that the exact list below holds the events of the last
        // miss alone.
        host.log.clear();
        if (c.bTimeOut) {
            // The height is chosen so that a single frame brings the time-out: 299 with three
            // lives, 389 with one.
            rules.SetTextYForTests(c.nLife == 3 ? 299 : 389);
            Frames(1);
        } else {
            Answer(false);
        }
        // The order is the same for a click and a time-out, cleared or lost: the miss is shown
        // first, then the end message, then the save. A miss writes no high score.
        EXPECT_EQ(host.log,
                  (std::vector<std::string>{"stop", "box:Corrent grammar", "start", "app", "save", "fill"}));
        EXPECT_EQ(host.messages.back(), u"Gramar number : 3\n[w3]\n -> ex 3");
        EXPECT_EQ(host.hooks.back(), "wrong:w3");
        EXPECT_EQ(store[2].nIncorrect, 1);
        EXPECT_EQ(host.appMessages.back(), (c.bCleared ? kCleared : kLost) + kNoMiss + u"\n[3][w3]ex 3");
        EXPECT_FALSE(rules.IsPlaying());
        EXPECT_FALSE(rules.IsReview());
    }
}

TEST_F(ReviewGameTest, AMissOnTheLastLifeLosesTheReviewBeforeItsEnd)
{
    Review({1, 2, 3});
    rules.SetLivesForTests(0, 0);
    Answer(false);
    // The frames would bring up the next question if the review went on; the hooks show that none
    // was asked.
    Frames(12);
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"asked", "wrong:w2"}));
    EXPECT_EQ(host.appMessages.back(), kLost + kNoMiss + u"\n[2][w2]ex 2");
    EXPECT_FALSE(rules.IsReview());
}

// Reviews of a few patterns of a store with two-part words, words of one
// group, the same word under two numbers and a level to leave out, played
// with many random sources: every question shows four texts, its wrong words
// never fit the blank, have the right word's shape and come from the whole
// level pool, well beyond the review's own patterns.
TEST_F(ReviewGameTest, WrongWordsAreFourTextsOfTheRightShapeFromTheWholeLevelPool)
{
    GrammarStore fixture;
    for (int i = 0; i < 40; ++i) {
        const std::string num = std::to_string(i + 1);
        const std::u16string u(num.begin(), num.end());
        // Every fifth word, from position 0, is two-part, and every fourth, from position 3, is at
        // level 2 and so outside the pool.
        fixture.push_back(
            {i + 1, i % 5 == 0 ? u"a" + u + u",b" + u : u"w" + u, u"ex", i % 4 == 3 ? 2 : 1, 0});
    }
    // Positions 12 and 22 now repeat the words at 1 and 21, both level 1. When one of a pair is
    // asked, the other must not be offered as a wrong word.
    fixture[12].strGrammar = u"w2";
    fixture[22].strGrammar = u"w22";
    // A store ends in a trailer record that is not an entry; without this copy the last real word
    // would take that place.
    fixture.push_back(fixture.back());
    ConfusableGroups groups;
    groups.AddText("w2\tw3\tw5\na1,b1\ta6,b6\n");
    rules.SetConfusableGroups(&groups);
    host.nLevelFilter = kLevelOne;
    Load(fixture);

    // Position 1 is "w2", with a group and a twin; position 0 is "a1,b1", two-part with a group;
    // position 21 is "w22", with a twin and no group.
    const std::vector<unsigned> review = {1, 0, 21};
    std::map<unsigned, std::set<std::u16string>> offered; // question -> wrong texts offered
    // The fixed seed makes every run draw the same sequence, so the coverage check at the end
    // gives a repeatable result.
    std::mt19937 rng(5);
    host.fnRand = [&] { return static_cast<int>(rng() % 32768); };
    for (int nRun = 0; nRun < 150; ++nRun) {
        Review(review);
        while (rules.IsPlaying()) {
            const unsigned q = Asked();
            const std::u16string& right = store[q].strGrammar;
            const std::array<std::u16string, 4> captions = Captions();
            ASSERT_EQ(std::set<std::u16string>(captions.begin(), captions.end()).size(), 4u);
            // m_nChoice holds a store position for each button, and m_nAnswerPos is the button
            // with the right word.
            ASSERT_EQ(rules.State().m_nChoice[rules.State().m_nAnswerPos], q);
            for (int n = 0; n < 4; ++n) {
                if (n == rules.State().m_nAnswerPos)
                    continue;
                const GrammarRecord& wrong = store[rules.State().m_nChoice[n]];
                EXPECT_EQ(wrong.nLevel, 1) << Narrow(wrong.strGrammar);
                EXPECT_NE(wrong.strGrammar, right);
                EXPECT_FALSE(groups.AreConfusable(right, wrong.strGrammar)) << Narrow(wrong.strGrammar);
                EXPECT_EQ(IsTwoPart(wrong.strGrammar), IsTwoPart(right)) << Narrow(wrong.strGrammar);
                offered[q].insert(wrong.strGrammar);
            }
            Answer(true);
            Frames(12);
        }
    }
    // Every word that qualifies is offered at some point: the draws cover the pool.
    for (unsigned q : review) {
        std::set<std::u16string> qualifying;
        for (unsigned c : PoolPositions(store, kLevelOne)) {
            const std::u16string& word = store[c].strGrammar;
            if (word != store[q].strGrammar && !groups.AreConfusable(store[q].strGrammar, word)
                && IsTwoPart(word) == IsTwoPart(store[q].strGrammar))
                qualifying.insert(word);
        }
        // The tightest case is position 0: the level has six two-part words, and without "a1,b1"
        // itself and its group partner "a6,b6" four remain, one more than the three wrong buttons
        // need.
        EXPECT_GT(qualifying.size(), 3u);
        // Equality works both ways: nothing unfit was offered, and nothing fit was left out over
        // 150 runs of three wrong words each.
        EXPECT_EQ(offered[q], qualifying) << "question " << q;
    }
    // The groups are local to this test while the rules belong to the fixture, so the pointer is
    // taken back before they go out of scope.
    rules.SetConfusableGroups(nullptr);
}

TEST_F(ReviewGameTest, WrongWordsFallBackToOtherShapesThenRepeatsOnATinyPool)
{
    // Since every draw is 0, the choices can be traced by hand. Words of the right shape come
    // first, then other shapes, then repeats: for "a,b" the partner "c,d" gives 1, and "w3" and
    // "w4" give 2 and 3. A word that fits the blank is not used even as a last resort; the right
    // word itself is repeated instead.
    struct FallbackCase
    {
        const char* name;
        std::vector<std::pair<std::u16string, int>> entries; // word, level
        const char* groups;
        std::array<unsigned, 4> choices; // the question is store position 0
    };
    const FallbackCase cases[] = {
        {"one two-part partner, one-part words for the rest",
         {{u"a,b", 1}, {u"c,d", 1}, {u"w3", 1}, {u"w4", 1}, {u"w5", 1}},
         "",
         {0, 1, 2, 3}},
        {"a word shown as the same text is left out",
         {{u"a,b", 1}, {u"x,y", 1}, {u"x~y", 1}, {u"w4", 1}, {u"w5", 1}},
         "",
         {0, 1, 3, 4}},
        {"the same text as the right word is left out",
         {{u"a,b", 1}, {u"a~b", 1}, {u"w3", 1}, {u"w4", 1}, {u"w5", 1}},
         "",
         {0, 2, 3, 4}},
        {"two other words: one is offered twice", {{u"w1", 1}, {u"w2", 1}, {u"w3", 1}}, "", {0, 1, 2, 1}},
        {"one other word", {{u"w1", 1}, {u"w2", 1}}, "", {0, 1, 1, 1}},
        {"no other word", {{u"w1", 1}}, "", {0, 0, 0, 0}},
        {"every other word fits the blank",
         {{u"w1", 1}, {u"w2", 1}, {u"w3", 1}},
         "w1\tw2\tw3\n",
         {0, 0, 0, 0}},
        {"words of the other level are not drawn",
         {{u"w1", 1}, {u"w2", 2}, {u"w3", 2}, {u"w4", 1}, {u"w5", 2}},
         "",
         {0, 3, 3, 3}},
    };
    host.nLevelFilter = kLevelOne;
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        GrammarStore fixture;
        for (const auto& [word, nLevel] : c.entries)
            fixture.push_back({static_cast<int>(fixture.size()) + 1, word, u"ex", nLevel, 0});
        fixture.push_back(fixture.back());
        ConfusableGroups groups;
        groups.AddText(c.groups);
        rules.SetConfusableGroups(&groups);
        Load(fixture);
        Review({0});
        ASSERT_TRUE(rules.IsPlaying());
        EXPECT_EQ(rules.State().m_nChoice, c.choices);
        // OK ends the running review, so the next case loads its store with no game in play.
        rules.OnBnClickedOk();
        rules.SetConfusableGroups(nullptr);
    }
}

TEST_F(ReviewGameTest, AfterTheReviewGameStartPlaysANormalGame)
{
    // The first ending answers both questions, the other two stop at the first one.
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"played to its end",
         [&] {
             Answer(true);
             Frames(12);
             Answer(false);
         }},
        {"Exit", [&] { ClickButton(CGameRules::kExitButton); }},
        {"OK", [&] { rules.OnBnClickedOk(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        Load(MakeStore(10));
        Review({4, 6});
        end();
        EXPECT_FALSE(rules.IsPlaying());
        EXPECT_FALSE(rules.IsReview());
        // The same index is expected after all three endings, though they leave the review at
        // different questions. The normal game then goes on to 2, which leaves 10 - 2 = 8
        // questions.
        EXPECT_EQ(rules.State().m_nCur, 1u);
        Start();
        EXPECT_FALSE(rules.IsReview());
        EXPECT_EQ(rules.State().m_nCur, 2u);
        EXPECT_EQ(rules.State().m_vecQuestion.size(), 10u);
        EXPECT_EQ(rules.QuestionsLeft(), 8);
    }
}

TEST_F(ReviewGameTest, PositionsThatNameNoEntryAreLeftOut)
{
    // Position 10 is the trailer record of the ten entries.
    const std::vector<unsigned> before = rules.State().m_vecQuestion;
    // An empty list and one with no valid position behave alike: nothing is asked of the host and
    // the earlier question list stays as it was.
    for (const std::vector<unsigned>& positions : {std::vector<unsigned>{}, std::vector<unsigned>{10, 99}}) {
        Review(positions);
        EXPECT_FALSE(rules.IsPlaying());
        EXPECT_FALSE(rules.IsReview());
        EXPECT_TRUE(host.log.empty());
        EXPECT_EQ(rules.State().m_vecQuestion, before);
    }
    Review({99, 3, 10});
    EXPECT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{3}));
}

// Random reviews played with random clicks, frames and long falls: the
// answers are reported in the review's order, each once and after its
// question was asked, and every miss reported is a miss counted.
TEST(ReviewRandomTest, EveryAnswerOfARandomReviewIsReportedOnceInOrderAndEveryMissCounted)
{
    std::mt19937 rng(11);
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int nReported = 0;
    for (int nRun = 0; nRun < 80; ++nRun) {
        SCOPED_TRACE(nRun);
        FakeHost host;
        host.fnRand = [&] { return pick(32768); };
        GrammarStore store;
        // At least one entry, so that back() below has a record to copy and the review is never
        // empty.
        for (int i = 0, nEntries = 1 + pick(12); i < nEntries; ++i) {
            const std::string num = std::to_string(i + 1);
            std::u16string word = u"w" + std::u16string(num.begin(), num.end());
            if (pick(3) == 0)
                word += u",x";
            store.push_back({i + 1, word, u"s " + word, 1 + pick(2), 0});
        }
        store.push_back(store.back());
        CGameRules::ResetProcessStateForTests();
        CGameRules rules(host, &store);
        rules.SetButtonSize({140, 40});
        rules.ResetGame();
        std::vector<unsigned> review(EntryCount(store));
        for (unsigned n = 0; n < review.size(); ++n)
            review[n] = n;
        std::shuffle(review.begin(), review.end(), rng);
        // Shuffling and then cutting gives 1 up to all of the positions, in random order and
        // without repeats.
        review.resize(1 + pick(static_cast<int>(review.size())));
        host.bYes = pick(2) == 0;
        rules.StartReview(review);

        for (int nStep = 0; rules.IsPlaying(); ++nStep) {
            // After 2000 steps only clicks are made, so a run cannot go on for ever without
            // answering.
            const int nAction = nStep < 2000 ? pick(4) : 0;
            if (nAction == 0) {
                // Two clicks in three go to the right button and the third to a random one, which
                // may also be right, so reviews mix right answers and misses.
                const int n = pick(3) == 0 ? pick(4) : rules.State().m_nAnswerPos;
                const GamePoint corner = CGameRules::kAnswerButtons[n];
                rules.OnMouseMove({corner.x + 5, corner.y + 5});
                rules.OnLButtonDown({corner.x + 5, corner.y + 5});
            } else if (nAction == 3 && !rules.State().m_bPipeAnim) {
                // A long fall; the sentence falls only some 24 pixels in an animation.
                rules.SetTextYForTests(rules.State().m_nTextY + pick(300));
            } else {
                // Runs 1 to 30 frames, but stops as soon as the review ends. A long fall drawn
                // during the animation also comes here.
                for (int i = pick(30); i >= 0 && rules.IsPlaying(); --i)
                    rules.OnPaint();
            }
        }

        // "asked", then its answer, in turn; the answers name the review's words in order.
        int nMisses = 0;
        for (std::size_t n = 0; n < host.hooks.size(); ++n) {
            const std::string& hook = host.hooks[n];
            if (n % 2 == 0) {
                ASSERT_EQ(hook, "asked");
                continue;
            }
            // "right:" and "wrong:" are both six characters long, so substr(6) below gives the
            // word in either case.
            const bool bRight = hook.rfind("right:", 0) == 0;
            nMisses += bRight ? 0 : 1;
            // Hooks come in pairs, so n / 2 is the question's place in the review: hook 5 is the
            // answer to review[2]. A lost review has fewer pairs than positions.
            ASSERT_LT(n / 2, review.size());
            EXPECT_EQ(hook.substr(6), Narrow(store[review[n / 2]].strGrammar));
            ++nReported;
        }
        int nCounted = 0;
        // The trailer is not counted, as it is a copy and not an entry.
        for (std::size_t i = 0; i < EntryCount(store); ++i)
            nCounted += store[i].nIncorrect;
        EXPECT_EQ(nCounted, nMisses);
        EXPECT_EQ(host.Count("save"), 1u);
        EXPECT_FALSE(rules.IsReview());
    }
    // Guards against a test that passes because hardly anything was played: 80 runs must give more
    // than 200 answers, above 2.5 a run.
    EXPECT_GT(nReported, 200);
}

} // namespace
