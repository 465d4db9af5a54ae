/*
 * Drives the game window with made-up mouse, key and timer events and checks what comes out:
 * pixels of the finished frame, the state of the rules, accessible names and a log of message
 * boxes. The fixture builds one window over one-colour pictures and a store; OnTimer makes the
 * next frame and Frame() then hands it over. Tests that need the document, view and panel wire up
 * their own. The message box hook, the pipe step and the portable folder belong to the whole
 * process, so they have to be set before use and put back afterwards.
 */
#include "game/CGameCanvas.h"
#include "game/CGameDlg.h"
#include "game/CMemDC.h"

#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "panel/CMenuDlg.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "document/CDataPaths.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace {

// These colours differ from each other and from the flag's, so one probed pixel tells which
// picture, if any, was drawn there. The play field's colour is in no fixture picture: finding it
// means that the place is bare.
const QRgb kPlayField = qRgb(175, 245, 200);
const QRgb kCastle = qRgb(20, 40, 160);
const QRgb kButtonN = qRgb(90, 90, 90);
const QRgb kButtonS = qRgb(240, 220, 0);
// One colour for each frame of the flag sheet, in sheet order, so that a pixel's colour gives the
// frame's index.
const QRgb kFlagFrames[4] = {qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 230), qRgb(120, 60, 0)};

// Stands in for the modal boxes: each call writes a log line and returns at once, so a test
// doesn't block. A test that needs the time a box stays up puts an event loop into onBox, which
// runs inside the call just as a modal box would.
class FakeBoxes : public IMessageBoxes
{
public:
    void AppMessage(QWidget*, const QString& text) override
    {
        log.push_back(QStringLiteral("app:") + text);
        if (onBox)
            onBox();
    }
    void Message(QWidget*, const QString& text, const QString& caption) override
    {
        log.push_back(caption + QStringLiteral(":") + text);
        if (onBox)
            onBox();
    }
    bool AskYesNo(QWidget*, const QString&, const QString& caption) override
    {
        // Logs the caption alone and answers No without calling onBox. A game started through this
        // class therefore has no falling words unless a test sets a fall speed.
        log.push_back(caption);
        return false;
    }
    QStringList log;
    std::function<void()> onBox;
};

// Runs the event loop for nMs milliseconds, as a modal box does.
void SpinEvents(int nMs)
{
    // A nested loop, so the window's own frame timer goes on firing inside it. The quit is
    // scheduled before exec, which would otherwise not return.
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The ASSERT leaves this helper alone and not the calling test, which goes on with the failure
// recorded.
void SavePicture(const QString& folder, const char* name, int w, int h, QRgb fill,
                 const std::function<void(QImage&)>& edit = {})
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    if (edit)
        edit(image);
    ASSERT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(name))));
}

// Small pictures of plain colours, so that a frame can be probed pixel by pixel.
void SaveFixturePictures(const QString& folder)
{
    // The three marked pixels lie in the bottom row, which the window shows at y 449 from x 240
    // on. They are the key colour, a colour one step off it, and an opaque-looking colour with
    // alpha 0. Column 20, which CastleTop probes, is left plain.
    SavePicture(folder, "GameCastle.png", 50, 120, kCastle, [](QImage& img) {
        img.setPixel(0, 119, qRgb(255, 0, 255));
        img.setPixel(1, 119, qRgb(255, 0, 254));
        img.setPixel(2, 119, qRgba(10, 20, 30, 0)); // alpha plays no part
    });
    SavePicture(folder, "GameWaterfall.png", 40, 60, qRgb(60, 120, 255));
    SavePicture(folder, "GameButtonN.png", 140, 40, kButtonN);
    SavePicture(folder, "GameButtonS.png", 140, 40, kButtonS);
    SavePicture(folder, "GamePipe.png", 40, 60, qRgb(0, 170, 0));
    SavePicture(folder, "GameMario.png", 120, 32, qRgb(230, 100, 100));
    SavePicture(folder, "GameKupa.png", 144, 38, qRgb(100, 60, 20));
    SavePicture(folder, "GameFlagBar.png", 4, 200, qRgb(150, 150, 150));
    // Four frames of 16 x 16 side by side: x / 16 gives 0 for columns 0 to 15 and 3 for columns 48
    // to 63. The edit writes all pixels, so the fill of 0 doesn't survive.
    SavePicture(folder, "GameFlag.png", 64, 16, 0, [](QImage& img) {
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 16; ++y)
                img.setPixel(x, y, kFlagFrames[x / 16]);
    });
}

// Gives nEntries + 1 records, the last one repeated as the trailer: MakeStore(6) holds 7. nEntries
// must be at least 1, as back() needs a record. All records have the same word, so every answer
// button shows it and any button is right.
GrammarStore MakeStore(int nEntries)
{
    GrammarStore store;
    for (int i = 0; i < nEntries; ++i)
        store.push_back({i + 1, u"にもかかわらず", u"雨にもかかわらず出かけた。", 1, 0});
    store.push_back(store.back());
    return store;
}

// A game window over fixture pictures, with no panel: the tests hand it a store.
class GameWindowTest : public ::testing::Test
{
protected:
    // The pictures are on disk before the window is built on their folder, and the rules have
    // their store before ResetGame starts them over. The pipe step is static and would carry over
    // from the test before, so it is set to 0 here.
    void SetUp() override
    {
        SetMessageBoxes(&boxes);
        SaveFixturePictures(pictures.path());
        CGameDlg::Links links;
        links.strPictureFolder = pictures.path();
        pDlg = std::make_unique<CGameDlg>(links);
        store = MakeStore(6);
        pDlg->RulesForTests().SetStore(&store);
        pDlg->RulesForTests().ResetGame();
        CGameRules::SetPipeStepForTests(0);
    }
    // The hook holds the address of a fixture member, so it has to be cleared before the fixture
    // is destroyed.
    void TearDown() override { SetMessageBoxes(nullptr); }

    CGameRules& Rules() { return pDlg->RulesForTests(); }
    QImage Frame()
    {
        // Reading a frame here also moves the game on: each call is one timer step, with its
        // animation and fall. A test that wants to look twice at the same frame must keep the
        // image.
        pDlg->OnTimer();
        return pDlg->Frame();
    }
    void MoveTo(QPoint pt)
    {
        // sendEvent delivers at once and leaves the real pointer alone, so the result doesn't
        // depend on where the mouse is.
        QMouseEvent move(QEvent::MouseMove, pt, pDlg->mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pDlg.get(), &move);
    }
    void ClickAt(QPoint pt)
    {
        // The move goes first, as it would with a real mouse. No release follows, because the
        // window acts on the press.
        MoveTo(pt);
        QMouseEvent press(QEvent::MouseButtonPress, pt, pDlg->mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pDlg.get(), &press);
    }
    // First row at or below y 300 where column x shows the castle.
    static std::optional<int> CastleTop(const QImage& frame, int x = 260)
    {
        // The search goes downwards past the castle's foot at 449, so nullopt means that the
        // column has no castle at all, not that it is too short.
        for (int y = 300; y < 470; ++y) {
            if (frame.pixel(x, y) == kCastle)
                return y;
        }
        return std::nullopt;
    }

    // Members are destroyed from the last to the first, so pDlg goes before the store its rules
    // point to. Keep it declared last.
    FakeBoxes boxes;
    QTemporaryDir pictures;
    GrammarStore store;
    std::unique_ptr<CGameDlg> pDlg;
};

TEST_F(GameWindowTest, IsAFixedUnclosableWindowWithItsFrameTimerRunning)
{
    EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("超Simple Game"));
    EXPECT_EQ(pDlg->size(), QSize(765, 565));
    // Equal limits are what keep the user from resizing the window.
    EXPECT_EQ(pDlg->minimumSize(), pDlg->maximumSize());
    EXPECT_TRUE(pDlg->hasMouseTracking());
    const Qt::WindowFlags flags = pDlg->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(pDlg->IsFrameTimerRunning());
    // The size of the buttons comes from their picture, here 140 x 40, and is not fixed in the
    // rules.
    EXPECT_EQ(Rules().ButtonSize().cx, 140);
    EXPECT_EQ(Rules().ButtonSize().cy, 40);
}

TEST_F(GameWindowTest, ThePanelGetsTheWindowAndTheWindowThePanelsStore)
{
    CZettelkramDoc doc;
    doc.Store() = MakeStore(4);
    CZettelkramView view(&doc);
    WindowWiring windows(doc, view);
    windows.OnShowMenu();
    windows.Panel()->OnBnClickedGame();
    CGameDlg* pGame = windows.Game();
    ASSERT_NE(pGame, nullptr);
    // Compares addresses, not contents: the game has to work on the document's own records, since
    // the counts it raises are meant to land there.
    EXPECT_EQ(pGame->RulesForTests().Store(), &doc.Store());
    windows.Panel()->OnBnClickedGame();
    // A second click must bring back the same window and not build another beside it.
    EXPECT_EQ(windows.Game(), pGame);
}

TEST_F(GameWindowTest, CastleLosesItsTopRowsWithTheLivesShown)
{
    // The castle is 120 rows high with its foot at 449. With 3 lives it starts at 330; with 2, 32
    // rows are gone and it starts at 362; with 1, 80 are gone and 40 remain from 410. At 0 nothing
    // is drawn, while -1 shows it whole again.
    const std::pair<int, std::optional<int>> cases[] = {
        {3, 330}, {2, 362}, {1, 410}, {0, std::nullopt}, {-1, 330}};
    for (const auto& [nLifeShown, top] : cases) {
        // The real number of lives is passed back unchanged, so just the number shown differs
        // between the cases.
        Rules().SetLivesForTests(Rules().State().m_nLife, nLifeShown);
        const QImage frame = Frame();
        EXPECT_EQ(CastleTop(frame), top) << "lives shown " << nLifeShown;
        if (top) {
            EXPECT_EQ(frame.pixel(260, 449), kCastle); // the foot stays in place
            EXPECT_EQ(frame.pixel(260, 450), kPlayField);
        }
    }
}

TEST_F(GameWindowTest, OnlyTheExactKeyColourIsTransparent)
{
    // The castle's bottom row begins at (240, 449), so the three marked pixels appear at x 240,
    // 241 and 242. The last one had alpha 0 in its file and must still come out opaque.
    const QImage frame = Frame();
    EXPECT_EQ(frame.pixel(240, 449), kPlayField);
    EXPECT_EQ(frame.pixel(241, 449), qRgb(255, 0, 254));
    EXPECT_EQ(frame.pixel(242, 449), qRgb(10, 20, 30));
}

TEST_F(GameWindowTest, FlagStandsAtTheTopOnTitleAndAtTheFootAtRiseZero)
{
    // Any of the four colours counts, as the frame on show depends on earlier drawings. Column 467
    // is 8 pixels into the flag, which starts at x 459. A result of -1 means no flag.
    const auto flagTop = [](const QImage& frame) {
        for (int y = 300; y < 500; ++y) {
            for (QRgb c : kFlagFrames) {
                if (frame.pixel(467, y) == c)
                    return y;
            }
        }
        return -1;
    };
    // The title screen has the flag at 343 and a new game at 471, so its whole way up is 128
    // pixels.
    EXPECT_EQ(flagTop(Frame()), 343);
    Rules().StartGame();
    ASSERT_TRUE(Rules().State().m_bPlaying);
    ASSERT_EQ(Rules().State().m_nFlagRise, 0);
    EXPECT_EQ(flagTop(Frame()), 471);
}

TEST_F(GameWindowTest, SheetsShowTheirNextFrameOnEveryDrawing)
{
    for (int i = 0; i < 6; ++i) {
        // Has to be read before Frame(), which moves the sheet on. The counter is static and keeps
        // its value from earlier tests, so the first expected frame can't be taken to be 0. Six
        // rounds are enough to pass the step from 3 back to 0.
        const int nExpected = CGameCanvas::FlagFrameForTests();
        const QImage frame = Frame();
        // The flag's corner is (459, 343), so the two probes are its pixels (1, 1) and (15, 15).
        // The same colour at both shows that the frame is neither stretched nor mixed with its
        // neighbour in the sheet.
        EXPECT_EQ(frame.pixel(460, 344), kFlagFrames[nExpected]);
        EXPECT_EQ(frame.pixel(474, 358), kFlagFrames[nExpected]); // drawn at 16 x 16 from x 459
        EXPECT_EQ(CGameCanvas::FlagFrameForTests(), (nExpected + 1) % 4);
    }
}

TEST_F(GameWindowTest, AButtonLooksSelectedOnlyStrictlyInsideItsBox)
{
    // The Exit button covers x 623 to 763 and y 530 to 570, and a point on an edge is outside.
    // Each pair of cases steps over one edge: 623 is out and 624 in, 762 in and 763 out, and the
    // same for 530, 531, 569 and 570.
    const std::pair<QPoint, bool> cases[] = {
        {{623, 540}, false}, {{624, 540}, true}, {{763, 540}, false}, {{762, 540}, true},
        {{700, 530}, false}, {{700, 531}, true}, {{700, 570}, false}, {{700, 569}, true},
    };
    for (const auto& [pt, bSelected] : cases) {
        MoveTo(pt);
        // The look is chosen when a frame is drawn, so a new one is needed after each move. The
        // probe near the lower right corner has to show the bare picture, clear of the button's
        // label.
        EXPECT_EQ(Frame().pixel(623 + 135, 530 + 30), bSelected ? kButtonS : kButtonN)
            << pt.x() << "," << pt.y();
    }
}

TEST_F(GameWindowTest, TheSentenceIsHiddenWhileThePipeAnimationRuns)
{
    const auto darkInBand = [](const QImage& frame, int y) {
        int n = 0;
        for (int yy = y; yy < y + 24; ++yy)
            for (int x = 25; x < 600; ++x)
                n += qGray(frame.pixel(x, yy)) < 80;
        return n;
    };
    ClickAt(QPoint(623 + 20, 450 + 20)); // Game Start, no falling words
    ASSERT_TRUE(Rules().State().m_bPlaying);
    EXPECT_GT(darkInBand(Frame(), 20), 20);
    // The right button is looked up, because its place changes from question to question.
    const QPoint right(CGameRules::kAnswerButtons[Rules().State().m_nAnswerPos].x + 20, 530);
    ClickAt(right);
    ASSERT_TRUE(Rules().State().m_bPipeAnim);
    // The animation hides the sentence for exactly 12 frames. Each Frame() is a step, so the call
    // after the loop draws the 13th, where the text must be back.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(darkInBand(Frame(), 20), 0) << "frame " << i + 1;
    EXPECT_GT(darkInBand(Frame(), 20), 20);
}

TEST_F(GameWindowTest, AHighDpiFrameScalesThePicturesByPickingPixels)
{
    // Twice the scale turns 765 x 565 into 1530 x 1130. The rules paint straight onto this canvas
    // without OnTimer, so no game step is taken.
    CMemDC dc(pDlg->size(), 2.0);
    CGameCanvas canvas(pDlg->PicturesForTests(), dc.Painter());
    Rules().OnPaint(canvas);
    const QImage frame = dc.TakeFrame();
    ASSERT_EQ(frame.size(), QSize(1530, 1130));
    // Picture pixels become blocks of 2 x 2: the key pixel at (240, 449) covers 480 to 481 by 898
    // to 899, and its neighbour starts at 482. Smoothing would mix the key colour with the one
    // beside it, and the mixture would no longer match the key and would show as a fringe.
    for (int dx = 0; dx < 2; ++dx) {
        for (int dy = 0; dy < 2; ++dy) {
            EXPECT_EQ(frame.pixel(480 + dx, 898 + dy), kPlayField);
            EXPECT_EQ(frame.pixel(482 + dx, 898 + dy), qRgb(255, 0, 254));
        }
    }
    // Across the castle's left edge there is nothing but the two colours.
    for (int x = 470; x < 500; ++x)
        EXPECT_TRUE(frame.pixel(x, 800) == kPlayField || frame.pixel(x, 800) == kCastle) << x;
}

TEST_F(GameWindowTest, MissingPicturesLeaveTheirPlacesEmptyWithoutAMessage)
{
    // An existing folder without files, and no store handed over: the window must still draw its
    // plain areas.
    QTemporaryDir empty;
    CGameDlg::Links links;
    links.strPictureFolder = empty.path();
    CGameDlg dlg(links);
    dlg.OnTimer();
    const QImage frame = dlg.Frame();
    EXPECT_EQ(frame.pixel(260, 400), kPlayField);
    EXPECT_EQ(frame.pixel(700, 300), qRgb(247, 140, 140));
    EXPECT_EQ(frame.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_TRUE(boxes.log.isEmpty());
    // With no picture to measure, the button size stays at 0.
    EXPECT_EQ(dlg.RulesForTests().ButtonSize().cx, 0);
}

TEST_F(GameWindowTest, EscapeAndEnterDoNothingAndExitOnlyHides)
{
    pDlg->show();
    // Qt's own QDialog closes on Escape and may press its default button on Enter; neither may
    // happen in the middle of a game.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(pDlg.get(), &press);
    }
    EXPECT_TRUE(pDlg->isVisible());

    ClickAt(QPoint(623 + 20, 450 + 20));
    // Button 0 is right whatever the question, as all four show the same word. It starts the pipe,
    // and the frame after it gives the step that is noted down.
    ClickAt(QPoint(CGameRules::kAnswerButtons[0].x + 20, 530));
    Frame();
    const int nPipeStep = CGameRules::ProcessState().m_nPipeStep;
    ClickAt(QPoint(623 + 20, 530 + 20));
    // Exit ends the game and hides the window but leaves the timer and the pipe step as they are,
    // so the same window can be shown again.
    EXPECT_FALSE(pDlg->isVisible());
    EXPECT_FALSE(Rules().State().m_bPlaying);
    EXPECT_TRUE(pDlg->IsFrameTimerRunning());
    EXPECT_EQ(CGameRules::ProcessState().m_nPipeStep, nPipeStep);
}

TEST_F(GameWindowTest, FramesGoOnBehindTheEndMessageButNotBehindCorrentGrammar)
{
    pDlg->show();
    Rules().StartGame();
    Rules().SetFallSpeedForTests(2);
    // At 2 pixels a step, 299 becomes 301 and runs over the limit of 300, so the first box comes
    // with the next frame.
    Rules().SetTextYForTests(299);
    std::vector<std::pair<QString, int>> framesBehind;
    // Runs while the box call is still on the stack, inside the window's own timer step. A new
    // cacheKey means a new frame image. The eight looks are 50 ms apart and see at most one change
    // each, so the count can be too low but not too high: zero is checked exactly, the other case
    // as "at least 2".
    boxes.onBox = [&] {
        const qint64 nKey = pDlg->Frame().cacheKey();
        int nFrames = 0;
        qint64 nLastKey = nKey;
        for (int i = 0; i < 8; ++i) {
            SpinEvents(50);
            if (pDlg->Frame().cacheKey() != nLastKey) {
                ++nFrames;
                nLastKey = pDlg->Frame().cacheKey();
            }
        }
        // Says two things in one: the game is still on behind "Corrent grammar" and already over
        // behind the end message.
        EXPECT_EQ(Rules().State().m_bPlaying, boxes.log.back().startsWith(QStringLiteral("Corrent")));
        framesBehind.emplace_back(boxes.log.back().section(QLatin1Char(':'), 0, 0), nFrames);
    };
    // Waits for the box for up to 40 x 50 ms, two seconds, so a box that doesn't come fails the
    // test instead of hanging it.
    for (int i = 0; i < 40 && framesBehind.empty(); ++i)
        SpinEvents(50);
    ASSERT_EQ(Rules().State().m_nLife, 1);
    // With no life left and the sentence just short of its lower end, the next box is the end
    // message.
    Rules().SetLivesForTests(0, 0);
    Rules().SetTextYForTests(499);
    for (int i = 0; i < 40 && framesBehind.size() < 2; ++i)
        SpinEvents(50);
    ASSERT_EQ(framesBehind.size(), 2u);
    EXPECT_EQ(framesBehind[0].first, QStringLiteral("Corrent grammar"));
    EXPECT_EQ(framesBehind[0].second, 0);
    EXPECT_EQ(framesBehind[1].first, QStringLiteral("app"));
    EXPECT_GE(framesBehind[1].second, 2);
}

TEST_F(GameWindowTest, AGameThatCannotBeSeenWaitsAndGoesOnWhereItStopped)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"minimised", [&] { pDlg->showMinimized(); }},
        {"hidden", [&] { pDlg->hide(); }},
    };
    for (const auto& [name, putAway] : cases) {
        SCOPED_TRACE(name);
        // Each case begins from a visible window and a new game, so the second doesn't inherit the
        // life lost in the first.
        pDlg->showNormal();
        Rules().StartGame();
        Rules().SetFallSpeedForTests(2);
        Rules().SetTextYForTests(290); // a time-out five frames on
        boxes.log.clear();

        putAway();
        // Taken after the window is put away, so a repaint caused by that itself doesn't count as
        // a frame.
        const qint64 nShown = pDlg->Frame().cacheKey();
        SpinEvents(600);
        EXPECT_EQ(Rules().State().m_nTextY, 290) << "no frame step ran";
        EXPECT_EQ(pDlg->Frame().cacheKey(), nShown);
        EXPECT_TRUE(boxes.log.isEmpty()) << boxes.log.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Rules().State().m_bPlaying);

        pDlg->showNormal();
        // Stops at the first box, which lets the check below ask for exactly one.
        for (int i = 0; i < 40 && boxes.log.isEmpty(); ++i)
            SpinEvents(50);
        ASSERT_EQ(boxes.log.size(), 1);
        EXPECT_TRUE(boxes.log[0].startsWith(QStringLiteral("Corrent grammar:")));
        EXPECT_EQ(Rules().State().m_nLife, 1) << "the time-out came where the sentence had stopped";
    }
}

TEST_F(GameWindowTest, AReloadWhileABoxIsUpLetsTheFrameEndThenStartsOver)
{
    pDlg->show();
    Rules().StartGame();
    Rules().WrongAnswer();
    // The store shrinks while the "Corrent grammar" box of this answer is up.
    boxes.onBox = [&] {
        // The assignment keeps the address that the rules hold, but 7 records become 4 under a
        // running frame. Starting over at once would pull the question away from the code that is
        // showing this box, so the reload has to wait until the frame ends.
        store = MakeStore(3);
        pDlg->OnGrammarReloaded();
        EXPECT_TRUE(Rules().State().m_bPlaying) << "the frame goes on with the game it began";
    };
    // Twelve steps play the pipe to its end, where the box appears and the put-off reload takes
    // effect.
    for (int i = 0; i < 12; ++i)
        pDlg->OnTimer();
    boxes.onBox = {};
    ASSERT_EQ(boxes.log.size(), 2);
    EXPECT_TRUE(boxes.log[1].startsWith(QStringLiteral("Corrent grammar:")));
    EXPECT_FALSE(Rules().State().m_bPlaying);
    // Three questions from four records: the trailer is not asked.
    EXPECT_EQ(Rules().State().m_vecQuestion.size(), 3u);
    EXPECT_NE(Rules().CurrentEntry(), nullptr);
}

// The keys reach the rules from the window's key events: Space on the
// title screen, 1 to 4 of the main keys or the keypad while playing; a key
// held down or with Ctrl or Alt presses nothing.
TEST_F(GameWindowTest, KeysPressTheButtonsAsClicksDo)
{
    pDlg->show();
    // A new QKeyEvent counts as accepted, so false means that the window turned the key down
    // itself.
    const auto key = [&](int nKey, Qt::KeyboardModifiers mods = Qt::NoModifier, bool bRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, nKey, mods, QString(), bRepeat);
        QApplication::sendEvent(pDlg.get(), &press);
        return press.isAccepted();
    };
    EXPECT_FALSE(key(Qt::Key_1));
    EXPECT_FALSE(key(Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_FALSE(Rules().State().m_bPlaying);
    EXPECT_TRUE(key(Qt::Key_Space));
    ASSERT_TRUE(Rules().State().m_bPlaying);
    EXPECT_EQ(boxes.log, QStringList{QStringLiteral("Level select")});

    const int nRight = Rules().State().m_nAnswerPos;
    // The next button round: 3 leads to 0. All words are equal, so this key would score as well; a
    // score still at 0 shows that Ctrl and Alt kept it from being an answer.
    const int nWrong = (nRight + 1) % 4;
    EXPECT_FALSE(key(Qt::Key_1 + nWrong, Qt::ControlModifier));
    EXPECT_FALSE(key(Qt::Key_1 + nWrong, Qt::AltModifier));
    EXPECT_EQ(Rules().State().m_nScore, 0);
    EXPECT_TRUE(key(Qt::Key_1 + nRight, Qt::KeypadModifier));
    EXPECT_EQ(Rules().State().m_nScore, 20);
    const GamePoint corner = CGameRules::kAnswerButtons[static_cast<std::size_t>(nRight)];
    // A key leaves the click point at the middle of its button, half of 140 x 40 from the corner,
    // so what follows is the same as for a mouse click.
    EXPECT_EQ(Rules().State().m_ptClick, (GamePoint{corner.x + 70, corner.y + 20}));
    for (int i = 0; i < 12; ++i)
        Frame();
    // Every button shows the same word here: any of them is right.
    EXPECT_TRUE(key(Qt::Key_1 + (Rules().State().m_nAnswerPos + 1) % 4));
    EXPECT_EQ(Rules().State().m_nScore, 40);
}

// The application's shortcuts the game window carries work while it has the
// focus, in a game as on the title screen, and answer nothing.
TEST(GameShortcutTest, TheCommandsTheWindowCarriesWorkWhileItHasTheFocus)
{
    FakeBoxes boxes;
    SetMessageBoxes(&boxes);
    CZettelkramDoc doc;
    doc.Store() = MakeStore(6);
    CMainFrame frame;
    auto* pView = new CZettelkramView(&doc, &frame);
    frame.setCentralWidget(pView);
    WindowWiring windows(doc, *pView);
    windows.OnOpenGame();
    CGameDlg* pGame = windows.Game();
    ASSERT_NE(pGame, nullptr);
    // Qt gives shortcuts to the active window, so the game has to be that before keys are sent.
    QApplication::setActiveWindow(pGame);
    pGame->RulesForTests().StartGame();
    ASSERT_TRUE(pGame->RulesForTests().State().m_bPlaying);
    int nShortcuts = 0;
    for (QAction* pAction : pGame->actions()) {
        // A disabled command (My Answer Fitted Too before a miss) takes no key.
        if (!pAction->isEnabled())
            continue;
        for (const QKeySequence& keys : pAction->shortcuts()) {
            SCOPED_TRACE(keys.toString().toStdString());
            // Only that the key reaches the command: what the command does
            // is its own test's.
            QObject::disconnect(pAction, &QAction::triggered, nullptr, nullptr);
            // Must be made after the disconnect above, which would cut the spy off too.
            QSignalSpy spy(pAction, &QAction::triggered);
            QTest::keyClick(pGame, keys[0].key(), keys[0].keyboardModifiers());
            EXPECT_EQ(spy.count(), 1);
            ++nShortcuts;
        }
    }
    // Guards against a loop that found no shortcuts and so checked nothing.
    EXPECT_GE(nShortcuts, 4);
    EXPECT_TRUE(pGame->RulesForTests().State().m_bPlaying);
    EXPECT_EQ(pGame->RulesForTests().State().m_nScore, 0);
    EXPECT_FALSE(pGame->RulesForTests().State().m_bPipeAnim);
    SetMessageBoxes(nullptr);
}

// For a screen reader the window holds its drawn parts: the focused play
// field, each button with its key at its place, the heads-up lines; the
// title screen tells of itself, a right answer is told by the field's name.
TEST_F(GameWindowTest, ScreenReadersGetEachDrawnButtonTheFieldAndTheHud)
{
    pDlg->show();
    QAccessibleInterface* pWindow = QAccessible::queryAccessibleInterface(pDlg.get());
    ASSERT_NE(pWindow, nullptr);
    // Asks the window anew on each call, because its children change with the screen: a list kept
    // from the title screen is out of date once a game starts.
    const auto names = [&] {
        QStringList list;
        for (int i = 0; i < pWindow->childCount(); ++i)
            list << pWindow->child(i)->text(QAccessible::Name);
        return list;
    };
    const auto childNamed = [&](const QString& strName) -> QAccessibleInterface* {
        for (int i = 0; i < pWindow->childCount(); ++i) {
            if (pWindow->child(i)->text(QAccessible::Name) == strName)
                return pWindow->child(i);
        }
        return nullptr;
    };
    const QStringList hud{"Score: 0",         "HighScore: 0", "JLPT Level: Level 1 and 2",
                          "Grammar number: ", "Life: 3",      "Having problems: "};
    QStringList title = names();
    // Nine children: the field, Start and Exit, then the six heads-up lines. The life line is the
    // fifth of those, hence index 3 + 4 = 7.
    ASSERT_EQ(title.size(), 9);
    EXPECT_EQ(title.mid(0, 3), (QStringList{"Title screen", "Game Start (Space)", "Exit"}));
    EXPECT_TRUE(title[3].startsWith(hud[0])) << title[3].toStdString();
    EXPECT_TRUE(title[7].startsWith(QStringLiteral("Life: 3")));
    EXPECT_EQ(pDlg->accessibleDescription(), CGameDlg::TitleScreenDescription());
    QAccessibleInterface* pStart = pWindow->child(1);
    EXPECT_EQ(pStart->role(), QAccessible::Button);
    // Accessible rectangles are in screen coordinates, so the button's corner has to be mapped.
    // Looking it up by point and by index must lead to the same child.
    EXPECT_EQ(pStart->rect(), QRect(pDlg->mapToGlobal(QPoint(623, 450)), QSize(140, 40)));
    EXPECT_EQ(pWindow->childAt(pStart->rect().center().x(), pStart->rect().center().y()), pStart);
    EXPECT_EQ(pWindow->indexOfChild(pStart), 1);

    // The press action is a key's press.
    ASSERT_NE(pStart->actionInterface(), nullptr);
    pStart->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(Rules().State().m_bPlaying);
    QStringList play = names();
    // Twelve while playing: the sentence, four answers, Exit and the six lines.
    ASSERT_EQ(play.size(), 12);
    // The asked word is replaced by a blank, so a screen reader doesn't give the answer away.
    EXPECT_EQ(play[0], QStringLiteral("雨______出かけた。"));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(play[1 + n], QStringLiteral("にもかかわらず (%1)").arg(n + 1));
    EXPECT_EQ(play[5], QStringLiteral("Exit"));
    EXPECT_EQ(childNamed(QStringLiteral("Game Start (Space)")), nullptr);
    EXPECT_EQ(pWindow->child(2)->rect().topLeft(), pDlg->mapToGlobal(QPoint(165, 520)));

    const int nRight = Rules().State().m_nAnswerPos;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1 + nRight, Qt::NoModifier);
    QApplication::sendEvent(pDlg.get(), &press);
    // The field's name tells the result while the pipe runs and goes back to the sentence after 12
    // frames.
    EXPECT_EQ(pWindow->child(0)->text(QAccessible::Name), QStringLiteral("Right. Score 20, Life 3"));
    EXPECT_NE(childNamed(QStringLiteral("Score: 20")), nullptr);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(pWindow->child(0)->text(QAccessible::Name), QStringLiteral("雨______出かけた。"));

    // Exit back to the title screen: no trace of the last question.
    pWindow->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pDlg->show();
    Frame();
    EXPECT_EQ(names().mid(0, 3), (QStringList{"Title screen", "Game Start (Space)", "Exit"}));
    EXPECT_EQ(pDlg->accessibleDescription(), CGameDlg::TitleScreenDescription());
}

// The whole road of a lost game through the real panel, view and window: the
// file on disk and the list end up with the raised counts.
TEST(GameEndToEndTest, ALostGameWritesTheRaisedCountsToTheFileAndTheList)
{
    FakeBoxes boxes;
    SetMessageBoxes(&boxes);
    QTemporaryDir folder;
    SaveFixturePictures(folder.path());
    GrammarStore original;
    // Unlike MakeStore, each record has its own word, so a wrong button is really wrong. The first
    // starts with 5 misses, which shows that counts are raised and not written anew.
    for (int i = 0; i < 8; ++i) {
        const std::u16string num = QString::number(i + 1).toStdU16String();
        original.push_back({i + 1, u"w" + num, u"ex w" + num, 1, i == 0 ? 5 : 0});
    }
    original.push_back(original.back());
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "JLPTGrammar.dat";
    ASSERT_TRUE(SaveGrammarFile(file, original));
    // The folder as a portable one: its pictures for the game.
    CDataPaths::SetNamedPortableFolder(folder.path());

    CZettelkramDoc doc;
    doc.SetGrammarFile(folder.filePath(QStringLiteral("JLPTGrammar.dat")));
    CZettelkramView view(&doc);
    WindowWiring windows(doc, view);
    windows.OnInitialUpdate();
    CMenuDlg* pPanel = windows.Panel();
    ASSERT_NE(pPanel, nullptr);
    pPanel->OnBnClickedGame();
    CGameDlg* pGame = windows.Game();
    ASSERT_NE(pGame, nullptr);
    EXPECT_TRUE(pGame->isVisible());
    // The same record in memory, so a miss counted by the game is at once in the document.
    EXPECT_EQ(&pGame->RulesForTests().Store()->front(), &doc.Store().front());

    const auto click = [&](QPoint pt) {
        QMouseEvent move(QEvent::MouseMove, pt, pGame->mapToGlobal(pt), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pGame, &move);
        QMouseEvent press(QEvent::MouseButtonPress, pt, pGame->mapToGlobal(pt), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pGame, &press);
    };
    click(QPoint(623 + 20, 450 + 20));
    ASSERT_TRUE(pGame->RulesForTests().State().m_bPlaying);
    EXPECT_EQ(boxes.log, QStringList{QStringLiteral("Level select")});

    std::vector<unsigned> missed;
    // The limit of 10 ends the loop even if the game doesn't end by itself.
    for (int nAnswer = 0; nAnswer < 10 && pGame->RulesForTests().State().m_bPlaying; ++nAnswer) {
        const CGameRules& rules = pGame->RulesForTests();
        // Noted before the click, because the current question moves on once the answer has been
        // played out.
        missed.push_back(rules.State().m_vecQuestion[rules.State().m_nCur]);
        const GamePoint wrong = CGameRules::kAnswerButtons[(rules.State().m_nAnswerPos + 1) % 4];
        click(QPoint(wrong.x + 20, wrong.y + 10));
        for (int nFrame = 0; nFrame < 12; ++nFrame)
            pGame->OnTimer();
    }
    EXPECT_FALSE(pGame->RulesForTests().State().m_bPlaying);
    ASSERT_EQ(missed.size(), 4u);
    // One level question, four corrections and the end message make six.
    ASSERT_EQ(boxes.log.size(), 6);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(boxes.log[i].startsWith(QStringLiteral("Corrent grammar:Gramar number : "))) << i;
    EXPECT_TRUE(boxes.log[5].startsWith(
        QStringLiteral("app:GameOver\nYou should be checking grammar one more time.\r\n")));

    // Read back from disk into a new store, so the check doesn't lean on what the document has in
    // memory.
    GrammarStore reread;
    ASSERT_EQ(LoadGrammarFile(file, reread), FileError::None);
    ASSERT_EQ(reread.size(), original.size());
    const CGrammarListModel* pModel = view.Model();
    for (unsigned nPos = 0; nPos < 8; ++nPos) {
        // Counts how often this entry was missed, as one may come up more than once. Entry 1
        // missed once goes from 5 to 6; one not asked keeps its count.
        const int nRaised = static_cast<int>(std::count(missed.begin(), missed.end(), nPos));
        EXPECT_EQ(reread[nPos].nIncorrect, original[nPos].nIncorrect + nRaised) << "entry " << nPos + 1;
        // A record's place in the store need not be its row in the list, so the row is looked up.
        const int nRow = pModel->RowOfPosition(nPos);
        ASSERT_GE(nRow, 0);
        EXPECT_EQ(pModel->data(pModel->index(nRow, CGrammarListModel::kIncorrect)).toString(),
                  QString::number(reread[nPos].nIncorrect));
    }

    // Both settings outlive this test, and the folder and boxes they refer to are about to go.
    CDataPaths::SetNamedPortableFolder({});
    SetMessageBoxes(nullptr);
}

} // namespace
