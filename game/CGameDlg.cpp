#include "CGameDlg.h"

#include "CGameCanvas.h"
#include "CMemDC.h"
#include "GameReaders.h"

#include "document/CZettelkramDoc.h"
#include "document/RandomSource.h"
#include "document/Settings.h"
#include "quiz/GameScreen.h"
#include "ui/MessageBoxes.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStringList>
#include <QTimerEvent>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

GamePoint ToGamePoint(const QPointF& pt)
{
    const QPoint p = pt.toPoint();
    return {p.x(), p.y()};
}

// The game key of a key press: Space, or a digit 1 to 4 of the main keys or
// the keypad, pressed alone; 0 for any other key, a key held down or one
// with Ctrl, Alt or Meta, which stay the application's shortcuts.
char16_t GameKeyOf(const QKeyEvent& event)
{
    if (event.isAutoRepeat() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    const int nKey = event.key();
    if (nKey == Qt::Key_Space)
        return u' ';
    if (nKey >= Qt::Key_1 && nKey <= Qt::Key_4)
        return static_cast<char16_t>(u'1' + (nKey - Qt::Key_1));
    return 0;
}

} // namespace

CGameDlg::CGameDlg(Links links, QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_links(std::move(links))
    , m_rules(*this, m_links.pDoc ? &m_links.pDoc->Store() : nullptr)
{
    SeedRandomSource();
    GameReaders::Install();
    setWindowTitle(QStringLiteral("超Simple Game"));
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);
    // Every frame covers the whole window: nothing is erased in between.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_rules.SetConfusableGroups(m_links.pDoc ? &m_links.pDoc->Confusable() : nullptr);

    m_pictures.LoadPictures(m_links.strPictureFolder);
    const QScreen* pScreen = screen();
    m_pictures.CreateFonts(pScreen ? qRound(pScreen->logicalDotsPerInchY()) : 96);
    const QImage& imgButton = m_pictures.Picture(kButtonN);
    m_rules.SetButtonSize({imgButton.width(), imgButton.height()});

    m_rules.ResetGame();
    TellReaders();
    StartFrameTimer();
}

CGameDlg::CGameDlg() : CGameDlg(Links{})
{
}

void CGameDlg::OnTimer()
{
    ++m_nFrameDepth;
    CMemDC dc(size(), devicePixelRatioF());
    CGameCanvas canvas(m_pictures, dc.Painter());
    m_rules.OnPaint(canvas);
    // A box opened inside this frame ran frames of its own meanwhile; this one
    // finished last and is shown now.
    m_imgFrame = dc.TakeFrame();
    --m_nFrameDepth;
    if (m_nFrameDepth == 0 && m_bResetAfterFrame) {
        m_bResetAfterFrame = false;
        m_rules.ResetGame();
    }
    TellReaders();
    update();
}

void CGameDlg::OnGrammarReloaded()
{
    // A reload while a box is up inside a frame lets that frame end on the
    // questions it began with; the game starts over right after it.
    if (m_nFrameDepth > 0) {
        m_bResetAfterFrame = true;
        return;
    }
    m_rules.ResetGame();
}

bool CGameDlg::StartReview(std::vector<unsigned> vecPositions, std::vector<std::u16string> vecSentences)
{
    if (m_rules.IsPlaying() || vecPositions.empty())
        return false;
    show();
    raise();
    activateWindow();
    setFocus();
    m_rules.StartReview(std::move(vecPositions), std::move(vecSentences));
    // Positions that name no entry start nothing: the title screen stays.
    return m_rules.IsReview();
}

bool CGameDlg::CanBeSeen() const
{
    // A minimised window stays visible to Qt.
    return isVisible() && !isMinimized();
}

void CGameDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_imgFrame.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // Scaled by picking pixels when the screen's ratio changed since the frame.
    painter.drawImage(rect(), m_imgFrame);
}

void CGameDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_rules.OnMouseMove(ToGamePoint(event->position()));
    QDialog::mouseMoveEvent(event);
}

void CGameDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_rules.OnLButtonDown(ToGamePoint(event->position()));
    QDialog::mousePressEvent(event);
}

void CGameDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter neither close the window nor press anything.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        break;
    }
    // A game key presses its button as a click would; every other key goes
    // on as before (the shortcuts never reach here: Qt takes them first).
    if (m_rules.OnKey(GameKeyOf(*event))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CGameDlg::focusInEvent(QFocusEvent* event)
{
    QDialog::focusInEvent(event);
    // Qt tells of the window's focus after this; the play field takes it
    // from there.
    QMetaObject::invokeMethod(
        this, [this] { TellReaders(true); }, Qt::QueuedConnection);
}

void CGameDlg::PressButton(GamePoint ptCorner)
{
    m_rules.PressButton(ptCorner);
}

void CGameDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerFrame.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    // The frame runs from a posted call rather than inside this handler: Qt
    // holds back a timer's ticks while its own handler runs, and a box that a
    // frame opens must have frames going on behind it. A window that cannot be
    // seen (hidden or minimised) draws no frames, so the game waits where it
    // stands until it is shown or restored.
    if (!CanBeSeen() || m_bFramePosted)
        return;
    m_bFramePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bFramePosted = false;
            if (CanBeSeen())
                OnTimer();
        },
        Qt::QueuedConnection);
}

void CGameDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the window paints a frame at once instead of the one from
    // before it was hidden; hidden windows are always on the title screen.
    if (!m_rules.IsPlaying())
        OnTimer();
}

void CGameDlg::closeEvent(QCloseEvent* event)
{
    // The window has no close box; a close from elsewhere acts as the
    // dialog's OK and only hides it.
    event->ignore();
    m_rules.OnBnClickedOk();
}

bool CGameDlg::AskYesNo(const std::u16string& strText, const std::u16string& strCaption)
{
    return MessageBoxes().AskYesNo(this, QString::fromStdU16String(strText),
                                   QString::fromStdU16String(strCaption));
}

void CGameDlg::ShowMessage(const std::u16string& strText, const std::u16string& strCaption)
{
    QString strShown = QString::fromStdU16String(strText);
    // A miss teaches: below the box's own text, what the pattern, the
    // sentence and the learner's pick mean.
    if (strCaption == CGameRules::kCorrentCaption) {
        if (const QString strLines = MissLines(); !strLines.isEmpty())
            strShown += QStringLiteral("\n\n") + strLines;
    }
    MessageBoxes().Message(this, strShown, QString::fromStdU16String(strCaption));
}

void CGameDlg::ShowAppMessage(const std::u16string& strText)
{
    // Owned by the game window and modal: no click behind it reaches the game
    // before the grammar file is written.
    MessageBoxes().AppMessage(this, QString::fromStdU16String(strText));
}

void CGameDlg::StopFrameTimer()
{
    m_timerFrame.stop();
}

void CGameDlg::StartFrameTimer()
{
    m_timerFrame.start(kFramePeriodMs, this);
}

int CGameDlg::ReadHighScore()
{
    return Settings::Get(Settings::kHighScore);
}

void CGameDlg::WriteHighScore(int nHighScore)
{
    Settings::Write(Settings::kHighScore, nHighScore);
}

LevelFilter CGameDlg::GetLevelFilter()
{
    return m_links.pDoc ? m_links.pDoc->GetLevelFilter() : CZettelkramDoc::kNoFilterKnown;
}

LevelFilter CGameDlg::LevelChecked()
{
    return m_links.pDoc ? m_links.pDoc->LevelChecked() : CZettelkramDoc::kNoFilterKnown;
}

void CGameDlg::SaveGrammarFile()
{
    if (m_links.pDoc)
        m_links.pDoc->SaveGameCounts();
}

void CGameDlg::FillGrammarList()
{
    if (m_links.pDoc)
        m_links.pDoc->ShowGameCounts();
}

void CGameDlg::HideWindow()
{
    hide();
    // Every way out (Exit, the dialog's OK, a close) comes here: the misses
    // of a game left before its end are saved now, as its end would have
    // saved them; a game that raised none writes nothing.
    if (m_links.pDoc)
        m_links.pDoc->SaveLeftGameCounts();
}

int CGameDlg::Rand()
{
    return std::rand();
}

void CGameDlg::OnQuestionAsked()
{
    m_timerAnswer.start();
    DescribeQuestion();
    TellReaders();
}

void CGameDlg::OnRightAnswerScored()
{
    const GameState state = m_rules.State();
    m_strFieldName = QStringLiteral("Right. Score %1, Life %2").arg(state.m_nScore).arg(state.m_nLife);
    TellReaders();
}

QString CGameDlg::TitleScreenName()
{
    return QStringLiteral("Title screen");
}

QString CGameDlg::TitleScreenDescription()
{
    return QStringLiteral("Title screen: Space is Game Start, 1 to 4 answer while playing.");
}

void CGameDlg::TellReaders(bool bFocus)
{
    const bool bPlaying = m_rules.IsPlaying();
    if (m_bToldPlaying != bPlaying) {
        m_bToldPlaying = bPlaying;
        // The title screen describes itself, not the last question; play
        // is described as each question is asked.
        if (!bPlaying) {
            m_strFieldName = TitleScreenName();
            setAccessibleDescription(TitleScreenDescription());
        }
    }
    if (QAccessible::isActive())
        GameReaders::Publish(this, bFocus);
}

void CGameDlg::OnAnswerJudged(const GrammarRecord& entry, bool bRight, const GrammarRecord* pChosen,
                              const std::u16string& strSentence)
{
    std::optional<std::int64_t> nMs;
    if (m_timerAnswer.isValid())
        nMs = m_timerAnswer.elapsed();
    m_timerAnswer.invalidate();
    m_lastJudged = Judged{entry.strGrammar, pChosen ? pChosen->strGrammar : std::u16string(), strSentence};
    if (!m_links.pDoc)
        return;
    const GrammarStore& store = m_links.pDoc->Store();
    const std::size_t nPos = store.empty() ? 0 : static_cast<std::size_t>(&entry - store.data());
    if (nPos < store.size())
        m_nLastAnswered = static_cast<int>(nPos);
    const std::optional<std::chrono::sys_seconds> time =
        m_links.pDoc->Study().LogAnswer(entry, bRight, nMs, strSentence);
    // A miss with a word picked may be taken back if that word fitted too.
    if (!bRight && pChosen && time && nPos < store.size())
        m_links.pDoc->NoteMiss({nPos, entry.strGrammar, pChosen->strGrammar, strSentence, *time});
}

QString CGameDlg::MissLines() const
{
    if (!m_lastJudged || !m_links.pDoc)
        return {};
    const CZettelkramDoc& doc = *m_links.pDoc;
    QStringList lines;
    const auto meaning = [&](const std::u16string& strWord) {
        const std::u16string* pMeaning = doc.GetMeanings().Find(strWord);
        return pMeaning ? QString::fromStdU16String(*pMeaning) : QString();
    };
    const auto caption = [](const std::u16string& strWord) {
        return QString::fromStdU16String(AnswerCaption(strWord));
    };
    if (const QString strMeaning = meaning(m_lastJudged->strWord); !strMeaning.isEmpty())
        lines << caption(m_lastJudged->strWord) + QStringLiteral(": ") + strMeaning;
    // The translation of the very sentence asked: the entry's own, or one of
    // its other sentences in a review.
    const std::u16string* pTranslation =
        doc.GetTranslations().Find(m_lastJudged->strWord, m_lastJudged->strSentence);
    if (!pTranslation) {
        for (const ExampleSentences::Sentence& sentence : doc.GetSentences().For(m_lastJudged->strWord)) {
            if (sentence.strText == m_lastJudged->strSentence)
                pTranslation = &sentence.strTranslation;
        }
    }
    if (pTranslation)
        lines << QString::fromStdU16String(*pTranslation);
    if (!m_lastJudged->strChosen.empty() && m_lastJudged->strChosen != m_lastJudged->strWord) {
        const QString strMeaning = meaning(m_lastJudged->strChosen);
        lines << QStringLiteral("You chose %1: %2")
                     .arg(caption(m_lastJudged->strChosen),
                          strMeaning.isEmpty() ? QStringLiteral("(no meaning is written for it)")
                                               : strMeaning);
    }
    return lines.join(QLatin1Char('\n'));
}

void CGameDlg::DescribeQuestion()
{
    const GrammarRecord* pEntry = m_rules.CurrentEntry();
    if (!pEntry) {
        m_strFieldName.clear();
        setAccessibleDescription(QString());
        return;
    }
    QString strText =
        QString::fromStdU16String(BlankGrammarWord(pEntry->strGrammar, m_rules.SentenceAsked()));
    m_strFieldName = strText;
    const GameState state = m_rules.State();
    for (std::size_t n = 0; n < state.m_nChoice.size(); ++n) {
        const GrammarRecord* pChoice = m_rules.Entry(state.m_nChoice[n]);
        strText +=
            QStringLiteral("\n%1: %2")
                .arg(n + 1)
                .arg(pChoice ? QString::fromStdU16String(AnswerCaption(pChoice->strGrammar)) : QString());
    }
    setAccessibleDescription(strText);
}
