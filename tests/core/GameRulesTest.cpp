/*
 * Plays the quiz rules against the fake host and compares their state, the host calls they make
 * and the canvas calls of a frame. A typical test loads a store, starts a game with a click,
 * answers by click or key, and runs the twelve frames that an answer's animation takes before it
 * looks at the result. The step of that animation is static: it outlasts a game and is shared by
 * rules objects. The later tests draw at random instead, and check misses against a tally of their
 * own and wrong words against the groups of confusable words.
 */
#include "grammar/ConfusableGroups.h"
#include "quiz/CGameRules.h"
#include "quiz/IGameCanvas.h"
#include "quiz/IGameHost.h"
#include "storage/GrammarLoad.h"

#include "GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// One canvas call, flattened so that calls of unlike kinds fit in one ordered list. For a
// background, x holds the lives shown and y the flag's rise, which is why tests read the flag as
// calls[0].y.
struct DrawCall
{
    std::string what;
    std::u16string text;
    int x = 0;
    int y = 0;
    GameFont font = GameFont::Small;
    bool bSelected = false;
};

// Paints nothing and keeps the calls in the order they came, so a test can tell what was drawn and
// what came first. Frames add up if one canvas is used for several; a test about a single frame
// needs a new canvas for it.
class RecordingCanvas : public IGameCanvas
{
public:
    void DrawBackground(int nLifeShown, int nFlagRise) override
    {
        calls.push_back({"background", {}, nLifeShown, nFlagRise});
    }
    void DrawText(const std::u16string& strText, int x, int y, GameFont font) override
    {
        calls.push_back({"text", strText, x, y, font});
    }
    void DrawButton(const std::u16string& strCaption, int x, int y, GameFont font, bool bSelected) override
    {
        calls.push_back({"button", strCaption, x, y, font, bSelected});
    }
    void DrawMario(int x, int y) override { calls.push_back({"mario", {}, x, y}); }
    void DrawKupa(int x, int y) override { calls.push_back({"kupa", {}, x, y}); }
    void DrawPipe(int x, int y) override { calls.push_back({"pipe", {}, x, y}); }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const DrawCall& c : calls)
            kinds.push_back(c.what);
        return kinds;
    }
    // Gives the first call of that kind, whatever its text when `text` is empty. The pointer leads
    // into `calls`, so a test may step to the call after it, but another draw on the same canvas
    // can move the vector and leave the pointer invalid.
    const DrawCall* Find(const std::string& what, const std::u16string& text = {}) const
    {
        for (const DrawCall& c : calls) {
            if (c.what == what && (text.empty() || c.text == text))
                return &c;
        }
        return nullptr;
    }

    std::vector<DrawCall> calls;
};

TEST_F(GameTest, TitleShowsListPositionOneAndStartAsksPositionTwo)
{
    // Ten entries with every draw 0 give the list [9, 0, 1, ..., 8]. The title stands at position
    // 1 of it; starting moves on to position 2, and 10 - 2 = 8 questions are left, counting the
    // one now asked.
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nCur, 1u);
    Start();
    EXPECT_TRUE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nCur, 2u);
    EXPECT_EQ(rules.State().m_nTextY, 20);
    EXPECT_EQ(rules.QuestionsLeft(), 8);
    EXPECT_EQ(host.log, (std::vector<std::string>{"ask:Level select:Do you want falling words?"}));
    EXPECT_EQ(rules.State().m_nChoice[rules.State().m_nAnswerPos], rules.State().m_vecQuestion[2]);
}

TEST_F(GameTest, QuestionListTakesThePoolOfTheLevelAndNeverTheTrailer)
{
    GrammarStore mixed = MakeStore(8);
    for (int i : {1, 4, 5})
        mixed[i].nLevel = 2;
    mixed[7].nLevel = 3;
    // The trailer has to stay a copy of the last entry, whose level was just changed.
    mixed.back() = mixed[7];
    host.nLevelFilter = 1;
    Load(mixed);
    // The list is shuffled, so it is sorted before the comparison. Level 1 leaves store positions
    // 0, 2, 3 and 6. Without a filter eight positions remain, not nine: the trailer at position 8
    // stays out.
    std::vector<unsigned> list = rules.State().m_vecQuestion;
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<unsigned>{0, 2, 3, 6}));

    host.nLevelFilter = 0;
    Load(mixed);
    EXPECT_EQ(rules.State().m_vecQuestion.size(), 8u);
}

struct AnswerCase
{
    int nLife;
    bool bRight;
    int nLifeAfter;
    int nScore;
};

TEST_F(GameTest, AnswersChangeScoreAndLivesAndTheCastleCatchesUpAfterTwelveFrames)
{
    // A right answer gives 20 points and one life, up to three lives. A wrong one takes 10 points
    // and one life, and the score may go below zero.
    const AnswerCase cases[] = {{3, true, 3, 20}, {1, true, 2, 20}, {3, false, 2, -10}, {1, false, 0, -10}};
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "lives " << c.nLife << (c.bRight ? " right" : " wrong"));
        Load(MakeStore(10));
        // A stored high score far above 20 points keeps "write:" entries out of the log, which is
        // compared whole below.
        host.nStoredHighScore = 1000;
        Start();
        rules.SetLivesForTests(c.nLife, c.nLife);
        const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
        Answer(c.bRight);
        host.log.clear();
        EXPECT_EQ(rules.State().m_nScore, c.nScore);
        EXPECT_EQ(rules.State().m_nLife, c.nLifeAfter);
        // The real lives change with the click, while the lives shown wait for the end of the
        // animation.
        EXPECT_EQ(rules.State().m_nLifeShown, c.nLife);
        EXPECT_EQ(store[nAsked].nIncorrect, c.bRight ? 0 : 1);
        EXPECT_EQ(rules.State().m_nCur, 3u);
        EXPECT_TRUE(rules.State().m_bPipeAnim);

        // Each frame moves the step on by 9, so eleven frames reach 99 with the animation still
        // running. The twelfth ends it, puts the step back to 0 and brings the shown lives level
        // with the real ones.
        for (int nFrame = 1; nFrame <= 11; ++nFrame) {
            rules.OnPaint();
            EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, 9 * nFrame);
        }
        EXPECT_EQ(host.Count("box:"), 0u);
        rules.OnPaint();
        EXPECT_FALSE(rules.State().m_bPipeAnim);
        EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, 0);
        EXPECT_EQ(rules.State().m_nLifeShown, c.nLifeAfter);
        EXPECT_FALSE(rules.State().m_bWrong);
        // The frame timer is stopped and started at the end of the animation in both cases; a miss
        // opens its box between the two.
        if (c.bRight) {
            EXPECT_EQ(host.log, (std::vector<std::string>{"stop", "start"}));
        } else {
            EXPECT_EQ(host.log, (std::vector<std::string>{"stop", "box:Corrent grammar", "start"}));
            EXPECT_EQ(host.messages.back(), rules.State().m_strLastWrong);
        }
        host.log.clear();
    }
}

TEST_F(GameTest, WrongAnswerAtZeroLivesShowsTheBoxThenLosesInTheSameFrame)
{
    Start();
    rules.SetLivesForTests(0, 0);
    Answer(false);
    // Having -1 lives does not end the game by itself. It goes on for eleven frames with 0 lives
    // shown, and the twelfth frame opens the box, lowers the shown lives and then loses the game.
    EXPECT_EQ(rules.State().m_nLife, -1);
    Frames(11);
    EXPECT_TRUE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nLifeShown, 0);
    host.log.clear();
    rules.OnPaint();
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"stop", "box:Corrent grammar", "start", "app", "save", "fill"}));
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(host.appMessages.back(),
              u"GameOver\nYou should be checking grammar one more time.\r\nIncorrent grammar "
              u"number\n\n[2][w2]ex 2");
}

TEST_F(GameTest, ClicksDuringThePipeAnimationOnlyMoveTheClickPoint)
{
    Start();
    Answer(true);
    Frames(3);
    // Three frames in, the step is 3 * 9 = 27. The clicks below may neither be judged nor start
    // the step again, though m_ptClick follows them.
    const unsigned nCur = rules.State().m_nCur;
    ClickAt({300, 200});
    EXPECT_EQ(rules.State().m_ptClick, (GamePoint{300, 200}));
    Answer(false);
    Answer(true);
    EXPECT_EQ(rules.State().m_nCur, nCur);
    EXPECT_EQ(rules.State().m_nScore, 20);
    EXPECT_TRUE(rules.State().m_bPipeAnim);
    EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, 27);
}

TEST_F(GameTest, FlagShowsTheShareOfRightAnswers)
{
    // The rise is the right answers' share of 128, rounded down: two right out of three give 256 /
    // 3 = 85. Before the first answer it is 0.
    const std::pair<const char*, int> cases[] = {{"", 0}, {"R", 128}, {"RW", 64}, {"RRW", 85}, {"WWW", 0}};
    for (const auto& [answers, nFlag] : cases) {
        SCOPED_TRACE(answers);
        Load(MakeStore(10));
        Start();
        for (const char* p = answers; *p; ++p) {
            Answer(*p == 'R');
            Frames(12);
        }
        EXPECT_EQ(rules.State().m_nFlagRise, nFlag);
    }
}

struct TimeOutCase
{
    int nStartY;
    int nLife;
    int nFrame; // the frame that passes the limit
    int nLifeAfter; // after the time-out; 99: the game is lost instead
    int nShownAfter;
};

TEST_F(GameTest, FallingSentenceTimesOutOnTheFrameOfItsLimit)
{
    // The sentence falls by 2 and is then compared with a limit that depends on the lives: 300 for
    // three, 340 for two, 390 for one, 500 for none. From y 20 with three lives, 140 frames reach
    // 300, which still passes, and frame 141 reaches 302. Starting at 30 saves five frames in each
    // case.
    const TimeOutCase cases[] = {
        {20, 3, 141, 1, 2}, {20, 2, 161, 0, 1}, {20, 1, 186, -1, 0}, {20, 0, 241, 99, 0},
        {30, 3, 136, 1, 2}, {30, 2, 156, 0, 1}, {30, 1, 181, -1, 0}, {30, 0, 236, 99, 0},
    };
    for (const TimeOutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.nStartY << " lives " << c.nLife);
        Load(MakeStore(10));
        Start(true);
        ASSERT_EQ(rules.State().m_nFallSpeed, 2);
        rules.SetLivesForTests(c.nLife, c.nLife);
        rules.SetTextYForTests(c.nStartY);
        const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
        host.log.clear();
        int nFrame = 0;
        // The first entry in the log marks the time-out. The bound of 400 lies above the slowest
        // case, 241 frames, and ends the loop if no time-out comes.
        while (host.log.empty() && nFrame < 400) {
            rules.OnPaint();
            ++nFrame;
        }
        EXPECT_EQ(nFrame, c.nFrame);
        // With no lives left the time-out loses the game outright: no box opens and the miss is
        // not counted, so the list in the message has no entries.
        if (c.nLifeAfter == 99) {
            EXPECT_EQ(host.log, (std::vector<std::string>{"app", "save", "fill"}));
            EXPECT_EQ(
                host.appMessages.back(),
                u"GameOver\nYou should be checking grammar one more time.\r\nIncorrent grammar number\n");
            EXPECT_EQ(store[nAsked].nIncorrect, 0);
            EXPECT_FALSE(rules.State().m_bPlaying);
        } else {
            EXPECT_EQ(host.log, (std::vector<std::string>{"stop", "box:Corrent grammar", "start"}));
            // A time-out takes two lives, but the castle shows only one fewer: three lives become
            // 1 with 2 shown. The sentence after a time-out starts at y 30, where the first of a
            // game starts at 20.
            EXPECT_EQ(rules.State().m_nLife, c.nLifeAfter);
            EXPECT_EQ(rules.State().m_nLifeShown, c.nShownAfter);
            EXPECT_EQ(rules.State().m_nScore, -10);
            EXPECT_EQ(rules.State().m_nTextY, 30);
            EXPECT_EQ(store[nAsked].nIncorrect, 1);
            EXPECT_EQ(rules.State().m_nCur, 3u);
            EXPECT_FALSE(rules.State().m_bWrong);
            EXPECT_FALSE(rules.State().m_bPipeAnim);
        }
    }
}

TEST_F(GameTest, AfterATimeOutARightAnswerShowsMarioAndNoBox)
{
    Start(true);
    // One frame is enough: 299 + 2 passes the limit of 300 for three lives.
    rules.SetTextYForTests(299);
    rules.OnPaint();
    ASSERT_EQ(rules.State().m_nLife, 1);
    ASSERT_EQ(rules.State().m_nLifeShown, 2);
    Answer(true);
    RecordingCanvas canvas;
    for (int i = 0; i < 12; ++i)
        rules.OnPaint(canvas);
    // The right answer raises the lives from 1 to 2, level with the 2 shown since the time-out.
    // The one box counted below is the time-out's own.
    EXPECT_EQ(canvas.Find("kupa"), nullptr);
    EXPECT_NE(canvas.Find("mario"), nullptr);
    EXPECT_EQ(host.Count("box:"), 1u);
    EXPECT_EQ(rules.State().m_nLife, 2);
    EXPECT_EQ(rules.State().m_nLifeShown, 2);
}

TEST_F(GameTest, TheLastAnswerEndsTheGameUnscoredWhateverItNames)
{
    for (bool bRight : {true, false}) {
        SCOPED_TRACE(bRight ? "right" : "wrong");
        // Four entries leave two questions, at list positions 2 and 3. The first is answered to
        // reach the last.
        Load(MakeStore(4));
        Start();
        Answer(true);
        Frames(12);
        ASSERT_EQ(rules.QuestionsLeft(), 1);
        const unsigned nLast = rules.State().m_vecQuestion[rules.State().m_nCur];
        host.log.clear();
        Answer(bRight);
        // The click ends the game at once, before the answer is judged and without an animation. A
        // wrong word therefore opens no box and adds nothing to the list or to the store.
        EXPECT_EQ(host.log, (std::vector<std::string>{"app", "save", "fill"}));
        EXPECT_EQ(host.appMessages.back(),
                  u"Congratulation\nYou should be checking grammar words\r\nIncorrent grammar number\n");
        EXPECT_EQ(store[nLast].nIncorrect, 0);
        EXPECT_FALSE(rules.State().m_bPlaying);
    }
}

TEST_F(GameTest, ATimeOutOnTheLastQuestionEndsTheGame)
{
    // Three entries are the fewest that start a game, and they leave a single question, at list
    // position 2.
    Load(MakeStore(3));
    Start(true);
    ASSERT_EQ(rules.QuestionsLeft(), 1);
    const unsigned nLast = rules.State().m_vecQuestion[rules.State().m_nCur];
    host.log.clear();
    rules.SetTextYForTests(299);
    rules.OnPaint();
    // A time-out on the last question is judged, unlike a click: the miss is counted, shown in its
    // box and listed, and the game ends in the same frame. It ends because the questions ran out,
    // with one life left, hence the congratulation.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"stop", "box:Corrent grammar", "start", "app", "save", "fill"}));
    EXPECT_EQ(store[nLast].nIncorrect, 1);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_LT(rules.State().m_nCur, rules.State().m_vecQuestion.size());
    EXPECT_EQ(host.appMessages.back(),
              u"Congratulation\nYou should be checking grammar words\r\n"
              u"Incorrent grammar number\n\n[2][w2]ex 2");
}

TEST_F(GameTest, WrongListAndEndMessageReadByteForByte)
{
    Load(MakeStore(40));
    Start();
    // The list is exchanged after the start, so the game stays at position 2 and now asks store
    // position 11, number 12. Position 33 follows, and position 5 is the last question, whose
    // click ends the game.
    rules.SetQuestionsForTests({0, 1, 11, 33, 5});
    Answer(false);
    Frames(12);
    // Texts are compared whole, with their spelling, spaces and line breaks. In the end message
    // \r\n stands before the list of misses, and plain \n everywhere else.
    EXPECT_EQ(host.messages.back(), u"Gramar number : 12\n[w12]\n -> ex 12");
    Answer(false);
    EXPECT_EQ(rules.State().m_strLastWrong, u"Gramar number : 34\n[w34]\n -> ex 34");
    EXPECT_EQ(rules.State().m_strWrongList, u"Incorrent grammar number\n\n[12][w12]ex 12\n[34][w34]ex 34");
    EXPECT_EQ(rules.State().m_vecWrong, (std::vector<int>{12, 34}));
    Frames(12);
    Answer(true);
    EXPECT_EQ(host.appMessages.back(),
              u"Congratulation\nYou should be checking grammar words\r\n"
              u"Incorrent grammar number\n\n[12][w12]ex 12\n[34][w34]ex 34");
}

TEST_F(GameTest, HighScoreIsWrittenInTheFramePassingItAndNeverLowered)
{
    // Two right answers make 40 points against a stored 30. The click passes the high score, but
    // the write waits for the next frame, and that same frame already draws the new value.
    host.nStoredHighScore = 30;
    Start();
    Answer(true);
    Frames(12);
    Answer(true);
    EXPECT_EQ(host.Count("write:"), 0u);
    EXPECT_EQ(rules.State().m_nHighScore, 30);
    RecordingCanvas canvas;
    rules.OnPaint(canvas);
    EXPECT_EQ(host.Count("write:"), 1u);
    EXPECT_EQ(host.nStoredHighScore, 40);
    const DrawCall* pLabel = canvas.Find("text", u"HighScore");
    ASSERT_NE(pLabel, nullptr);
    // A value is drawn right after its label, so the call that follows the label holds it.
    EXPECT_EQ((pLabel + 1)->text, u"40");

    // Losing points and ending lower leaves it.
    Frames(11);
    Answer(false);
    Frames(12);
    rules.OnBnClickedOk();
    Frames(3);
    EXPECT_EQ(host.nStoredHighScore, 40);
    EXPECT_EQ(rules.State().m_nHighScore, 40);

    // A negative score never becomes the high score.
    host.nStoredHighScore = 0;
    host.log.clear();
    Start();
    Answer(false);
    Frames(12);
    EXPECT_EQ(rules.State().m_nScore, -10);
    EXPECT_EQ(host.Count("write:"), 0u);
}

TEST_F(GameTest, AMissThenExitRaisesTheCountInMemoryWithoutSaving)
{
    Start();
    const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
    Answer(false);
    // Leaves the step at 4 * 9 = 36, in the middle of the animation, when Exit drops the game.
    Frames(4);
    ClickButton(CGameRules::kExitButton);
    EXPECT_EQ(store[nAsked].nIncorrect, 1);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(host.Count("hide"), 1u);
    EXPECT_EQ(host.Count("save"), 0u);
    // The step of the animation carries over into the next game.
    EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, 36);
    // From 36, seven frames reach 99 and the eighth ends the animation, where a step that began at
    // 0 would need twelve.
    Start();
    Answer(true);
    Frames(7);
    EXPECT_TRUE(rules.State().m_bPipeAnim);
    Frames(1);
    EXPECT_FALSE(rules.State().m_bPipeAnim);
}

TEST_F(GameTest, EndOfGameResetsShowsTheMessageThenSavesAndRefills)
{
    Start();
    host.log.clear();
    bool bResetAtBox = false;
    // Runs while the end message is open. By then the state must be that of the title screen,
    // because frames can be painted behind the box.
    host.onBox = [&] {
        const GameState state = rules.State();
        bResetAtBox = !state.m_bPlaying && state.m_nScore == 0 && state.m_nCur == 1;
    };
    rules.EndGame(false);
    EXPECT_TRUE(bResetAtBox);
    EXPECT_EQ(host.log, (std::vector<std::string>{"app", "save", "fill"}));
}

TEST_F(GameTest, TooShortAQuestionListRefusesGameStartAndStaysOnTitle)
{
    struct ShortCase
    {
        const char* name;
        bool bNoStore;
        GrammarStore store;
        int nFilter;
    };
    // Two of the six entries have level 2: the store is long enough for a game, but the filtered
    // list is not.
    GrammarStore mixed = MakeStore(6);
    mixed[2].nLevel = mixed[4].nLevel = 2;
    const ShortCase cases[] = {
        {"no store", true, {}, 0},
        {"empty store", false, {}, 0},
        {"one entry", false, MakeStore(1), 0},
        {"two entries", false, MakeStore(2), 0},
        {"two of the level", false, mixed, 2},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.nLevelFilter = c.nFilter;
        Load(c.store);
        if (c.bNoStore)
            rules.SetStore(nullptr);
        Start();
        EXPECT_FALSE(rules.State().m_bPlaying);
        // The refusal comes before the question about falling words, so its message is the only
        // entry, and nothing is saved or refilled.
        EXPECT_EQ(host.log, (std::vector<std::string>{"app"}));
        EXPECT_EQ(host.appMessages.back(), CGameRules::kTooFewText);
        RecordingCanvas canvas;
        rules.OnPaint(canvas);
        rules.OnPaint(canvas);
        const GameState state = rules.State();
        EXPECT_FALSE(state.m_bPlaying);
        // With entries in the list the position must lie inside it, so a list of one allows only 0
        // and not the title's usual 1. For an empty list the left side is the position alone,
        // which must then be 0.
        EXPECT_LE(state.m_nCur + (state.m_vecQuestion.empty() ? 0 : 1), state.m_vecQuestion.size());
        // The next Load resets the game through this pointer, so it has to lead to the store again
        // before then.
        rules.SetStore(&store);
    }
    host.nLevelFilter = 0;
    Load(MakeStore(3));
    Start();
    EXPECT_TRUE(rules.State().m_bPlaying);
}

TEST_F(GameTest, WrongWordSearchFallsBackWhenNoDrawQualifies)
{
    // Only the asked word has a comma: the other words are offered all the same.
    GrammarStore comma = MakeStore(5);
    comma[1].strGrammar = u"であれ,であれ";
    Load(comma);
    Start();
    // Draws of 0 keep naming list position 0, store position 4, whose word has no comma. The
    // search for a second two-part word has to give up after a while and take what there is.
    ASSERT_EQ(rules.State().m_vecQuestion[rules.State().m_nCur], 1u);
    for (int n = 0; n < 4; ++n) {
        if (n != rules.State().m_nAnswerPos) {
            EXPECT_NE(rules.State().m_nChoice[n], 1u);
        }
    }

    // Every draw names the asked entry itself.
    Load(MakeStore(3));
    // The shuffle draws from this function too, so the store is loaded again after it is set. With
    // every draw 2 the list is [1, 0, 2], the question is store position 2 and the answer sits on
    // button 2.
    host.fnRand = [] { return 2; };
    Load(MakeStore(3));
    Start();
    ASSERT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{1, 0, 2}));
    // List position 2 is the question itself, so no draw can fill a wrong button. All three get
    // the entry at list position 0 instead, which is store position 1.
    EXPECT_EQ(rules.State().m_nChoice, (std::array<unsigned, 4>{1, 1, 2, 1}));
}

TEST_F(GameTest, ACommaWordGetsCommaWrongWords)
{
    GrammarStore comma = MakeStore(6);
    comma[1].strGrammar = u"a,b";
    comma[3].strGrammar = u"c,d";
    Load(comma);
    Start();
    ASSERT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{5, 0, 1, 2, 3, 4}));
    // Asking position 1 again: draws of 0 name the word without a comma and
    // are drawn again for the same button.
    rules.SetCurrentQuestionForTests(1);
    // The first number puts the answer on button 1. For button 0 the two zeros name w6 and are
    // refused, then 4 names c,d. The numbers 0 and 4, then 4, then 4 are used for the other
    // buttons, one draw round for button 1 included, though it keeps the right word.
    host.script = {1, 0, 0, 4, 0, 4, 4, 4};
    rules.NextQuestion();
    ASSERT_EQ(rules.State().m_vecQuestion[rules.State().m_nCur], 1u);
    EXPECT_TRUE(host.script.empty());
    EXPECT_EQ(rules.State().m_nAnswerPos, 1);
    EXPECT_EQ(rules.State().m_nChoice, (std::array<unsigned, 4>{3, 1, 3, 3}));
}

// One search for wrong words with its draws written out. The script must be used up, so a case
// also fails when a word that should be refused is taken at the first draw.
struct FitCase
{
    const char* name;
    std::vector<std::pair<unsigned, std::u16string>> words; // store position, word
    const char* groups;
    std::deque<int> script;
    std::array<unsigned, 4> choices;
};

TEST_F(GameTest, WrongWordsNeverFitTheBlankOfTheRightOne)
{
    // The list is [5, 0, 1, 2, 3, 4]: a draw of n names list position n. The
    // question asked is store position 1 ("w2"); the first number places it
    // on button 3.
    const FitCase cases[] = {
        {"no groups", {}, "", {3, 3, 2, 0, 1, 5}, {2, 5, 0, 1}},
        {"groups of other words draw the same", {}, "w1\tw6\nw3\tw4\n", {3, 3, 2, 0, 1, 5}, {2, 5, 0, 1}},
        {"a word of its group is drawn again", {}, "w2\tw3\n", {3, 3, 4, 2, 0, 1, 3, 5}, {3, 5, 0, 1}},
        {"a word in several groups", {}, "w2\tw3\nw4\tw2\nw3\tw5\n", {3, 3, 4, 5, 0, 1, 5}, {4, 5, 0, 1}},
        {"the same word under another number", {{4, u"w2"}}, "", {3, 5, 3, 0, 1, 2, 5, 0}, {2, 5, 0, 1}},
        {"a two-part word and its group",
         {{1, u"a,b"}, {2, u"c,d"}, {3, u"e,f"}},
         "a,b\tc,d\n",
         {3, 3, 1, 4, 4, 4, 4},
         {3, 3, 3, 1}},
    };
    // In the first case 3 names w3 for button 0, and 2 names the question itself and is drawn
    // again. Then 0 and 1 fill buttons 1 and 2, and the last 5 is used up although button 3 keeps
    // the right word.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        GrammarStore fixture = MakeStore(6);
        // Changed words keep their numbers. With position 4 spelled w2, like the question, a draw
        // of 5 names it and is refused without any group: words are compared, not entries.
        for (const auto& [nPos, word] : c.words)
            fixture[nPos].strGrammar = word;
        // Sharing a group does not carry over from word to word. With w2-w3, w4-w2 and w3-w5, the
        // draws 3 and 4 name w3 and w4 and are refused, but 5 names w5 and is taken, since w5
        // meets w3 and not w2.
        ConfusableGroups groups;
        groups.AddText(c.groups);
        rules.SetConfusableGroups(&groups);
        Load(fixture);
        Start();
        ASSERT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{5, 0, 1, 2, 3, 4}));
        rules.SetCurrentQuestionForTests(1);
        // Set only now, so that the shuffle and the first question drew zeros. In the last case 3
        // names c,d, refused for its group, 1 names w1, refused for having one part, and each 4
        // names e,f, which is taken.
        host.script = c.script;
        rules.NextQuestion();
        ASSERT_EQ(rules.State().m_vecQuestion[rules.State().m_nCur], 1u);
        EXPECT_TRUE(host.script.empty());
        EXPECT_EQ(rules.State().m_nAnswerPos, 3);
        EXPECT_EQ(rules.State().m_nChoice, c.choices);
        // `groups` ends with this pass, while the rules go on to the next, so they must let go of
        // it here.
        rules.SetConfusableGroups(nullptr);
    }
}

TEST_F(GameTest, WhenOnlyWordsThatFitAreLeftTheyAreOfferedAndPickingOneIsNoMiss)
{
    // Every draw names list position 0 and places the answer on button 0.
    ConfusableGroups groups;
    groups.AddText("a,b\tc,d\nw1\tw2\tw3\tw4\n");
    rules.SetConfusableGroups(&groups);

    // A two-part word whose only two-part partner is of its group: words of
    // one part are offered rather than that partner.
    GrammarStore comma = MakeStore(5);
    comma[1].strGrammar = u"a,b";
    comma[3].strGrammar = u"c,d";
    Load(comma);
    Start();
    ASSERT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{4, 0, 1, 2, 3}));
    ASSERT_EQ(rules.State().m_vecQuestion[rules.State().m_nCur], 1u);
    // Each draw names w5, at list position 0. It has no comma but is taken before c,d, which would
    // fit the blank: keeping out words that fit ranks above matching the number of parts.
    EXPECT_EQ(rules.State().m_nChoice, (std::array<unsigned, 4>{1, 4, 4, 4}));

    // Every other entry is of the right word's group: they are offered all
    // the same, and picking one counts as right.
    Load(MakeStore(4));
    Start();
    ASSERT_EQ(rules.State().m_vecQuestion, (std::vector<unsigned>{3, 0, 1, 2}));
    ASSERT_EQ(rules.State().m_vecQuestion[rules.State().m_nCur], 1u);
    EXPECT_EQ(rules.State().m_nChoice, (std::array<unsigned, 4>{1, 3, 3, 3}));
    // Button 1 shows w4, which shares a group with the asked w2. The judgement goes by the word
    // and not by the button, so the click earns 20 points and leaves no miss in the list or the
    // store.
    Answer(false);
    EXPECT_EQ(rules.State().m_nScore, 20);
    EXPECT_EQ(rules.State().m_nLife, 3);
    EXPECT_TRUE(rules.State().m_vecWrong.empty());
    EXPECT_EQ(store[1].nIncorrect, 0);
    Frames(12);
    EXPECT_EQ(host.Count("box:"), 0u);
}

TEST_F(GameTest, AMissRaisesTheCountUpToTheTopOfItsRangeAndNoFurther)
{
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    // The count stops at the largest 32-bit value instead of overflowing: kMax - 1 still rises by
    // one, and kMax stays.
    const std::pair<int, int> cases[] = {{0, 1}, {41, 42}, {kMax - 1, kMax}, {kMax, kMax}};
    for (const auto& [nBefore, nAfter] : cases) {
        Load(MakeStore(10));
        Start();
        const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
        store[nAsked].nIncorrect = nBefore;
        Answer(false);
        EXPECT_EQ(store[nAsked].nIncorrect, nAfter) << nBefore;
    }
}

TEST_F(GameTest, HitBoxIsStrictlyInsideTheNormalButtonPicture)
{
    const GamePoint corner = CGameRules::kExitButton; // (623, 530), box 140 x 40
    // All four edges lie outside. With the corner at (623, 530), x hits from 624 to 762 and y from
    // 531 to 569, and each edge is tried with the other coordinate well inside.
    const std::pair<GamePoint, bool> cases[] = {
        {{623, 540}, false}, {{624, 540}, true}, {{763, 540}, false}, {{762, 540}, true},
        {{700, 530}, false}, {{700, 531}, true}, {{700, 570}, false}, {{700, 569}, true},
    };
    for (const auto& [pt, bHit] : cases) {
        rules.OnMouseMove(pt);
        EXPECT_EQ(rules.HitButton(corner.x, corner.y), bHit) << pt.x << "," << pt.y;
    }
    // Without a button picture nothing can be hit: the game cannot start.
    rules.SetButtonSize({});
    Start();
    EXPECT_FALSE(rules.State().m_bPlaying);
}

TEST_F(GameTest, ClicksUseTheLastMousePositionNotTheClickPoint)
{
    // Buttons are found from the last move, so a press reported at (0, 0) still starts the game,
    // and its own point only goes to m_ptClick. A click therefore needs both calls, the move
    // first, as ClickAt makes them.
    rules.OnMouseMove({CGameRules::kStartButton.x + 5, CGameRules::kStartButton.y + 5});
    rules.OnLButtonDown({0, 0});
    EXPECT_TRUE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_ptClick, (GamePoint{0, 0}));
    EXPECT_EQ(rules.State().m_nCur, 2u);
}

// A key is a click at the centre of the button it names: the same rules, the
// pipe starting there, and the pointer left where it was.
TEST_F(GameTest, KeysPressTheButtonInTheirPlaceAsAClickAtItsCentre)
{
    const GamePoint ptPointer{5, 5};
    rules.OnMouseMove(ptPointer);
    // A key that names no button on the screen gives false and leaves both the game and the host
    // alone.
    EXPECT_FALSE(rules.OnKey(u'1')) << "no answers on the title screen";
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_TRUE(host.log.empty());
    host.bYes = true;
    EXPECT_TRUE(rules.OnKey(u' '));
    EXPECT_TRUE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nFallSpeed, 2);
    // The centre is the corner plus (70, 20), half of the 140 by 40 button.
    EXPECT_EQ(rules.State().m_ptClick, Centre(CGameRules::kStartButton));
    EXPECT_EQ(host.log, (std::vector<std::string>{"ask:Level select:Do you want falling words?"}));
    EXPECT_FALSE(rules.OnKey(u' ')) << "no Game Start while playing";

    // Every draw 0 puts the answer on button 0: key 1 is right, 2 to 4 wrong.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        Load(MakeStore(10));
        Start();
        // Start moved the pointer onto the start button. It is moved away again so that the check
        // of m_ptMouse below shows whether the key touched it.
        rules.OnMouseMove(ptPointer);
        const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
        EXPECT_TRUE(rules.OnKey(static_cast<char16_t>(u'1' + n)));
        EXPECT_EQ(rules.State().m_nScore, n == 0 ? 20 : -10);
        EXPECT_EQ(store[nAsked].nIncorrect, n == 0 ? 0 : 1);
        EXPECT_TRUE(rules.State().m_bPipeAnim);
        EXPECT_EQ(rules.State().m_ptClick, Centre(CGameRules::kAnswerButtons[n]));
        EXPECT_EQ(rules.State().m_ptMouse, ptPointer);
        Frames(12);
        EXPECT_EQ(host.Count("box:Corrent grammar"), n == 0 ? 0u : 1u);
    }
}

TEST_F(GameTest, KeysAreTakenWhenAClickWouldBeAndOthersDoNothing)
{
    Start();
    // The digits on either side of 1 to 4 are among these, as are control characters and zero.
    for (char16_t ch : {u'0', u'5', u'y', u'\r', u'\x1b', char16_t{0}})
        EXPECT_FALSE(rules.OnKey(ch)) << static_cast<int>(ch);
    EXPECT_EQ(rules.State().m_nScore, 0);
    EXPECT_FALSE(rules.State().m_bPipeAnim);

    // During the pipe animation a key, as a click, answers nothing; it only
    // moves the pipe to its button, as a click there does.
    rules.OnKey(u'1');
    Frames(3);
    const unsigned nCur = rules.State().m_nCur;
    // True says that the key names a button on the screen, not that an answer was judged:
    // question, score and step stay as they were.
    EXPECT_TRUE(rules.OnKey(u'2'));
    EXPECT_EQ(rules.State().m_nCur, nCur);
    EXPECT_EQ(rules.State().m_nScore, 20);
    EXPECT_EQ(rules.State().m_ptClick, Centre(CGameRules::kAnswerButtons[1]));
    EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, 27);

    // The last question's key ends the game, as its click does.
    Frames(9);
    // The answer sits on button 0, so key 3 names a wrong word, and still the game ends with no
    // box and no miss.
    rules.SetCurrentQuestionForTests(static_cast<unsigned>(rules.State().m_vecQuestion.size() - 1));
    host.log.clear();
    EXPECT_TRUE(rules.OnKey(u'3'));
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(host.log, (std::vector<std::string>{"app", "save", "fill"}));
}

// What a screen reader is told is what the frame draws: the same buttons in
// the same places with the same captions, and the same heads-up lines.
TEST_F(GameTest, ButtonsAndHudLinesAreThoseTheFrameDraws)
{
    // Paints a frame and keeps the buttons and the texts of the heads-up column. That column
    // shares its x with the Exit button, which tells its texts from the sentence.
    const auto drawn = [&] {
        RecordingCanvas canvas;
        rules.OnPaint(canvas);
        std::vector<std::pair<std::u16string, GamePoint>> buttons;
        std::vector<std::u16string> texts;
        for (const DrawCall& c : canvas.calls) {
            if (c.what == "button")
                buttons.emplace_back(c.text, GamePoint{c.x, c.y});
            else if (c.what == "text" && c.x == CGameRules::kExitButton.x)
                texts.push_back(c.text);
        }
        return std::pair(buttons, texts);
    };
    const auto listed = [&] {
        std::vector<std::pair<std::u16string, GamePoint>> buttons;
        for (const GameButton& b : rules.Buttons())
            buttons.emplace_back(b.strCaption, b.ptCorner);
        std::vector<std::u16string> texts;
        for (const GameHudLine& line : rules.HudLines()) {
            texts.push_back(line.strLabel);
            texts.push_back(line.strValue);
        }
        return std::pair(buttons, texts);
    };
    // Gives one character for each button in order: its key, or - for a button without one.
    const auto keys = [&] {
        std::u16string str;
        for (const GameButton& b : rules.Buttons())
            str += b.chKey ? b.chKey : u'-';
        return str;
    };
    EXPECT_EQ(keys(), u" -");
    EXPECT_EQ(listed(), drawn());
    Start();
    Answer(true);
    Frames(12);
    EXPECT_EQ(keys(), u"1234-");
    // Listed before the frame is painted, because painting can move the game on.
    const auto before = listed();
    EXPECT_EQ(before, drawn());
    // Labels and values take turns, so the odd places hold values: 1 is the score and 3 the high
    // score.
    EXPECT_EQ(before.second[1], u"20");
    EXPECT_EQ(before.second[3], u"20") << "the high score caught up";
}

// A right answer is told once the score and lives hold it; a miss is told by
// its box, and the normal game's last click is not judged.
TEST_F(GameTest, ARightAnswerIsToldAfterItWasScored)
{
    Start();
    rules.SetLivesForTests(2, 2);
    std::vector<std::pair<int, int>> told;
    // Reads the state at the moment of the call, so a call made before the scoring would record
    // the old numbers.
    host.onRightScored = [&] { told.emplace_back(rules.State().m_nScore, rules.State().m_nLife); };
    Answer(true);
    Frames(12);
    Answer(false);
    Frames(12);
    Answer(true);
    // From two lives the first answer makes 20 points and three lives. The miss brings them to 10
    // and 2 and is not told here, and the next right answer makes 30 and 3.
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{20, 3}, {30, 3}}));
    Frames(12);
    rules.SetCurrentQuestionForTests(static_cast<unsigned>(rules.State().m_vecQuestion.size() - 1));
    Answer(true);
    EXPECT_EQ(host.nRightScored, 2);

    // A review judges its last answer: it is told before the game resets.
    told.clear();
    // A review starts with two entries, where a normal game needs three. Its last answer is
    // recorded with 40 points, which a call after the reset would have read as 0.
    rules.StartReview({3, 4});
    Answer(true);
    Frames(12);
    Answer(true);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{20, 3}, {40, 3}}));
    EXPECT_FALSE(rules.State().m_bPlaying);
}

TEST_F(GameTest, ExitAndOkResetAndHide)
{
    Start();
    Answer(true);
    // Comes in the middle of the answer's animation, which must not hold up the reset.
    rules.OnBnClickedOk();
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nScore, 0);
    EXPECT_EQ(host.Count("hide"), 1u);
    Start();
    ClickButton(CGameRules::kExitButton);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(host.Count("hide"), 2u);
}

TEST_F(GameTest, FramesInsideBoxesAreHarmless)
{
    int nNested = 0;
    // The fake host runs this for the outermost box only, so a box opened by one of these frames
    // does not start more of them.
    host.onBox = [&] {
        for (int i = 0; i < 3; ++i) {
            rules.OnPaint();
            ++nNested;
        }
    };
    // Falling-words question: play frames with the sentence standing still.
    Start(true);
    // The three frames ran while the question was open. The answer that sets the falling speed was
    // not known yet, so the sentence still stands at 20.
    EXPECT_EQ(nNested, 3);
    EXPECT_EQ(rules.State().m_nTextY, 20);
    EXPECT_EQ(rules.State().m_nFallSpeed, 2);

    // End of the answer: the box is shown once.
    Answer(false);
    Frames(12);
    EXPECT_EQ(host.Count("box:"), 1u);
    EXPECT_EQ(rules.State().m_nLifeShown, 2);

    // Time-out: one box, one miss.
    rules.SetTextYForTests(339);
    const unsigned nAsked = rules.State().m_vecQuestion[rules.State().m_nCur];
    // The miss left two lives, whose limit is 340, and 339 + 2 passes it. The frames inside the
    // box must not meet the same time-out again, or it would be counted twice and take more lives.
    rules.OnPaint();
    EXPECT_EQ(host.Count("box:"), 2u);
    EXPECT_EQ(store[nAsked].nIncorrect, 1);
    EXPECT_EQ(rules.State().m_nLife, 0);

    // End message: title frames behind it.
    rules.SetTextYForTests(499);
    // With no lives left the limit is 500, so 499 + 2 loses the game. The frames behind the
    // message are title frames, which is why the flag ends at its top, 128.
    rules.OnPaint();
    EXPECT_EQ(host.Count("app"), 1u);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(rules.State().m_nFlagRise, 128);
    EXPECT_EQ(host.Count("save"), 1u);
}

TEST_F(GameTest, TitleFrameDrawsFlagAtTopSentenceButtonsAndHud)
{
    // The level line shows what LevelChecked gives. The filter is still 0 here, so the line would
    // read differently if it followed that.
    host.nLevelChecked = 2;
    RecordingCanvas canvas;
    rules.OnPaint(canvas);
    ASSERT_GE(canvas.calls.size(), 4u);
    EXPECT_EQ(canvas.calls[0].what, "background");
    EXPECT_EQ(canvas.calls[0].y, 128);
    EXPECT_EQ(canvas.calls[1].text, u"ex 1");
    EXPECT_EQ(canvas.calls[1].y, 35);
    EXPECT_EQ(canvas.calls[1].font, GameFont::Large);
    EXPECT_EQ(canvas.calls[2].text, u" Game Start");
    EXPECT_EQ(canvas.calls[2].font, GameFont::Large);
    EXPECT_EQ(canvas.calls[3].text, u"    Exit");
    std::vector<std::pair<int, std::u16string>> hud;
    // From here the calls are labels and values in turn, each value 15 below its label and each
    // label 40 below the one before.
    for (std::size_t i = 4; i < canvas.calls.size(); ++i) {
        EXPECT_EQ(canvas.calls[i].x, 623);
        hud.emplace_back(canvas.calls[i].y, canvas.calls[i].text);
    }
    EXPECT_EQ(hud,
              (std::vector<std::pair<int, std::u16string>>{{15, u"Score"},
                                                           {30, u"0"},
                                                           {55, u"HighScore"},
                                                           {70, u"0"},
                                                           {95, u"JLPT Level"},
                                                           {110, u"Level 2 only"},
                                                           {135, u"Grammar number"},
                                                           {150, u"1"},
                                                           {175, u"Life"},
                                                           {190, u"3"},
                                                           {215, u"Having problems"},
                                                           {230, u"9"}}));
}

TEST_F(GameTest, TitleSentenceSweepsBetween25And305)
{
    std::vector<int> ys;
    // In steps of 5 the sentence goes from 35 to 305 by frame 55 and is back at 25 by frame 111,
    // so 120 frames cover both turns and the frame after each.
    for (int i = 0; i < 120; ++i) {
        rules.OnPaint();
        ys.push_back(CGameRules::ProcessState().m_nTitleY);
    }
    EXPECT_EQ(ys.front(), 35);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 305);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 25);
    const auto top = std::find(ys.begin(), ys.end(), 305);
    // The sentence turns at once: neither end is held for a second frame.
    EXPECT_EQ(*(top + 1), 300);
    const auto bottom = std::find(ys.begin(), ys.end(), 25);
    EXPECT_EQ(*(bottom + 1), 30);
}

TEST_F(GameTest, PlayFrameHidesTheSentenceDuringTheAnimationAndPicksTheSpriteAfterTheBox)
{
    Start();
    Answer(false);
    const GamePoint click = rules.State().m_ptClick;
    // Frames 1 to 11 run the animation, frame 12 ends it, and frame 13 is the first to show the
    // next question.
    for (int nFrame = 1; nFrame <= 13; ++nFrame) {
        SCOPED_TRACE(nFrame);
        RecordingCanvas canvas;
        rules.OnPaint(canvas);
        const DrawCall* pSentence = canvas.Find("text", u"ex 3");
        if (nFrame <= 12) {
            EXPECT_EQ(pSentence, nullptr);
            // Frame 12 opens the box before it draws the sprite. By then the miss is over, so
            // Mario is drawn even after a wrong answer.
            const DrawCall* pSprite = canvas.Find(nFrame < 12 ? "kupa" : "mario");
            ASSERT_NE(pSprite, nullptr);
            EXPECT_EQ(pSprite->x, click.x - 15);
            // The sprite begins 130 above the click and sinks by 9 a frame, to 121 above in frame
            // 1 and 31 above in frame 11. In frame 12 the step is 0 again, which puts it back at
            // 130.
            EXPECT_EQ(pSprite->y, click.y - 130 + (nFrame < 12 ? 9 * nFrame : 0));
            const std::vector<std::string> kinds = canvas.Kinds();
            EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 7),
                      (std::vector<std::string>{"background", nFrame < 12 ? "kupa" : "mario", "pipe",
                                                "button", "button", "button", "button"}));
        } else {
            ASSERT_NE(pSentence, nullptr);
            EXPECT_EQ(pSentence->y, 20);
        }
        EXPECT_EQ(canvas.Find("button", u" Game Start"), nullptr);
    }
}

TEST_F(GameTest, PlayFrameDrawsGameStartOnlyInTheFrameThatEndedTheGame)
{
    GrammarStore comma = MakeStore(10);
    comma[1].strGrammar = u"a,b";
    Load(comma);
    Start();
    // Shown lives below zero lose the game in the next frame, without an answer or an animation.
    rules.SetLivesForTests(-1, -1);
    RecordingCanvas first;
    rules.OnPaint(first);
    // The frame begins as a play frame and ends the game on its way, so it holds the answer
    // buttons and Game Start together. The small font tells this button from the title's own,
    // which is large.
    const DrawCall* pStart = first.Find("button", u" Game Start");
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(pStart->font, GameFont::Small);
    // The comma of a two-part word is drawn as ~ on its button.
    EXPECT_NE(first.Find("button", u"a~b"), nullptr);
    RecordingCanvas second;
    rules.OnPaint(second);
    EXPECT_EQ(second.calls[0].y, 128);
}

// A normal game with a fixed random source: the same list, questions and
// answer buttons, from as many draws, as the game has always made. Every
// answer but the last click is reported, each after its question was shown.
TEST_F(GameTest, AScriptedNormalGameAsksAsItAlwaysHasAndReportsItsAnswers)
{
    GrammarStore fixture = MakeStore(14);
    for (int i : {2, 5, 8, 11})
        fixture[i].strGrammar = u"p" + fixture[i].strGrammar + u",q";
    fixture.back() = fixture[13];
    ConfusableGroups groups;
    groups.AddText("w2\tw5\tw10\npw3,q\tpw9,q\n");
    rules.SetConfusableGroups(&groups);
    // The generator starts from a fixed seed and is written out here, so each run gets the same
    // numbers, from 0 to 32767.
    unsigned nSeed = 1;
    host.fnRand = [&nSeed] {
        nSeed = nSeed * 1103515245u + 12345u;
        return static_cast<int>((nSeed >> 16) & 0x7FFFu);
    };
    Load(fixture);

    // Question i: every fifth times out, every fifth from the third is missed.
    Start(true);
    // Holds the question list, then for each question its store position, the answer's button and
    // the four choices, and last the number of draws. One draw more or fewer changes what follows
    // it, so the comparison also fixes how often and in what order the rules draw.
    std::string trace;
    for (unsigned n : rules.State().m_vecQuestion)
        trace += std::to_string(n) + " ";
    trace += "|";
    for (int i = 0; rules.IsPlaying(); ++i) {
        const GameState state = rules.State();
        trace += std::to_string(state.m_vecQuestion[state.m_nCur]) + ":" + std::to_string(state.m_nAnswerPos)
            + ":";
        for (unsigned c : state.m_nChoice)
            trace += std::to_string(c) + ",";
        trace += " ";
        if (i % 5 == 4) {
            // Puts the sentence just short of the limit for the lives left, 300, 340 or 390, so
            // that the fall of 2 in the next frame passes it.
            rules.SetTextYForTests(state.m_nLife == 3 ? 299 : state.m_nLife == 2 ? 339 : 389);
            Frames(1);
        } else {
            Answer(i % 5 != 2);
            Frames(12);
        }
    }
    // Load does not set the counter back, so the draws of the fixture's own shuffle in SetUp are
    // part of the 232.
    trace += "|" + std::to_string(host.nRandCalls);
    EXPECT_EQ(trace,
              "6 8 12 3 2 11 9 0 7 5 13 1 4 10 |12:2:4,0,12,6, 3:3:13,4,7,3, 2:1:5,2,11,11, "
              "11:1:2,11,8,5, 9:2:7,0,9,10, 0:0:0,13,3,4, 7:0:7,2,3,9, 5:2:8,8,5,8, 13:3:0,11,7,13, "
              "1:1:0,1,10,10, 4:2:2,11,4,6, 10:0:10,2,3,8, |232");
    // Fourteen entries give twelve questions, from list position 2 on. All twelve are asked, but
    // the last click ends the game unjudged, which leaves eleven reports.
    EXPECT_EQ(host.hooks,
              (std::vector<std::string>{
                  "asked", "right:w13", "asked", "right:w4", "asked", "wrong:pw3,q", "asked", "right:pw12,q",
                  "asked", "wrong:w10", "asked", "right:w1", "asked", "right:w8",    "asked", "wrong:pw6,q",
                  "asked", "right:w14", "asked", "wrong:w2", "asked", "right:w5",    "asked"}));
}

TEST_F(GameTest, AnAnswerIsReportedWithItsQuestionBeforeTheGameMovesOn)
{
    enum class Act
    {
        Right,
        Wrong,
        TimeOut
    };
    struct ReportCase
    {
        const char* name;
        Act act;
        const char* groups;
        const char* hook;
    };
    // Every draw is 0: the question is store position 1 ("w2"), its answer on
    // button 0, and the other buttons show "w10" (which, with all ten words in
    // one group, fits the blank as well).
    const ReportCase cases[] = {
        {"right click", Act::Right, "", "right:w2"},
        {"wrong click", Act::Wrong, "", "wrong:w2"},
        {"time-out", Act::TimeOut, "", "wrong:w2"},
        {"a word that fits the blank as well", Act::Wrong, "w1\tw2\tw3\tw4\tw5\tw6\tw7\tw8\tw9\tw10\n",
         "right:w2"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConfusableGroups groups;
        groups.AddText(c.groups);
        rules.SetConfusableGroups(&groups);
        Load(MakeStore(10));
        Start(c.act == Act::TimeOut);
        const GameState before = rules.State();
        GameState atReport;
        // Stays -1 if no report comes, which then fails the check for 0 below.
        int nIncorrectAtReport = -1;
        host.onJudged = [&] {
            atReport = rules.State();
            nIncorrectAtReport = store[1].nIncorrect;
        };
        // Drops the "asked" of the start, so that the report must come first in the list.
        host.hooks.clear();
        if (c.act == Act::TimeOut) {
            rules.SetTextYForTests(299);
            Frames(1);
        } else {
            Answer(c.act == Act::Right);
            Frames(12);
        }
        EXPECT_EQ(host.hooks, (std::vector<std::string>{c.hook, "asked"}));
        // Nothing has moved at the time of the report: question, score, lives and the store's
        // count are as they were before the answer. A host can therefore still read the judged
        // question from the rules' state.
        EXPECT_EQ(atReport.m_nCur, before.m_nCur);
        EXPECT_EQ(atReport.m_nScore, before.m_nScore);
        EXPECT_EQ(atReport.m_nLife, before.m_nLife);
        EXPECT_EQ(nIncorrectAtReport, 0);
        EXPECT_EQ(rules.State().m_nCur, before.m_nCur + 1);
        // The function refers to variables of this pass and must not be called after it.
        host.onJudged = nullptr;
        rules.SetConfusableGroups(nullptr);
    }
}

TEST_F(GameTest, AQuestionIsAskedWhenItCanBeAnsweredAndNotOnTheTitleOrAfterALosingMiss)
{
    EXPECT_TRUE(host.hooks.empty());
    // Stays 99 if no box opens, so the 0 below proves both that the falling-words box came up and
    // that no question had been asked by then.
    std::size_t nHooksAtBox = 99;
    host.onBox = [&] { nHooksAtBox = host.hooks.size(); };
    Start(true);
    EXPECT_EQ(nHooksAtBox, 0u);
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"asked"}));

    // Shown again only when the answer's animation is over.
    host.onBox = nullptr;
    Answer(true);
    Frames(11);
    EXPECT_EQ(host.hooks.back(), "right:w2");
    Frames(1);
    EXPECT_EQ(host.hooks.back(), "asked");

    // The miss that loses the game asks nothing more.
    rules.SetLivesForTests(0, 0);
    host.hooks.clear();
    Answer(false);
    // The twelfth frame, which would otherwise ask the next question, loses the game here, so the
    // report of w3 stays alone.
    Frames(12);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_EQ(host.hooks, (std::vector<std::string>{"wrong:w3"}));
}

// Many games with random clicks, frames and boxes: the state stays inside its
// bounds and every recorded miss raises exactly one wrong-answer count.
TEST(GameRandomTest, ManyRandomGamesKeepTheInvariants)
{
    // The fixed seed gives the same games each time, so a failure can be repeated.
    std::mt19937 rng(20240601);
    std::size_t nGamesEnded = 0;
    int nMisses = 0;
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int nRun = 0; nRun < 40; ++nRun) {
        FakeHost host;
        host.fnRand = [&] { return pick(32768); };
        // From 0 to 13 entries, so stores too short to start a game come up as well.
        const int nEntries = pick(14);
        GrammarStore store;
        for (int i = 0; i < nEntries; ++i) {
            const std::string num = std::to_string(i + 1);
            std::u16string word = u"w" + std::u16string(num.begin(), num.end());
            if (pick(3) == 0)
                word += u",x";
            store.push_back({i + 1, word, u"s " + word, 1 + pick(2), 0});
        }
        if (!store.empty())
            store.push_back(store.back());
        const GrammarStore original = store;
        host.nLevelFilter = pick(3);
        // The step is shared by rules objects, so a new one can find it anywhere on its way, here
        // from 0 to 99.
        CGameRules::SetPipeStepForTests(pick(100));
        CGameRules rules(host, &store);
        rules.SetButtonSize({140, 40});
        rules.ResetGame();

        // Expected misses by entry number. They are gathered each time a game's list of wrong
        // answers is about to be lost: from the end message, before Exit or OK, and after the last
        // step.
        std::map<int, int> misses;
        // Each miss stands on a line of its own, such as "[12][w12]ex 12", and the number in its
        // first brackets is counted. Moving pos on by one keeps the search from finding the same
        // line again.
        const auto countEndMessage = [&](const std::u16string& msg) {
            for (std::size_t pos = 0; (pos = msg.find(u"\n[", pos)) != std::u16string::npos; ++pos) {
                const std::size_t end = msg.find(u']', pos);
                const std::u16string num = msg.substr(pos + 2, end - pos - 2);
                ++misses[std::stoi(std::string(num.begin(), num.end()))];
            }
        };
        // A failed ASSERT leaves only this lambda: the failure is recorded and the run goes on.
        const auto checkInvariants = [&] {
            const GameState state = rules.State();
            ASSERT_GE(state.m_nFlagRise, 0);
            ASSERT_LE(state.m_nFlagRise, 128);
            if (!state.m_vecQuestion.empty()) {
                ASSERT_LT(state.m_nCur, state.m_vecQuestion.size());
            }
            // Two below zero can be reached: a time-out at one life leaves -1 with the game still
            // on, and a wrong answer after that makes -2.
            ASSERT_GE(state.m_nLife, -2);
            ASSERT_LE(state.m_nLife, 3);
            ASSERT_GE(state.m_nAnswerPos, 0);
            ASSERT_LT(state.m_nAnswerPos, 4);
            // Questions start at list position 2 and each can be missed once, so position 2 allows
            // one miss and position 3 two. On the title, at position 1 or 0, the list must be
            // empty.
            ASSERT_LE(static_cast<int>(state.m_vecWrong.size()),
                      std::max(0, static_cast<int>(state.m_nCur) - 1));
        };
        host.onBox = [&] {
            // The game is already reset when its end message opens, so the misses can no longer be
            // read from the state and are taken from the text. A counted message is removed, so
            // that it is not counted twice.
            if (!host.appMessages.empty() && host.log.back() == "app") {
                const std::u16string& msg = host.appMessages.back();
                if (msg != CGameRules::kTooFewText) {
                    countEndMessage(msg);
                    host.appMessages.pop_back();
                }
            }
            // AskYesNo returns bYes after this function has run, so the draw decides the very
            // question that is open.
            host.bYes = pick(2) == 0;
            for (int i = pick(3); i > 0; --i) {
                rules.OnPaint();
                checkInvariants();
            }
        };

        const auto& answers = CGameRules::kAnswerButtons;
        const std::vector<GamePoint> targets = {CGameRules::kStartButton,
                                                CGameRules::kExitButton,
                                                answers[0],
                                                answers[1],
                                                answers[2],
                                                answers[3]};
        // Of five steps, on average two are clicks and two run frames. The fifth moves the
        // sentence down or, one time in twenty, presses OK.
        for (int nStep = 0; nStep < 3000; ++nStep) {
            switch (pick(5)) {
            case 0:
            case 1: {
                GamePoint pt{pick(765), pick(565)};
                if (pick(4) != 0) {
                    const GamePoint corner = targets[pick(6)];
                    // Offsets of 1 to 139 and 1 to 39 stay strictly inside a 140 by 40 button,
                    // whose edges do not count as hits.
                    pt = {corner.x + 1 + pick(139), corner.y + 1 + pick(39)};
                }
                // During play about one click in three goes to the right answer, whatever point
                // was drawn before.
                if (pick(3) == 0 && rules.IsPlaying()) {
                    const GamePoint right = answers[rules.State().m_nAnswerPos];
                    pt = {right.x + 2, right.y + 2};
                }
                rules.OnMouseMove(pt);
                // HitButton goes by the pointer, so it is asked after the move. It must also come
                // before the press, because Exit throws the list of misses away without an end
                // message.
                if (rules.HitButton(CGameRules::kExitButton.x, CGameRules::kExitButton.y)) {
                    for (int n : rules.State().m_vecWrong)
                        ++misses[n];
                }
                rules.OnLButtonDown(pt);
                break;
            }
            case 2:
            case 3:
                for (int i = 1 + pick(40); i > 0; --i) {
                    rules.OnPaint();
                    checkInvariants();
                }
                break;
            default:
                if (pick(20) == 0) {
                    for (int n : rules.State().m_vecWrong)
                        ++misses[n];
                    rules.OnBnClickedOk();
                } else {
                    rules.SetTextYForTests(rules.State().m_nTextY + pick(300)); // long stretches of falling
                }
                break;
            }
            checkInvariants();
        }
        // A game still running after the last step has its misses only in this list.
        for (int n : rules.State().m_vecWrong)
            ++misses[n];

        // Counts in the store add up over all the games of a run, since no reset clears them.
        // Entry numbers are positions plus one.
        for (int i = 0; i < nEntries; ++i)
            EXPECT_EQ(store[i].nIncorrect, misses[i + 1]) << "entry " << i + 1 << " in run " << nRun;
        // The trailer is no entry of its own and is never asked, so its count must not have risen
        // along with that of the entry it copies.
        if (!store.empty()) {
            EXPECT_EQ(store.back(), original.back());
        }
        EXPECT_EQ(host.Count("save"), host.Count("fill"));
        nGamesEnded += host.Count("save");
        for (const auto& [n, nCount] : misses)
            nMisses += nCount;
    }
    // The run must have played real games, not stood on the title screen.
    EXPECT_GT(nGamesEnded, 100u);
    EXPECT_GT(nMisses, 300);
}

// Plays question after question under every level filter and checks each
// wrong word offered against the groups; returns the questions checked.
int CheckManyQuestions(GrammarStore& store, const ConfusableGroups& groups, int nQuestions, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    FakeHost host;
    host.fnRand = [&] { return static_cast<int>(rng() % 32768); };
    // No button size is set, as nothing is clicked: the questions are made by calling NextQuestion
    // directly, without starting a game.
    CGameRules rules(host, &store);
    rules.SetConfusableGroups(&groups);
    int nChecked = 0;
    // Each pass shuffles anew and takes at most 100 questions. A pool long enough for a game
    // leaves at least two after the reset, so each pass checks something and the loop comes to an
    // end.
    while (nChecked < nQuestions) {
        // The filter changes with every hundred questions checked, going through 0, 1 and 2 and
        // round again.
        host.nLevelFilter = nChecked / 100 % 3;
        rules.ResetGame();
        // A pool too short for a game stops the check, and the caller sees it as a count below the
        // one it asked for.
        if (rules.State().m_vecQuestion.size() < CGameRules::kMinQuestions)
            return nChecked;
        for (int i = 0; i < 100 && rules.QuestionsLeft() > 1; ++i, ++nChecked) {
            rules.NextQuestion();
            const std::u16string& right = rules.CurrentEntry()->strGrammar;
            for (int n = 0; n < 4; ++n) {
                if (n == rules.State().m_nAnswerPos)
                    continue;
                const std::u16string& offered = store[rules.State().m_nChoice[n]].strGrammar;
                EXPECT_FALSE(groups.AreConfusable(right, offered))
                    << Narrow(right) << " offered " << Narrow(offered) << " ("
                    << rules.State().m_nChoice[n] + 1 << ")";
                // Stops at the first word that fits, so that one fault does not report a failure
                // for thousands of questions.
                if (groups.AreConfusable(right, offered))
                    return nChecked;
            }
        }
    }
    return nChecked;
}

TEST(GameConfusableTest, NoQuestionFromTheShippedFileOffersAWordOfTheRightOnesGroup)
{
    GrammarStore store;
    // The paths are macros given by the build. A file that cannot be read ends the test here,
    // before an empty store is checked.
    ASSERT_EQ(LoadGrammarFile(ZK_GRAMMAR_FILE, store), FileError::None) << ZK_GRAMMAR_FILE;
    const ConfusableGroups groups = ReadConfusableGroups({ZK_CONFUSABLE_FILE});
    // The count is compared as well, since a check that stopped early would have looked at too few
    // questions.
    EXPECT_GE(CheckManyQuestions(store, groups, 6000, 20261216), 6000);
}

TEST(GameConfusableTest, NoQuestionOffersAWordOfTheRightOnesGroupInAStoreOfManyGroups)
{
    // 600 entries of both levels, every fifth a two-part word, in 250 groups
    // of 2 to 6 words that overlap, two-part words among them.
    std::mt19937 rng(7);
    GrammarStore store;
    for (int i = 1; i <= 600; ++i) {
        const std::string num = std::to_string(i);
        const std::u16string u(num.begin(), num.end());
        // Number 5 gives the two-part word a5,b5 and number 6 the plain w6. Odd numbers have level
        // 2 and even ones level 1.
        store.push_back({i, i % 5 == 0 ? u"a" + u + u",b" + u : u"w" + u, u"ex", 1 + i % 2, 0});
    }
    store.push_back(store.back());
    ConfusableGroups groups;
    for (int nGroup = 0; nGroup < 250; ++nGroup) {
        std::vector<std::u16string> words;
        const bool bComma = nGroup % 4 == 0;
        // Draws 2 to 6 words. Nothing keeps a word from being drawn for several groups, which is
        // how they come to overlap.
        for (int n = 2 + static_cast<int>(rng() % 5); n > 0; --n) {
            // Two-part words stand at positions 4, 9 and so on up to 5 * 119 + 4 = 599. Every
            // fourth group takes its words from these alone, so two-part questions meet two-part
            // words that must be refused; the others draw from the whole store.
            const std::size_t nPos = bComma ? 5 * (rng() % 120) + 4 : rng() % 600;
            words.push_back(store[nPos].strGrammar);
        }
        groups.AddGroup(words);
    }
    ASSERT_GT(groups.GroupCount(), 200u);
    EXPECT_GE(CheckManyQuestions(store, groups, 6000, 1), 6000);
}

} // namespace
