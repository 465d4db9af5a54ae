#pragma once

#include "CGamePictures.h"
#include "quiz/CGameRules.h"
#include "quiz/IGameHost.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QDialog>
#include <QImage>

#include <optional>
#include <vector>

class CZettelkramDoc;

// The game window "超Simple Game": created once, on the first "Simple Game",
// hidden on Exit, shown again on every "Simple Game". It turns events into
// calls on the game rules and composes each frame on the timer tick, outside
// paintEvent (a box may open in the middle of a frame); paintEvent only shows
// the last frame.
class CGameDlg : public QDialog, private IGameHost
{
    Q_OBJECT
public:
    static constexpr int IDT_GAME_FRAME = 120;
    static constexpr int kFramePeriodMs = 100;
    static constexpr int kClientWidth = 765;
    static constexpr int kClientHeight = 565;

    // What the game is handed; the application wires it. Without a
    // document the game has no questions, plays both levels and saves nothing.
    struct Links
    {
        // The document: its store, whose counts the game raises and saves at
        // a game's end, its confusable groups (offered as wrong answers), its
        // level filter and its study record, which logs every answer.
        CZettelkramDoc* pDoc = nullptr;
        // The folder of the nine pictures; empty for the one the data paths name.
        QString strPictureFolder;
    };

    // Sets the game up: pictures, fonts, a reset game on the title screen,
    // the frame timer running. pOwner is the window that owns this one.
    explicit CGameDlg(Links links, QWidget* pOwner = nullptr);
    CGameDlg();

    // One frame: the rules step and draw into a fresh back buffer, which then
    // becomes the frame on screen. The frame timer calls it on every tick
    // while the window can be seen.
    void OnTimer();

    // The store was reloaded and may hold fewer entries: the game starts over
    // on its title screen with questions from the new store.
    void OnGrammarReloaded();

    // Starts a review game of these store positions, in this order, and shows
    // the window. Refused (false) while a game is being played.
    bool StartReview(std::vector<unsigned> vecPositions, std::vector<std::u16string> vecSentences = {});
    // The store position of the question answered last in this window; -1
    // before the first.
    int LastAnswered() const { return m_nLastAnswered; }
    bool IsPlaying() const { return m_rules.IsPlaying(); }

    // Visible and not minimised: only then does the game advance.
    bool CanBeSeen() const;

    const QImage& Frame() const { return m_imgFrame; }
    bool IsFrameTimerRunning() const { return m_timerFrame.isActive(); }

    // What screen readers are told (CGameAccessible): the buttons and lines
    // the frame shows, the play field's name (the question asked, the title
    // screen or the last right answer) and a press of a button.
    std::vector<GameButton> Buttons() const { return m_rules.Buttons(); }
    std::vector<GameHudLine> HudLines() const { return m_rules.HudLines(); }
    GameSize ButtonSize() const { return m_rules.ButtonSize(); }
    QString FieldName() const { return m_strFieldName; }
    void PressButton(GamePoint ptCorner);

    // The play field's name on the title screen, and the window's
    // description there.
    static QString TitleScreenName();
    static QString TitleScreenDescription();

    // Test seams: the rules the window plays and the pictures it draws.
    CGameRules& RulesForTests() { return m_rules; }
    const CGamePictures& PicturesForTests() const { return m_pictures; }
    CGamePictures& PicturesForTests() { return m_pictures; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool AskYesNo(const std::u16string& strText, const std::u16string& strCaption) override;
    void ShowMessage(const std::u16string& strText, const std::u16string& strCaption) override;
    void ShowAppMessage(const std::u16string& strText) override;
    void StopFrameTimer() override;
    void StartFrameTimer() override;
    int ReadHighScore() override;
    void WriteHighScore(int nHighScore) override;
    LevelFilter GetLevelFilter() override;
    LevelFilter LevelChecked() override;
    void SaveGrammarFile() override;
    void FillGrammarList() override;
    void HideWindow() override;
    int Rand() override;
    void OnQuestionAsked() override;
    void OnAnswerJudged(const GrammarRecord& entry, bool bRight, const GrammarRecord* pChosen,
                        const std::u16string& strSentence) override;
    void OnRightAnswerScored() override;
    // The current question for screen readers: the sentence as shown, then
    // the four choices in button order.
    void DescribeQuestion();
    // Follows the screen shown for screen readers and raises the events of
    // what changed; bFocus gives the play field the focus.
    void TellReaders(bool bFocus = false);

    Links m_links;
    CGamePictures m_pictures;
    CGameRules m_rules;
    QBasicTimer m_timerFrame;
    bool m_bFramePosted = false;
    // Frames nest while a box opened inside a frame is up.
    int m_nFrameDepth = 0;
    bool m_bResetAfterFrame = false;
    QImage m_imgFrame;
    QElapsedTimer m_timerAnswer;
    int m_nLastAnswered = -1;
    // The last judged answer, for the lines a miss's box adds: the entry asked,
    // the word picked (none for a time-out) and the sentence asked.
    struct Judged
    {
        std::u16string strWord;
        std::u16string strChosen;
        std::u16string strSentence;
    };
    std::optional<Judged> m_lastJudged;
    // What a miss's box adds below its text: the meaning of the right
    // pattern, the translation of the sentence asked, and the meaning of the
    // word picked.
    QString MissLines() const;
    QString m_strFieldName;
    // The screen readers were last told of: std::nullopt before the first.
    std::optional<bool> m_bToldPlaying;
};
