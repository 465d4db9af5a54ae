#pragma once

#include "grammar/GrammarStore.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class ConfusableGroups;
class IGameCanvas;
class IGameHost;

struct GamePoint
{
    int x = 0;
    int y = 0;
    bool operator==(const GamePoint&) const = default;
};

struct GameSize
{
    int cx = 0;
    int cy = 0;
};

// A button the screen shows: its caption as drawn, the key that presses it
// (0 for none) and its top-left corner; it is as large as the button picture.
struct GameButton
{
    std::u16string strCaption;
    char16_t chKey = 0;
    GamePoint ptCorner;
    bool operator==(const GameButton&) const = default;
};

// A line of the heads-up display: its label and the value below it.
struct GameHudLine
{
    std::u16string strLabel;
    std::u16string strValue;
    bool operator==(const GameHudLine&) const = default;
};

// What the game stands at: the rules keep it in one of these and State()
// hands out a copy, which the window and the tests read. The defaults are
// those of a window just made.
struct GameState
{
    int m_nHighScore = 0;
    int m_nScore = 0;
    bool m_bPlaying = false;
    bool m_bPipeAnim = false;
    bool m_bWrong = false;
    int m_nLife = 3;
    int m_nLifeShown = 3;
    int m_nTextY = 30;
    int m_nFlagRise = 0;
    int m_nFallSpeed = 0;
    std::vector<unsigned> m_vecQuestion;
    std::vector<int> m_vecWrong;
    std::u16string m_strWrongList;
    std::u16string m_strLastWrong;
    std::array<unsigned, 4> m_nChoice{};
    int m_nAnswerPos = 0;
    unsigned m_nCur = 0;
    // Outside every button until the pointer first moves over the window.
    GamePoint m_ptMouse{-1, -1};
    GamePoint m_ptClick;
};

// What lives as long as the process, across games and windows: the pipe
// animation and the title sentence go on where the last window left them.
struct GameProcessState
{
    int m_nPipeStep = 0;
    int m_nTitleY = 30;
    bool m_bTitleDown = true;
};

// The grammar game's state and every rule of it: questions, answers, lives,
// time-outs, the pipe animation, the high score, and the order in which one
// frame draws and steps. Plain C++; the window and the tests supply the
// outside world through IGameHost and the drawing through IGameCanvas.
class CGameRules
{
public:
    // A game needs three questions: the list positions 0 and 1 are never asked.
    static constexpr std::size_t kMinQuestions = 3;
    // Draws per answer button before the wrong-word search gives up drawing.
    static constexpr int kMaxWrongWordDraws = 1000;

    // The game's texts are spelled as the program has always shown them
    // ("Incorrent", "Corrent grammar", "Congratulation"): learners know them
    // so, and they are kept on purpose.
    static constexpr const char16_t* kWrongListHeader = u"Incorrent grammar number\n";
    static constexpr const char16_t* kFallingWordsText = u"Do you want falling words?";
    static constexpr const char16_t* kFallingWordsCaption = u"Level select";
    static constexpr const char16_t* kCorrentCaption = u"Corrent grammar";
    static constexpr const char16_t* kClearedText =
        u"Congratulation\nYou should be checking grammar words\r\n";
    static constexpr const char16_t* kLostText =
        u"GameOver\nYou should be checking grammar one more time.\r\n";
    static constexpr const char16_t* kTooFewText =
        u"There are not enough grammar entries for a game.\n"
        u"A game needs at least 3 entries of the chosen JLPT level.";
    static constexpr const char16_t* kStartCaption = u" Game Start";
    static constexpr const char16_t* kExitCaption = u"    Exit";

    // Top-left corners of the buttons; each is as large as the button picture.
    static constexpr GamePoint kStartButton{623, 450};
    static constexpr GamePoint kExitButton{623, 530};
    static constexpr std::array<GamePoint, 4> kAnswerButtons{GamePoint{15, 520}, GamePoint{165, 520},
                                                             GamePoint{315, 520}, GamePoint{465, 520}};

    // pStore may be null or empty: the game then has no questions.
    CGameRules(IGameHost& host, GrammarStore* pStore);

    // The store the next reset draws its questions from; may be null.
    void SetStore(GrammarStore* pStore) { m_pStore = pStore; }
    GrammarStore* Store() const { return m_pStore; }
    // Words that fit each other's blanks; null for none. They are offered as
    // wrong answers for each other only when the list holds nothing else.
    void SetConfusableGroups(const ConfusableGroups* pConfusable) { m_pConfusable = pConfusable; }
    const ConfusableGroups* Confusable() const { return m_pConfusable; }
    // Size of the normal button picture: the hit box of every button.
    void SetButtonSize(GameSize szButton) { m_szButton = szButton; }
    GameSize ButtonSize() const { return m_szButton; }

    // Title-screen state with a fresh, shuffled question list; a review ends
    // here too, so the next Game Start plays a normal game.
    void ResetGame();
    // Starts a review: the entries at these store positions are asked once
    // each, in this order, the first one first, and every answer is judged,
    // the last one included. Its wrong words come from the level's whole
    // pool. Positions that name no entry are left out; with none left
    // nothing changes.
    // vecSentences, when given, holds the sentence each is asked with (an
    // empty one: the entry's own); a review rotates through a pattern's
    // sentences, the normal game always asks the entry's own.
    void StartReview(std::vector<unsigned> vecPositions, std::vector<std::u16string> vecSentences = {});
    // The sentence the current question shows: the review's, or the entry's
    // own; empty when nothing is asked.
    const std::u16string& SentenceAsked() const;
    bool IsReview() const { return m_bReview; }
    // Moves to the next question and places its answers and the flag. Does
    // nothing when the list has no next question.
    void NextQuestion();
    // Bookkeeping of a miss on the current question.
    void RecordWrongAnswer();
    // Starts a game; refused with a message while the list is too short.
    void StartGame();
    void EndGame(bool bCleared);
    void RightAnswer();
    void WrongAnswer();

    bool HitButton(int x, int y) const;
    void OnMouseMove(GamePoint point) { m_state.m_ptMouse = point; }
    void OnLButtonDown(GamePoint point);
    // A key pressed in the game window: Space presses " Game Start" on the
    // title screen, '1' to '4' the answer button in that place (counted from
    // the left) while playing. The key acts as a click at the button's centre,
    // with every rule of a click; the pointer stays where it is. False for a
    // key that names no button on the screen shown, which does nothing.
    bool OnKey(char16_t chKey);
    // A press of the button at this corner (a key, a screen reader's press
    // action): a click at its centre, the pointer left where it is.
    void PressButton(GamePoint ptCorner);

    // The buttons on the screen shown, in reading order: Game Start or the
    // four answers left to right, then Exit.
    std::vector<GameButton> Buttons() const;
    // The heads-up display's lines as the next frame draws them.
    std::vector<GameHudLine> HudLines() const;
    // IDOK: back to the title screen, window hidden.
    void OnBnClickedOk();

    // One frame, as the timer asks for it: the play screen while playing,
    // else the title screen. The game steps run at fixed points of the drawing.
    void OnPaint(IGameCanvas& canvas);
    void OnPaint(); // a frame that draws nothing
    // The end of an answer's pipe animation: a miss shows its correction, and
    // the shown lives catch up with the lives.
    void EndOfAnswerStep();
    // The sentence fell too far: a miss that costs a life, then its
    // correction and the next question (or the game's end).
    void TimeOut();

    // The store entry at a store position; null when there is none.
    const GrammarRecord* Entry(unsigned nPos) const;
    // The current question's entry; null when the list has no current question.
    const GrammarRecord* CurrentEntry() const;
    // Questions left, the current one included.
    int QuestionsLeft() const;

    bool IsPlaying() const { return m_state.m_bPlaying; }
    // A copy of the game's state.
    GameState State() const { return m_state; }
    // The values that outlive the window (see GameProcessState).
    static GameProcessState ProcessState() { return s_process; }

    // Seams for tests and benchmarks: a state a game reaches only after many
    // frames or a box, set up at once. The window never calls them.
    void SetLivesForTests(int nLife, int nLifeShown);
    void SetTextYForTests(int nTextY) { m_state.m_nTextY = nTextY; }
    void SetFallSpeedForTests(int nFallSpeed) { m_state.m_nFallSpeed = nFallSpeed; }
    void SetQuestionsForTests(std::vector<unsigned> vecQuestion)
    {
        m_state.m_vecQuestion = std::move(vecQuestion);
    }
    void SetCurrentQuestionForTests(unsigned nCur) { m_state.m_nCur = nCur; }
    // Playing, in the pipe animation of an answer clicked at ptClick.
    void BeginPipeAnimationForTests(GamePoint ptClick, bool bWrong);
    // The process-wide values as at the program's start.
    static void ResetProcessStateForTests();
    static void SetPipeStepForTests(int nPipeStep) { s_process.m_nPipeStep = nPipeStep; }

private:
    // The parts of one frame that OnPaint draws.
    void DrawTitleScreen(IGameCanvas& canvas);
    void DrawPlayScreen(IGameCanvas& canvas);
    void DrawQuestion(IGameCanvas& canvas, int y);
    void DrawAnswers(IGameCanvas& canvas);
    void DrawHud(IGameCanvas& canvas);
    // The play frame's pipe step, right after the background; true when the
    // sprite and pipe are drawn this frame instead of the sentence.
    bool PipeStep();
    void StepGame();
    void CheckHighScore();
    // Score, lives and lists of a fresh game, in normal-game mode.
    void ClearGame();
    // Places the current question's answers and raises the flag to the share
    // of right answers so far.
    void PlaceAnswers();
    // Play begins with the current question, behind the falling-words box.
    void BeginPlay();
    // A click: hit tests at ptHit (where the pointer is), the pipe starts
    // at ptClick.
    void Click(GamePoint ptHit, GamePoint ptClick);
    bool Hits(GamePoint ptHit, GamePoint ptCorner) const;
    void AnswerClicked(bool bRight, const GrammarRecord* pChosen = nullptr);
    void ScoreRightAnswer();
    void ReportAnswer(bool bRight, const GrammarRecord* pChosen = nullptr);
    // The "Corrent grammar" box of the miss just recorded, timer stopped.
    void ShowCorrection();
    // A miss on the last question ends the game: a normal game is played to
    // its end (cleared); a review is lost when the miss took the last life.
    void EndAfterLastMiss() { EndGame(!m_bReview || m_state.m_nLife >= 0); }
    unsigned WrongWordFor(unsigned q, bool bNeedComma);
    std::array<unsigned, 3> ReviewWrongWords(unsigned q);
    // Whether the entry at store position c fits the blank of question q as
    // well as q's own word: q itself, the same word, or a word of its group.
    bool FitsBlankOf(unsigned q, unsigned c) const;
    bool IsLastQuestion() const { return QuestionsLeft() == 1; }
    // The list position of the first question asked: a normal game never
    // asks positions 0 and 1.
    int FirstAsked() const { return m_bReview ? 0 : 2; }

    IGameHost& m_host;
    GrammarStore* m_pStore;
    const ConfusableGroups* m_pConfusable = nullptr;
    GameSize m_szButton;

    GameState m_state;
    bool m_bReview = false;
    // The level's pool when the review started: where its wrong words come from.
    std::vector<unsigned> m_vecReviewPool;
    // The sentence each review question is asked with, by question; empty
    // for the entry's own (and for the whole normal game).
    std::vector<std::u16string> m_vecReviewSentences;

    static inline GameProcessState s_process;
};
