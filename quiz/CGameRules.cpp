/*
 * Runs a game in which the player picks the word missing from a sentence, either from a shuffled
 * list or as a review of given entries. ResetGame() or StartReview() fills the question list,
 * PlaceAnswers() puts words on the four buttons, and clicks and keys meet in Click(), which has
 * the answer judged. Painting also drives the game: a frame moves the sentence, steps the pipe
 * animation and can time a question out or end the game. The game's state is in m_state, while
 * s_process holds the title's height and the pipe's step, which a reset leaves alone. The host
 * supplies random numbers, message boxes, the frame timer and storage. Frames can run while a box
 * is open, so state is settled before a box is shown.
 */
#include "CGameRules.h"

#include "GameScreen.h"
#include "IGameCanvas.h"
#include "IGameHost.h"

#include "grammar/ConfusableGroups.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A comma marks a word of two parts; the choice of wrong words compares words by this shape.
bool HasComma(const std::u16string& str)
{
    return str.find(u',') != std::u16string::npos;
}

// A canvas for frames that step the game without showing anything.
class CNullCanvas final : public IGameCanvas
{
public:
    void DrawBackground(int, int) override { }
    void DrawText(const std::u16string&, int, int, GameFont) override { }
    void DrawButton(const std::u16string&, int, int, GameFont, bool) override { }
    void DrawMario(int, int) override { }
    void DrawKupa(int, int) override { }
    void DrawPipe(int, int) override { }
};

// A named string, so that choosing between it and an entry's word gives a reference to either
// without a copy.
const std::u16string kNoText;

} // namespace

CGameRules::CGameRules(IGameHost& host, GrammarStore* pStore) : m_host(host), m_pStore(pStore)
{
}

void CGameRules::SetLivesForTests(int nLife, int nLifeShown)
{
    m_state.m_nLife = nLife;
    m_state.m_nLifeShown = nLifeShown;
}

// The pipe's step counter is in s_process and is not touched here, so the animation goes on from
// wherever that counter stands.
void CGameRules::BeginPipeAnimationForTests(GamePoint ptClick, bool bWrong)
{
    m_state.m_bPlaying = true;
    m_state.m_bPipeAnim = true;
    m_state.m_bWrong = bWrong;
    m_state.m_ptClick = ptClick;
}

void CGameRules::ResetProcessStateForTests()
{
    s_process = GameProcessState();
}

const GrammarRecord* CGameRules::Entry(unsigned nPos) const
{
    // The list may outlive a reload of the store, so every position is checked.
    if (!m_pStore || nPos >= m_pStore->size())
        return nullptr;
    return &(*m_pStore)[nPos];
}

// A review may bring its own sentence for a question; an empty one falls back to the entry's
// example. The result refers into the review list or the store, so it must be used before either
// changes.
const std::u16string& CGameRules::SentenceAsked() const
{
    static const std::u16string kNone;
    const GrammarRecord* pEntry = CurrentEntry();
    if (!pEntry)
        return kNone;
    if (m_bReview && m_state.m_nCur < m_vecReviewSentences.size()
        && !m_vecReviewSentences[m_state.m_nCur].empty())
        return m_vecReviewSentences[m_state.m_nCur];
    return pEntry->strExample;
}

const GrammarRecord* CGameRules::CurrentEntry() const
{
    if (m_state.m_nCur >= m_state.m_vecQuestion.size())
        return nullptr;
    return Entry(m_state.m_vecQuestion[m_state.m_nCur]);
}

// Counts the current question too: with 10 questions and m_nCur at 3 it gives 7. Both sides are
// made signed first, so the difference cannot wrap.
int CGameRules::QuestionsLeft() const
{
    return static_cast<int>(m_state.m_vecQuestion.size()) - static_cast<int>(m_state.m_nCur);
}

// Leaves a fresh list with m_nCur at 1, whose question the title screen shows. A list of fewer
// than two entries stays at 0 with no answers placed.
void CGameRules::ResetGame()
{
    ClearGame();
    if (m_pStore)
        m_state.m_vecQuestion = PoolPositions(*m_pStore, m_host.GetLevelFilter());
    if (!m_state.m_vecQuestion.empty())
        Shuffle(m_state.m_vecQuestion, [this] { return m_host.Rand(); });
    NextQuestion();
}

void CGameRules::ClearGame()
{
    // Also drops any review, so the game after a review is a normal one.
    m_bReview = false;
    m_vecReviewSentences.clear();
    m_vecReviewPool.clear();
    m_state.m_nScore = 0;
    // Read back from the host, where CheckHighScore() writes it.
    m_state.m_nHighScore = m_host.ReadHighScore();
    m_state.m_nLife = 3;
    m_state.m_nLifeShown = 3;
    m_state.m_nTextY = 30;
    m_state.m_nCur = 0;
    m_state.m_nFlagRise = 0;
    m_state.m_bPlaying = false;
    m_state.m_bPipeAnim = false;
    m_state.m_bWrong = false;
    m_state.m_strLastWrong.clear();
    m_state.m_vecQuestion.clear();
    m_state.m_vecWrong.clear();
    m_state.m_strWrongList = kWrongListHeader;
}

// Positions outside the store are dropped together with their sentences. With 5 entries, positions
// 2, 9, 4 and sentences A, B become 2, 4 with A and an empty sentence. If nothing is left, it
// returns before ClearGame(), so a game in progress is not disturbed.
void CGameRules::StartReview(std::vector<unsigned> vecPositions, std::vector<std::u16string> vecSentences)
{
    const std::size_t nEntries = m_pStore ? EntryCount(*m_pStore) : 0;
    // Padded with empty sentences, or cut, so that both lists can be walked with one index.
    vecSentences.resize(vecPositions.size());
    std::vector<unsigned> vecKept;
    std::vector<std::u16string> vecKeptSentences;
    for (std::size_t i = 0; i < vecPositions.size(); ++i) {
        if (vecPositions[i] < nEntries) {
            vecKept.push_back(vecPositions[i]);
            vecKeptSentences.push_back(std::move(vecSentences[i]));
        }
    }
    if (vecKept.empty())
        return;
    ClearGame();
    m_bReview = true;
    m_vecReviewSentences = std::move(vecKeptSentences);
    m_state.m_vecQuestion = std::move(vecKept);
    // The store cannot be null here, since a position was kept only if it was below the store's
    // entry count.
    m_vecReviewPool = PoolPositions(*m_pStore, m_host.GetLevelFilter());
    // A review asks from position 0, so it places answers directly instead of going through
    // NextQuestion(), which would skip the first.
    PlaceAnswers();
    BeginPlay();
}

// True if word c would also be a right answer for question q: the same entry, another entry with
// the same word, or a pair listed as confusable. Positions that are not in the store do not fit,
// and without a table of confusable words just the first two cases count.
bool CGameRules::FitsBlankOf(unsigned q, unsigned c) const
{
    if (c == q)
        return true;
    const GrammarRecord* pRight = Entry(q);
    const GrammarRecord* pOther = Entry(c);
    if (!pRight || !pOther)
        return false;
    if (pRight->strGrammar == pOther->strGrammar)
        return true;
    return m_pConfusable && m_pConfusable->AreConfusable(pRight->strGrammar, pOther->strGrammar);
}

// Picks from the review's pool rather than from its question list, which may be very short. Words
// of the right word's shape, with or without a comma, come first; the other shape fills what is
// left.
std::array<unsigned, 3> CGameRules::ReviewWrongWords(unsigned q)
{
    const GrammarRecord* pRight = Entry(q);
    const bool bTwoPart = pRight && HasComma(pRight->strGrammar);
    // Captions already on a button: no two buttons show the same text.
    std::vector<std::u16string> vecShown{pRight ? AnswerCaption(pRight->strGrammar) : std::u16string()};
    std::vector<unsigned> vecWrong;
    // Draws among the words of one shape that do not fit the blank; each
    // draw takes its caption out of the running.
    const auto draw = [&](bool bSameShape) {
        std::vector<std::pair<unsigned, std::u16string>> vecCandidates;
        for (unsigned c : m_vecReviewPool) {
            const GrammarRecord* pEntry = Entry(c);
            // The inner comparison says whether c has the right word's shape; it is skipped when
            // that differs from the shape this pass wants.
            if (!pEntry || (HasComma(pEntry->strGrammar) == bTwoPart) != bSameShape || FitsBlankOf(q, c))
                continue;
            std::u16string strCaption = AnswerCaption(pEntry->strGrammar);
            if (std::find(vecShown.begin(), vecShown.end(), strCaption) == vecShown.end())
                vecCandidates.emplace_back(c, std::move(strCaption));
        }
        while (vecWrong.size() < 3 && !vecCandidates.empty()) {
            const auto& [c, strCaption] =
                vecCandidates[static_cast<unsigned>(m_host.Rand()) % vecCandidates.size()];
            // Both values are copied out before the erase, because c and strCaption refer into the
            // element about to be removed. The erase compares with the copy in vecShown for the
            // same reason, and takes out every entry with that caption.
            vecWrong.push_back(c);
            vecShown.push_back(strCaption);
            std::erase_if(vecCandidates,
                          [&](const auto& candidate) { return candidate.second == vecShown.back(); });
        }
    };
    draw(true);
    draw(false);
    // A tiny pool: the wrong words found are offered again; with none (every
    // word of the pool fits the blank) the right word fills the buttons.
    std::array<unsigned, 3> nWrong{};
    // With just one wrong word found, all three places get that word.
    for (std::size_t n = 0; n < nWrong.size(); ++n) {
        if (n < vecWrong.size())
            nWrong[n] = vecWrong[n];
        else if (!vecWrong.empty())
            nWrong[n] = vecWrong[static_cast<unsigned>(m_host.Rand()) % vecWrong.size()];
        else
            nWrong[n] = q;
    }
    return nWrong;
}

// Needs a question list that is not empty, because the draw takes a remainder by its length. A
// right word with a comma asks for wrong words with one, but a right word without a comma accepts
// either shape. Calls do not know of each other, so two buttons may get the same word.
unsigned CGameRules::WrongWordFor(unsigned q, bool bNeedComma)
{
    const auto offerable = [&](unsigned c) { return !FitsBlankOf(q, c); };
    const auto qualifies = [&](unsigned c) {
        if (!offerable(c))
            return false;
        const GrammarRecord* pEntry = Entry(c);
        return !bNeedComma || (pEntry && HasComma(pEntry->strGrammar));
    };
    const std::size_t nLength = m_state.m_vecQuestion.size();
    // Random draws are limited in number, so a list with few or no suitable words cannot loop
    // forever; the search below then goes through the whole list.
    for (int nDraw = 0; nDraw < kMaxWrongWordDraws; ++nDraw) {
        const unsigned c = m_state.m_vecQuestion[static_cast<unsigned>(m_host.Rand()) % nLength];
        if (qualifies(c))
            return c;
    }
    // Drawing found nothing: take one of the entries that qualify, else one
    // that at least does not fit the blank, else any other entry (the list
    // holds only words that fit; picking one is taken as right), else (a list
    // of one) the right word itself.
    std::vector<unsigned> candidates;
    const auto collect = [&](const auto& accepts) {
        for (unsigned c : m_state.m_vecQuestion) {
            if (accepts(c))
                candidates.push_back(c);
        }
        return !candidates.empty();
    };
    // Each pass runs only if the one before found nothing, so the candidates never mix two grades.
    if (!collect(qualifies) && !collect(offerable))
        collect([q](unsigned c) { return c != q; });
    if (candidates.empty())
        return q;
    return candidates[static_cast<unsigned>(m_host.Rand()) % candidates.size()];
}

void CGameRules::NextQuestion()
{
    // On the last question, or with an empty list, nothing moves. Adding to m_nCur avoids size() -
    // 1, which would wrap for an empty list.
    if (m_state.m_nCur + 1 >= m_state.m_vecQuestion.size())
        return;
    m_state.m_nCur += 1;
    PlaceAnswers();
}

// Needs m_nCur to be a valid index. Draws the answer's button, fills the others and sets the flag
// for the share answered right so far.
void CGameRules::PlaceAnswers()
{
    const unsigned q = m_state.m_vecQuestion[m_state.m_nCur];
    // Made unsigned before the remainder, so a negative random number still gives 0 to 3.
    m_state.m_nAnswerPos = static_cast<int>(static_cast<unsigned>(m_host.Rand()) % 4);
    if (m_bReview) {
        const std::array<unsigned, 3> nWrong = ReviewWrongWords(q);
        // nNext advances only on the wrong buttons: with the answer at 2, buttons 0, 1 and 3 take
        // wrong words 0, 1 and 2.
        for (std::size_t n = 0, nNext = 0; n < m_state.m_nChoice.size(); ++n)
            m_state.m_nChoice[n] = static_cast<int>(n) == m_state.m_nAnswerPos ? q : nWrong[nNext++];
    } else {
        // A word is drawn for the answer's own button too, then replaced.
        const GrammarRecord* pRight = Entry(q);
        const bool bNeedComma = pRight && HasComma(pRight->strGrammar);
        for (unsigned& nChoice : m_state.m_nChoice)
            nChoice = WrongWordFor(q, bNeedComma);
        m_state.m_nChoice[m_state.m_nAnswerPos] = q;
    }

    const int nAnswered = static_cast<int>(m_state.m_nCur) - FirstAsked();
    // Nothing has been answered before the first question asked, and this also keeps the division
    // below from dividing by zero.
    if (nAnswered <= 0) {
        m_state.m_nFlagRise = 0;
    } else {
        const int nWrong = static_cast<int>(m_state.m_vecWrong.size());
        // The full height is 128: 8 answered with 2 wrong gives 6 / 8 * 128 = 96. The cast keeps
        // the division from being done in integers.
        m_state.m_nFlagRise = static_cast<int>(static_cast<double>(nAnswered - nWrong) / nAnswered * 128);
    }
}

// Books a miss on the current question, so it must run before NextQuestion() moves on. The miss
// count is raised in the store itself, and EndGame() later has the file saved.
void CGameRules::RecordWrongAnswer()
{
    m_state.m_nScore -= 10;
    m_state.m_nLife -= 1;
    if (m_state.m_nCur < m_state.m_vecQuestion.size()) {
        const unsigned q = m_state.m_vecQuestion[m_state.m_nCur];
        // Kept as a position counted from 1, as the HUD shows it.
        m_state.m_vecWrong.push_back(static_cast<int>(q) + 1);
        if (GrammarRecord* pEntry = m_pStore && q < m_pStore->size() ? &(*m_pStore)[q] : nullptr) {
            const std::u16string strNum = FormatInt(pEntry->nNum);
            m_state.m_strWrongList += u"\n[" + strNum + u"][" + pEntry->strGrammar + u"]" + SentenceAsked();
            // The count stays at the top of its 32-bit range rather than wrap.
            if (pEntry->nIncorrect < std::numeric_limits<std::int32_t>::max())
                pEntry->nIncorrect += 1;
            m_state.m_strLastWrong =
                u"Gramar number : " + strNum + u"\n[" + pEntry->strGrammar + u"]\n -> " + SentenceAsked();
        }
    }
    // Makes the pipe animation show the other sprite and end with the correction box.
    m_state.m_bWrong = true;
}

void CGameRules::StartGame()
{
    ResetGame();
    if (m_state.m_vecQuestion.size() < kMinQuestions) {
        // Positions 0 and 1 are never asked: without a third entry there is no
        // game. The title screen stays.
        m_host.ShowAppMessage(kTooFewText);
        return;
    }
    // The reset stands at position 1; this moves to 2, the first question asked.
    NextQuestion();
    BeginPlay();
}

void CGameRules::BeginPlay()
{
    // Set before the box, so the frames behind it already draw the play screen.
    m_state.m_bPlaying = true;
    m_state.m_nTextY = 20;
    m_state.m_nFallSpeed = 0;
    // The timer runs on behind the box: frames step the game with the
    // sentence standing still.
    if (m_host.AskYesNo(kFallingWordsText, kFallingWordsCaption))
        m_state.m_nFallSpeed = 2;
    // The game may have ended while the box was open, and then there is no question to announce.
    if (m_state.m_bPlaying)
        m_host.OnQuestionAsked();
}

void CGameRules::EndGame(bool bCleared)
{
    // Put together first, because the reset empties the list of wrong answers.
    const std::u16string strMessage = (bCleared ? kClearedText : kLostText) + m_state.m_strWrongList;
    // Reset before the box: frames behind it are title frames.
    ResetGame();
    m_host.ShowAppMessage(strMessage);
    m_host.SaveGrammarFile();
    m_host.FillGrammarList();
}

// A right answer wins back a life, up to 3. The life on display follows when the pipe animation
// ends.
void CGameRules::ScoreRightAnswer()
{
    m_state.m_nScore += 20;
    if (m_state.m_nLife < 3)
        m_state.m_nLife += 1;
}

// For a question that has a successor. The buttons carry the next question's words as soon as the
// pipe starts, and Click() takes no answer until it has finished.
void CGameRules::RightAnswer()
{
    m_state.m_nTextY = 20;
    ScoreRightAnswer();
    NextQuestion();
    m_state.m_bPipeAnim = true;
}

void CGameRules::WrongAnswer()
{
    m_state.m_nTextY = 20;
    // Must come before NextQuestion(), or the miss would be booked on the wrong question.
    RecordWrongAnswer();
    NextQuestion();
    m_state.m_bPipeAnim = true;
}

bool CGameRules::HitButton(int x, int y) const
{
    return Hits(m_state.m_ptMouse, {x, y});
}

// Points on the border do not count: a button at x 100 with a width of 50 is hit from 101 to 149.
bool CGameRules::Hits(GamePoint ptHit, GamePoint ptCorner) const
{
    return ptCorner.x < ptHit.x && ptHit.x < ptCorner.x + m_szButton.cx && ptCorner.y < ptHit.y
        && ptHit.y < ptCorner.y + m_szButton.cy;
}

// What was hit is decided by the tracked mouse position; the click's own point just places the
// pipe.
void CGameRules::OnLButtonDown(GamePoint point)
{
    Click(m_state.m_ptMouse, point);
}

bool CGameRules::OnKey(char16_t chKey)
{
    // 0 is the code of a button without a key, such as Exit, and must not match it.
    if (chKey == 0)
        return false;
    for (const GameButton& button : Buttons()) {
        if (button.chKey == chKey) {
            PressButton(button.ptCorner);
            return true;
        }
    }
    return false;
}

// A key press becomes a click on the button's centre, so keys and mouse follow the same rules.
void CGameRules::PressButton(GamePoint ptCorner)
{
    const GamePoint ptCentre{ptCorner.x + m_szButton.cx / 2, ptCorner.y + m_szButton.cy / 2};
    Click(ptCentre, ptCentre);
}

// The buttons of the current screen with their keys: 1 to 4 for the answers in play, space for
// Start on the title screen.
std::vector<GameButton> CGameRules::Buttons() const
{
    std::vector<GameButton> vecButtons;
    if (m_state.m_bPlaying) {
        for (std::size_t n = 0; n < kAnswerButtons.size(); ++n) {
            const GrammarRecord* pEntry = Entry(m_state.m_nChoice[n]);
            vecButtons.push_back({AnswerCaption(pEntry ? pEntry->strGrammar : kNoText),
                                  static_cast<char16_t>(u'1' + n), kAnswerButtons[n]});
        }
    } else {
        vecButtons.push_back({kStartCaption, u' ', kStartButton});
    }
    vecButtons.push_back({kExitCaption, 0, kExitButton});
    return vecButtons;
}

void CGameRules::Click(GamePoint ptHit, GamePoint ptClick)
{
    if (Hits(ptHit, kExitButton)) {
        // The reset ends play, so the rest of the click is handled as one on the title screen.
        ResetGame();
        m_host.HideWindow();
    }
    if (!m_state.m_bPlaying) {
        if (Hits(ptHit, kStartButton))
            StartGame();
        if (!m_state.m_bPlaying)
            return;
    }
    // Stored before the check for the animation, so a click during it moves the pipe but answers
    // nothing.
    m_state.m_ptClick = ptClick;
    if (m_state.m_bPipeAnim)
        return;
    if (Hits(ptHit, kAnswerButtons[m_state.m_nAnswerPos])) {
        AnswerClicked(true, CurrentEntry());
        return;
    }
    for (std::size_t n = 0; n < kAnswerButtons.size(); ++n) {
        if (Hits(ptHit, kAnswerButtons[n])) {
            // A word that fits the blank as well is offered only when the list
            // holds nothing else; picking it is no miss.
            AnswerClicked(m_state.m_nCur < m_state.m_vecQuestion.size()
                              && FitsBlankOf(m_state.m_vecQuestion[m_state.m_nCur], m_state.m_nChoice[n]),
                          Entry(m_state.m_nChoice[n]));
            return;
        }
    }
}

void CGameRules::AnswerClicked(bool bRight, const GrammarRecord* pChosen)
{
    if (!IsLastQuestion()) {
        // Reported before the answer is scored, since scoring moves on to the next question.
        ReportAnswer(bRight, pChosen);
        if (bRight) {
            RightAnswer();
            m_host.OnRightAnswerScored();
        } else {
            WrongAnswer();
        }
        return;
    }
    // The normal game's last click ends it unjudged, whatever it names; a
    // review judges its last answer like any other, then ends.
    if (!m_bReview) {
        EndGame(true);
        return;
    }
    ReportAnswer(bRight, pChosen);
    if (bRight) {
        ScoreRightAnswer();
        // The game resets before the next frame could see the score.
        CheckHighScore();
        m_host.OnRightAnswerScored();
        EndGame(true);
    } else {
        RecordWrongAnswer();
        // No question follows, so the correction is shown at once instead of at the end of a pipe
        // animation.
        ShowCorrection();
        EndAfterLastMiss();
    }
}

// Judges the question at m_nCur, so callers run it before moving on; without a current entry the
// host hears nothing.
void CGameRules::ReportAnswer(bool bRight, const GrammarRecord* pChosen)
{
    if (const GrammarRecord* pEntry = CurrentEntry())
        m_host.OnAnswerJudged(*pEntry, bRight, pChosen, SentenceAsked());
}

void CGameRules::OnBnClickedOk()
{
    ResetGame();
    m_host.HideWindow();
}

void CGameRules::OnPaint(IGameCanvas& canvas)
{
    if (m_state.m_bPlaying)
        DrawPlayScreen(canvas);
    else
        DrawTitleScreen(canvas);
}

// Steps a whole frame without drawing, so the fall, the timeouts and the boxes happen as they
// would on screen.
void CGameRules::OnPaint()
{
    CNullCanvas canvas;
    OnPaint(canvas);
}

// The sentence drifts 5 a frame and turns at the first step past 300 or 30.
void CGameRules::DrawTitleScreen(IGameCanvas& canvas)
{
    m_state.m_nFlagRise = 128;
    canvas.DrawBackground(m_state.m_nLifeShown, m_state.m_nFlagRise);
    if (s_process.m_bTitleDown) {
        s_process.m_nTitleY += 5;
        if (s_process.m_nTitleY > 300)
            s_process.m_bTitleDown = false;
    } else {
        s_process.m_nTitleY -= 5;
        if (s_process.m_nTitleY < 30)
            s_process.m_bTitleDown = true;
    }
    DrawQuestion(canvas, s_process.m_nTitleY);
    if (!m_state.m_bPlaying)
        canvas.DrawButton(kStartCaption, kStartButton.x, kStartButton.y, GameFont::Large,
                          HitButton(kStartButton.x, kStartButton.y));
    canvas.DrawButton(kExitCaption, kExitButton.x, kExitButton.y, GameFont::Large,
                      HitButton(kExitButton.x, kExitButton.y));
    DrawHud(canvas);
}

void CGameRules::DrawPlayScreen(IGameCanvas& canvas)
{
    canvas.DrawBackground(m_state.m_nLifeShown, m_state.m_nFlagRise);
    // True in the animation's last frame as well, so the next question is drawn from the frame
    // after.
    if (PipeStep()) {
        // The sprite is chosen after the end-of-answer step cleared m_state.m_bWrong.
        const int x = m_state.m_ptClick.x - 15;
        // The sprite starts above the click point and sinks by 9 a frame towards the pipe.
        const int y = m_state.m_ptClick.y - 130 + s_process.m_nPipeStep;
        if (m_state.m_bWrong)
            canvas.DrawKupa(x, y);
        else
            canvas.DrawMario(x, y);
        canvas.DrawPipe(m_state.m_ptClick.x, m_state.m_ptClick.y);
    } else {
        DrawQuestion(canvas, m_state.m_nTextY);
    }
    DrawAnswers(canvas);
    StepGame();
    // StepGame() may just have ended the game, and then Start appears in this same frame.
    if (!m_state.m_bPlaying)
        canvas.DrawButton(kStartCaption, kStartButton.x, kStartButton.y, GameFont::Small,
                          HitButton(kStartButton.x, kStartButton.y));
    canvas.DrawButton(kExitCaption, kExitButton.x, kExitButton.y, GameFont::Small,
                      HitButton(kExitButton.x, kExitButton.y));
    DrawHud(canvas);
}

void CGameRules::DrawQuestion(IGameCanvas& canvas, int y)
{
    if (const GrammarRecord* pEntry = CurrentEntry())
        canvas.DrawText(BlankGrammarWord(pEntry->strGrammar, SentenceAsked()), 25, y, GameFont::Large);
}

void CGameRules::DrawAnswers(IGameCanvas& canvas)
{
    for (std::size_t i = 0; i < kAnswerButtons.size(); ++i) {
        const GrammarRecord* pEntry = Entry(m_state.m_nChoice[i]);
        const GamePoint pt = kAnswerButtons[i];
        canvas.DrawButton(AnswerCaption(pEntry ? pEntry->strGrammar : kNoText), pt.x, pt.y, GameFont::Small,
                          HitButton(pt.x, pt.y));
    }
}

std::vector<GameHudLine> CGameRules::HudLines() const
{
    // The store position counted from 1, not the entry's own number.
    const std::u16string strNumber = m_state.m_nCur < m_state.m_vecQuestion.size()
        ? FormatInt(static_cast<int>(m_state.m_vecQuestion[m_state.m_nCur]) + 1)
        : std::u16string();
    // The high score the frame shows has caught up with the score.
    return {
        {u"Score", FormatInt(m_state.m_nScore)},
        {u"HighScore", FormatInt(std::max(m_state.m_nHighScore, m_state.m_nScore))},
        {u"JLPT Level", LevelLine(m_host.LevelChecked())},
        {u"Grammar number", strNumber},
        {u"Life", FormatInt(m_state.m_nLife)},
        {u"Having problems", FormatInt(QuestionsLeft())},
    };
}

void CGameRules::DrawHud(IGameCanvas& canvas)
{
    // Checked every frame, so a new high score is stored as soon as it is reached and not at the
    // end of the game.
    CheckHighScore();
    const int x = kExitButton.x;
    int y = 15;
    for (const GameHudLine& line : HudLines()) {
        canvas.DrawText(line.strLabel, x, y, GameFont::Small);
        canvas.DrawText(line.strValue, x, y + 15, GameFont::Small);
        y += 40;
    }
}

// Steps of 9 up to 100: eleven frames reach 99, and the twelfth ends the animation.
bool CGameRules::PipeStep()
{
    if (!m_state.m_bPipeAnim)
        return false;
    s_process.m_nPipeStep += 9;
    if (s_process.m_nPipeStep >= 100)
        EndOfAnswerStep();
    return true;
}

void CGameRules::EndOfAnswerStep()
{
    // Cleared before the box: a frame nested in it does not end the answer again.
    s_process.m_nPipeStep = 0;
    m_state.m_bPipeAnim = false;
    // The timer stands still while the player reads the correction.
    m_host.StopFrameTimer();
    if (m_state.m_bWrong) {
        m_host.ShowMessage(m_state.m_strLastWrong, kCorrentCaption);
        m_state.m_bWrong = false;
    }
    m_host.StartFrameTimer();
    // The life on display catches up with the real one here; below 0 it makes StepGame() end the
    // game.
    m_state.m_nLifeShown = m_state.m_nLife;
    // The next question shows from the next frame, unless this miss lost the
    // game (StepGame ends it in this frame).
    if (m_state.m_bPlaying && m_state.m_nLifeShown >= 0)
        m_host.OnQuestionAsked();
}

// Moves the sentence and checks it against a limit that is lower the more lives are left. At speed
// 2 from 20 with 3 lives, the 141st step reaches 302 and times out. The sentence moves during the
// pipe animation too, though it is not drawn then. At speed 0 it stands still and no limit is
// reached.
void CGameRules::StepGame()
{
    m_state.m_nTextY += m_state.m_nFallSpeed;
    switch (m_state.m_nLife) {
    case 3:
        if (m_state.m_nTextY > 300)
            TimeOut();
        break;
    case 2:
        if (m_state.m_nTextY > 340)
            TimeOut();
        break;
    case 1:
        if (m_state.m_nTextY > 390)
            TimeOut();
        break;
    case 0:
        if (m_state.m_nTextY > 500)
            EndGame(false);
        break;
    default:
        break;
    }
    // An EndGame() above has already reset the life on display to 3, so the game does not end
    // twice.
    if (m_state.m_nLifeShown < 0)
        EndGame(false);
}

// A sentence that fell too far counts as a miss with no word chosen. There is no click to put a
// pipe at, so the correction comes directly.
void CGameRules::TimeOut()
{
    ReportAnswer(false);
    m_state.m_nLife -= 1;
    m_state.m_nLifeShown = m_state.m_nLife;
    // Back at the top before the box opens, so a frame behind it does not find the sentence past
    // its limit again.
    m_state.m_nTextY = 30;
    RecordWrongAnswer();
    ShowCorrection();
    // The list has no question after the last one.
    if (IsLastQuestion()) {
        EndAfterLastMiss();
    } else {
        NextQuestion();
        m_host.OnQuestionAsked();
    }
}

void CGameRules::ShowCorrection()
{
    m_host.StopFrameTimer();
    m_host.ShowMessage(m_state.m_strLastWrong, kCorrentCaption);
    // The miss has been shown, so the next pipe animation must not show it again.
    m_state.m_bWrong = false;
    m_host.StartFrameTimer();
}

// Writes only when the score passes the stored value, so calling it each frame does not write each
// frame.
void CGameRules::CheckHighScore()
{
    if (m_state.m_nScore > m_state.m_nHighScore) {
        m_state.m_nHighScore = m_state.m_nScore;
        m_host.WriteHighScore(m_state.m_nHighScore);
    }
}
