#include "FileSizeLimit.h"
#include "RecordingBoxes.h"
#include "RunningProgram.h"
#include "app/CFontInstaller.h"
#include "app/CMainFrame.h"
#include "app/CZettelkramApp.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "grammar/GrammarFile.h"
#include "panel/CMenuDlg.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "storage/SaveJournal.h"
#include "document/CDataPaths.h"
#include "document/CStudyRecord.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "document/Settings.h"
#include "view/CZettelkramView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

// Readable failure output for lists of texts.
std::string Joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

const QString kCopyFailed =
    QStringLiteral("Fall! I don't installling the azuki font\nMaybe you can't see words");
const QString kRegisterFailed = QStringLiteral("Fall! I don't installling the azuki font");

// The font the build lays out in its data folder.
QString BuiltFont()
{
    return QStringLiteral(ZK_DATA_DIR "/azuki.ttf");
}

// Writes entries numbered from 1 with different words, followed by the extra last record a store
// carries. For 3 entries the words end in B, C and D, and the list shows 3 rows while the
// document's store holds 4 records. An existing file is replaced, and it is closed on return,
// ready to be read.
void WriteGrammarFile(const QString& strPath, int nEntries)
{
    GrammarStore store;
    for (int i = 1; i <= nEntries; ++i)
        store.push_back({i, u"語" + std::u16string(1, static_cast<char16_t>(u'A' + i)), u"例", 1 + i % 2, 0});
    if (!store.empty())
        store.push_back(store.back());
    std::ofstream out(strPath.toStdString(), std::ios::binary | std::ios::trunc);
    out << SerializeGrammar(store);
}

// A failed ASSERT here ends only this helper; the failure is recorded but the calling test goes
// on.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The program's folder and the user's font folder as throwaway folders; the
// program is started from the former.
class AppTest : public ::testing::Test
{
protected:
    // Points the program at its throwaway folders before any test calls InitInstance. The current
    // folder and the font folder are remembered first so that TearDown can put them back.
    void SetUp() override
    {
        if (!QFile::exists(BuiltFont()))
            GTEST_SKIP() << "azuki.ttf has not been built";
        ASSERT_TRUE(programDir.isValid() && fontsDir.isValid());
        oldDir = QDir::currentPath();
        oldFonts = CZettelkramApp::FontFolder();
        // Started from the folder, which is its portable folder too.
        QDir::setCurrent(programDir.path());
        CDataPaths::SetNamedPortableFolder(programDir.path());
        // InstallFont copies the font into this folder, so the tests must not run against the
        // user's own one.
        CZettelkramApp::SetFontFolderForTests(fontsDir.path());
        QFile::copy(BuiltFont(), Here("azuki.ttf"));
        // With the recorder set, a message is noted and does not wait for a click.
        SetMessageBoxes(&boxes);
        // The recent files are kept in the settings, so entries from an earlier test would still
        // be listed here.
        for (int i = 1; i <= 4; ++i)
            Settings::Remove(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i));
    }

    // Ends the program first, while the recorder and the folders are still in place. After that
    // come the things that would outlast the fixture: the file name callback, which may refer to
    // locals of the finished test, and the pointer to the recorder, which is a member here.
    void TearDown() override
    {
        app->ExitInstance();
        app->SetAskFileName({});
        SetMessageBoxes(nullptr);
        QFontDatabase::removeAllApplicationFonts();
        CZettelkramApp::SetFontFolderForTests(oldFonts);
        CDataPaths::SetNamedPortableFolder({});
        QDir::setCurrent(oldDir);
    }

    QString Here(const QString& strName) const { return programDir.filePath(strName); }
    int Rows() const { return app->View()->model()->rowCount(); }
    CMenuDlg* Panel() const { return app->Windows()->Panel(); }

    // One instance serves all tests of this fixture, and some tests start and end it more than
    // once.
    CZettelkramApp* app = CZettelkramApp::Instance();
    RecordingBoxes boxes;
    QTemporaryDir programDir;
    QTemporaryDir fontsDir;
    QString oldDir;
    QString oldFonts;
};

TEST_F(AppTest, StartWithoutGrammarFileNamesTheMissingDataFolderAndAnEmptyList)
{
    // Nothing beside the tests is an installed tree, so no learner's copy can
    // be made: the messages name the data folder that is missing and the
    // file the program looked for, in full.
    CDataPaths::SetNamedPortableFolder({});
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    const QString strOwn =
        QDir::toNativeSeparators(CDataPaths::UserFolder() + QStringLiteral("/JLPTGrammar.dat"));
    const QString strMissing = CDataPaths::ForThisProcess().MissingDataFolderMessage();
    ASSERT_FALSE(strMissing.isEmpty());
    EXPECT_TRUE(strMissing.contains(QDir::toNativeSeparators(CDataPaths::ForThisProcess().DataFolder())));
    // The font's box comes first: the missing data folder holds it too.
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(Joined(boxes.texts.mid(1)),
              Joined(QStringList{strMissing, strOwn + QStringLiteral(" was not found.")}));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_FALSE(app->MainFrame()->isMinimized());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(app->MainFrame()->windowTitle(), CMainFrame::FrameTitle());
}

TEST_F(AppTest, StartListsTheGrammarFileAndTheFaceStaysUsable)
{
    WriteGrammarFile(Here("JLPTGrammar.dat"), 3);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    // With the font and the grammar file in place a start must show no box at all. The text after
    // << names any that appeared.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Rows(), 3);
    EXPECT_TRUE(QFile::exists(fontsDir.filePath(QStringLiteral("azuki.ttf"))));
    // Start-up has ended, RemoveFont included: the panel and the game still
    // get the azuki face by its name.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("azuki_font"))).family(), QStringLiteral("azuki_font"));
}

TEST_F(AppTest, EveryRenewalShowsThePanelAndReloadsTheGrammarFile)
{
    WriteGrammarFile(Here("JLPTGrammar.dat"), 2);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    ASSERT_EQ(Rows(), 2);
    CMenuDlg* pPanel = Panel();
    const QString strDoc = Here("doc.Xml");
    WriteFile(strDoc, "whatever the document holds");
    // Stands in for the file dialog: an Open gets the document, a Save an empty name.
    app->SetAskFileName([&](bool bSave, const QString&) { return bSave ? QString() : strDoc; });

    CMainFrame* pFrame = app->MainFrame();
    // The order matters: the recent file entry exists only because File Open has put the document
    // on the list just before.
    const std::pair<const char*, std::function<void()>> renewals[] = {
        {"File New", [&] { pFrame->Action(CMainFrame::ID_FILE_NEW)->trigger(); }},
        {"File Open", [&] { pFrame->Action(CMainFrame::ID_FILE_OPEN)->trigger(); }},
        {"recent file", [&] { pFrame->RecentFileAction(0)->trigger(); }},
        {"dropped file",
         [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(strDoc)});
             // A drop reaches the window that accepted the drag's entry.
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             // Qt delivers a drop only after an accepted enter, so the enter is sent first.
             QCoreApplication::sendEvent(pFrame, &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(pFrame, &drop);
         }},
    };
    // Each way of renewing gets a file of another length, 3, 4, 5 and then 6 entries, so a list
    // left over from the round before cannot pass.
    int nEntries = 3;
    for (const auto& [name, renew] : renewals) {
        WriteGrammarFile(Here("JLPTGrammar.dat"), nEntries);
        // Hidden beforehand, so that seeing it again proves the renewal showed it.
        pPanel->hide();
        renew();
        EXPECT_EQ(Rows(), nEntries) << name;
        EXPECT_EQ(app->Document()->Store().size(), std::size_t(nEntries + 1)) << name;
        // The panel must be the same window, shown again and not made anew.
        EXPECT_EQ(Panel(), pPanel) << name;
        EXPECT_TRUE(pPanel->isVisible()) << name;
        EXPECT_EQ(pFrame->windowTitle(), CMainFrame::FrameTitle()) << name;
        ++nEntries;
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // The document was opened three times, by menu, list and drop, yet it stands on the list once;
    // File New adds nothing.
    EXPECT_EQ(Joined(app->RecentFiles().Files()), QFileInfo(strDoc).absoluteFilePath().toStdString());
}

TEST_F(AppTest, AReloadWithFewerEntriesSendsAnOpenGameBackToItsTitleScreen)
{
    WriteGrammarFile(Here("JLPTGrammar.dat"), 8);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    Panel()->OnBnClickedGame();
    CGameDlg* pGame = app->Windows()->Game();
    ASSERT_NE(pGame, nullptr);
    CGameRules& rules = pGame->RulesForTests();
    rules.StartGame();
    ASSERT_TRUE(rules.State().m_bPlaying);
    rules.WrongAnswer();
    ASSERT_FALSE(rules.State().m_strLastWrong.empty());
    // The miss is in the file already: the reload has no count of its own to
    // save first over the shorter file written below.
    ASSERT_TRUE(app->Document()->SaveGrammarFile());
    // The question asked now is an entry that the shorter file lacks.
    while (rules.State().m_vecQuestion[rules.State().m_nCur] < 3)
        rules.NextQuestion();

    WriteGrammarFile(Here("JLPTGrammar.dat"), 3);
    app->MainFrame()->Action(CMainFrame::ID_FILE_NEW)->trigger();
    ASSERT_EQ(app->Document()->Store().size(), 4u);
    EXPECT_FALSE(rules.State().m_bPlaying);
    EXPECT_TRUE(rules.State().m_strLastWrong.empty()) << "no earlier miss is left to show";
    EXPECT_EQ(rules.State().m_vecQuestion.size(), 3u);
    for (unsigned nPos : rules.State().m_vecQuestion)
        EXPECT_LT(nPos, 3u);
    EXPECT_NE(rules.CurrentEntry(), nullptr) << "the title screen shows a sentence of the new file";
    EXPECT_EQ(pGame, app->Windows()->Game());
}

// A save that fails (a read-only file here) is told once; the status bar says
// so until a save works again, and a reload or the end of the program asks
// before the counts go.
TEST_F(AppTest, AFailedSaveIsToldOnceAndItsCountsAreNotDroppedUnasked)
{
    const QString strFile = Here("JLPTGrammar.dat");
    WriteGrammarFile(strFile, 3);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    CZettelkramDoc* pDoc = app->Document();
    CMainFrame* pFrame = app->MainFrame();
    ASSERT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage), QStringLiteral("Ready"));
    const QFileDevice::Permissions writable = QFile::permissions(strFile);
    QFile::setPermissions(strFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    pDoc->Store()[0].nIncorrect = 42;

    EXPECT_FALSE(pDoc->SaveGrammarFile());
    EXPECT_FALSE(pDoc->SaveGrammarFile());
    const QString strFailed =
        QStringLiteral("Your counts could not be saved to %1: the file is read-only. They are "
                       "kept until the next save, which tries again.")
            .arg(QDir::toNativeSeparators(strFile));
    EXPECT_EQ(Joined(boxes.texts), Joined({strFailed}));
    EXPECT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage), QStringLiteral("Not saved: the file is read-only"));

    // Answered No: the reload and the end wait, the counts stay.
    const QString strAsk =
        QStringLiteral("Your counts since the last save could not be saved to %1: the file is "
                       "read-only.\n\nDiscard them?")
            .arg(QDir::toNativeSeparators(strFile));
    pFrame->Action(CMainFrame::ID_FILE_NEW)->trigger();
    EXPECT_EQ(pDoc->Store()[0].nIncorrect, 42);
    EXPECT_FALSE(app->MayQuit());
    EXPECT_EQ(Joined(boxes.texts), Joined({strFailed, strAsk, strAsk}));

    // A save that works again changes nothing on screen but the pane.
    QFile::setPermissions(strFile, writable);
    boxes.texts.clear();
    EXPECT_TRUE(pDoc->SaveGrammarFile());
    EXPECT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage), QStringLiteral("Ready"));
    EXPECT_TRUE(app->MayQuit());
    EXPECT_TRUE(boxes.texts.isEmpty()) << Joined(boxes.texts);
    GrammarStore saved;
    ASSERT_EQ(LoadGrammarFile(strFile.toStdString(), saved), FileError::None);
    EXPECT_EQ(saved[0].nIncorrect, 42);

    // Answered Yes: the counts go and the file is read again.
    QFile::setPermissions(strFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    pDoc->Store()[0].nIncorrect = 43;
    EXPECT_FALSE(pDoc->SaveGrammarFile());
    boxes.bYes = true;
    pFrame->Action(CMainFrame::ID_FILE_NEW)->trigger();
    boxes.bYes = false;
    EXPECT_EQ(pDoc->Store()[0].nIncorrect, 42);
    EXPECT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage), QStringLiteral("Ready"));
    EXPECT_TRUE(app->MayQuit());
    QFile::setPermissions(strFile, writable);
}

// What the list shows is in the file: the misses of a game left before its
// end are saved as its window hides (Exit, a close, the dialog's OK), or at
// the program's end while it is still open; the game itself only resets.
TEST_F(AppTest, AGameLeftBeforeItsEndKeepsItsMissesInTheFile)
{
    const QString strFile = Here("JLPTGrammar.dat");
    const auto countInFile = [&](unsigned nPos) {
        GrammarStore saved;
        EXPECT_EQ(LoadGrammarFile(strFile.toStdString(), saved), FileError::None);
        return nPos < saved.size() ? saved[nPos].nIncorrect : -1;
    };
    struct Case
    {
        const char* name;
        std::function<void(CGameDlg&)> leave; // empty: the game stays open
    };
    const Case cases[] = {
        {"the game's Exit",
         [](CGameDlg& game) {
             const GamePoint pt{CGameRules::kExitButton.x + 20, CGameRules::kExitButton.y + 20};
             game.RulesForTests().OnMouseMove(pt);
             game.RulesForTests().OnLButtonDown(pt);
         }},
        {"the window's close", [](CGameDlg& game) { game.close(); }},
        // The reload starts the game over and reads the file anew.
        {"a reload with the game open",
         [this](CGameDlg& game) {
             app->MainFrame()->Action(CMainFrame::ID_FILE_NEW)->trigger();
             game.hide();
         }},
        {"the program's end with the game open", {}},
    };
    for (const Case& c : cases) {
        WriteGrammarFile(strFile, 6);
        boxes.texts.clear();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")})) << c.name;
        const int nHighScore = Settings::Get(Settings::kHighScore);
        Panel()->OnBnClickedGame();
        CGameDlg* pGame = app->Windows()->Game();
        ASSERT_NE(pGame, nullptr);
        CGameRules& rules = pGame->RulesForTests();
        // The fixture has no pictures: the buttons get a size of their own.
        rules.SetButtonSize({140, 40});
        rules.StartGame();
        ASSERT_TRUE(rules.State().m_bPlaying) << c.name;
        const unsigned nPos = rules.State().m_vecQuestion[rules.State().m_nCur];
        rules.WrongAnswer();
        ASSERT_EQ(app->Document()->Store()[nPos].nIncorrect, 1) << c.name;
        EXPECT_EQ(countInFile(nPos), 0) << c.name << ": a game's answer alone writes nothing";

        if (c.leave) {
            c.leave(*pGame);
            EXPECT_FALSE(pGame->isVisible()) << c.name;
            EXPECT_FALSE(rules.State().m_bPlaying) << c.name;
            EXPECT_EQ(countInFile(nPos), 1) << c.name;
        }
        Panel()->OnBnClickedExit();
        EXPECT_TRUE(app->MayQuit()) << c.name;
        EXPECT_EQ(countInFile(nPos), 1) << c.name;
        EXPECT_EQ(Settings::Get(Settings::kHighScore), nHighScore) << c.name;
        // The falling-words question is the only box: no end message.
        EXPECT_EQ(boxes.texts.size(), 1) << c.name << ": " << Joined(boxes.texts);
        app->ExitInstance();
    }
}

// A game left without a miss writes nothing, and a save at the window's hide
// that fails is told as every failed save is, and asked about at the end.
TEST_F(AppTest, AGameLeftWithoutAMissWritesNothingAndAFailedSaveIsTold)
{
    const QString strFile = Here("JLPTGrammar.dat");
    WriteGrammarFile(strFile, 6);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    CZettelkramDoc* pDoc = app->Document();
    int nSaved = 0;
    QObject::connect(pDoc, &CZettelkramDoc::Saved, pDoc, [&] { ++nSaved; });
    Panel()->OnBnClickedGame();
    CGameDlg* pGame = app->Windows()->Game();
    ASSERT_NE(pGame, nullptr);
    CGameRules& rules = pGame->RulesForTests();
    rules.StartGame();
    rules.RightAnswer();
    pGame->close();
    EXPECT_EQ(nSaved, 0);
    Panel()->OnBnClickedExit();
    EXPECT_TRUE(app->MayQuit());
    EXPECT_EQ(nSaved, 0);

    const QFileDevice::Permissions writable = QFile::permissions(strFile);
    QFile::setPermissions(strFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    boxes.texts.clear();
    app->Windows()->OnOpenGame();
    rules.StartGame();
    rules.WrongAnswer();
    pGame->close();
    const QString strNative = QDir::toNativeSeparators(strFile);
    const QString strFailed =
        QStringLiteral("Your counts could not be saved to %1: the file is read-only. They are "
                       "kept until the next save, which tries again.")
            .arg(strNative);
    const QString strAsk =
        QStringLiteral("Your counts since the last save could not be saved to %1: the file is "
                       "read-only.\n\nDiscard them?")
            .arg(strNative);
    EXPECT_EQ(boxes.texts.value(1).toStdString(), strFailed.toStdString()) << Joined(boxes.texts);
    EXPECT_EQ(app->MainFrame()->PaneText(CMainFrame::kPaneMessage),
              QStringLiteral("Not saved: the file is read-only"));
    EXPECT_FALSE(app->MayQuit());
    EXPECT_EQ(Joined(boxes.texts.mid(2)), strAsk.toStdString());
    QFile::setPermissions(strFile, writable);
    EXPECT_TRUE(app->MayQuit());
    EXPECT_EQ(nSaved, 1);
}

// One program per grammar file: a start on the file of a running program
// asks it to show its panel and ends before it copies the font or the grammar
// file, puts anything back or asks anything; where that program does not
// answer, a box says it runs. The first start's own claim ends with it.
TEST_F(AppTest, ASecondStartOnARunningProgramsFileEndsBeforeAnythingElse)
{
    const QString strFile = Here("JLPTGrammar.dat");
    const QString strFonts = fontsDir.filePath(QStringLiteral("azuki.ttf"));
    {
        RunningProgram running(strFile, CDataPaths::StateFolder());
        ASSERT_EQ(running.Claim(), CProgramInstance::Claim::First);
        EXPECT_FALSE(app->InitInstance({QStringLiteral("zettelkram")}));
        EXPECT_EQ(app->StartExitCode(), 0);
        EXPECT_EQ(running.Shown(), 1);
        EXPECT_TRUE(boxes.texts.isEmpty()) << Joined(boxes.texts);
        EXPECT_EQ(app->MainFrame(), nullptr);
        EXPECT_FALSE(QFile::exists(strFonts));
        EXPECT_FALSE(QFile::exists(strFile));
    }

    CProgramInstance::SetWaitForRunningForTests(std::chrono::milliseconds(200));
    auto pHeld = std::make_unique<QLockFile>(
        CProgramInstance::LockFileName(CProgramInstance::ResolvedFile(strFile), CDataPaths::StateFolder()));
    ASSERT_TRUE(pHeld->tryLock(0));
    EXPECT_FALSE(app->InitInstance({QStringLiteral("zettelkram")}));
    EXPECT_EQ(app->StartExitCode(), 1);
    EXPECT_EQ(Joined(boxes.texts),
              Joined({QStringLiteral("Zettelkram is already running with %1.")
                          .arg(QDir::toNativeSeparators(strFile))}));
    EXPECT_FALSE(QFile::exists(strFonts));
    pHeld.reset();
    CProgramInstance::SetWaitForRunningForTests(std::chrono::milliseconds(5000));

    // The program that now starts holds the file until it ends.
    WriteGrammarFile(strFile, 3);
    boxes.texts.clear();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    CProgramInstance later(strFile, CDataPaths::StateFolder());
    EXPECT_EQ(later.ClaimGrammarFile(std::chrono::milliseconds(200)), CProgramInstance::Claim::Unreachable)
        << "the program's loop is not running here, so it cannot answer";
    app->ExitInstance();
    EXPECT_EQ(later.ClaimGrammarFile(std::chrono::milliseconds(200)), CProgramInstance::Claim::First);
}

TEST_F(AppTest, AGrammarFileInUtf8IsNamedOnceAndNeverWrittenOver)
{
    const QString strFile = Here("JLPTGrammar.dat");
    // The bytes form a row that looks complete, so it is the encoding and not the layout that
    // keeps the file from being read.
    const QByteArray utf8("1;\xE3\x81\xAB\xE3\x81\xA4\xE3\x81\x91;example;1;0\r\n");
    WriteFile(strFile, utf8);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    const QString strTold = QDir::toNativeSeparators(strFile)
        + QStringLiteral(" is UTF-8 text; Zettelkram reads UTF-16 grammar files.");
    EXPECT_EQ(Joined(boxes.texts), Joined({strTold}));
    EXPECT_EQ(Rows(), 0);
    // The reload meets the same file again, yet the list of boxes below must not have grown.
    app->MainFrame()->Action(CMainFrame::ID_FILE_NEW)->trigger();
    EXPECT_FALSE(app->Document()->SaveGrammarFile());
    EXPECT_EQ(Joined(boxes.texts), Joined({strTold}));
    EXPECT_EQ(app->MainFrame()->PaneText(CMainFrame::kPaneMessage),
              QStringLiteral("Not saved: the grammar file is UTF-8 text"));
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the raw bytes: neither the reload nor the refused save may have touched the
    // learner's file.
    EXPECT_EQ(file.readAll(), utf8);
}

// A rewrite in place cut short left its copy and journal beside the file:
// the start puts the old contents back and says what and from when; a copy
// that does not match is not written back, and the file is not saved.
TEST_F(AppTest, ASaveCutShortIsPutRightAtStartOrTheFileIsLeftAlone)
{
    GrammarStore old;
    for (int i = 1; i <= 3; ++i)
        old.push_back({i, u"語", u"例", 1, i});
    old.push_back(old.back());
    GrammarStore newer = old;
    for (GrammarRecord& record : newer)
        record.nIncorrect += 10;
    newer.insert(newer.end() - 1, GrammarRecord{4, u"新", u"例", 2, 0});
    const std::string oldBytes = SerializeGrammar(old);
    const std::string newBytes = SerializeGrammar(newer);
    const std::string torn = newBytes.substr(0, oldBytes.size() / 2) + oldBytes.substr(oldBytes.size() / 2);
    ASSERT_TRUE(torn != oldBytes && torn != newBytes);
    const std::int64_t nStarted = 1767225600;
    const QString strFile = Here("JLPTGrammar.dat");
    const QString strCopy = strFile + QStringLiteral(".bak");
    const QString strJournal = strCopy + QStringLiteral(".journal");
    const auto write = [](const QString& strPath, const std::string& bytes) {
        WriteFile(strPath, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    };
    const SaveJournal journal{
        strFile.toStdString(),     0,       0, oldBytes.size(), ContentChecksum(oldBytes), newBytes.size(),
        ContentChecksum(newBytes), nStarted};
    const auto native = [](const QString& strPath) { return QDir::toNativeSeparators(strPath); };

    write(strFile, torn);
    write(strCopy, oldBytes);
    write(strJournal, FormatSaveJournal(journal));
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    EXPECT_EQ(
        Joined(boxes.texts),
        Joined(
            {QStringLiteral("A save of %1 was cut short on %2. Zettelkram put the file back as it was "
                            "before that save, from its copy %3.")
                 .arg(native(strFile),
                      QDateTime::fromSecsSinceEpoch(nStarted).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      native(strCopy))}));
    EXPECT_EQ(Rows(), 3);
    EXPECT_FALSE(QFile::exists(strJournal));
    QFile restored(strFile);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(restored.readAll().toStdString() == oldBytes);
    app->ExitInstance();

    boxes.texts.clear();
    write(strFile, torn);
    write(strCopy, oldBytes.substr(0, 10));
    write(strJournal, FormatSaveJournal(journal));
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    const QString strTold =
        QStringLiteral("A save of %1 was cut short, and its copy %2 does not match the journal %3, "
                       "so nothing was put back. Zettelkram saves nothing to %1 until it starts "
                       "again.")
            .arg(native(strFile), native(strCopy), native(strJournal));
    EXPECT_EQ(Joined(boxes.texts), Joined({strTold}));
    EXPECT_FALSE(app->Document()->SaveGrammarFile());
    app->MainFrame()->Action(CMainFrame::ID_FILE_NEW)->trigger(); // asks, answered No
    EXPECT_EQ(boxes.texts.value(0), strTold);
    EXPECT_EQ(boxes.texts.size(), 2);
    QFile kept(strFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().toStdString() == torn);
}

// A save whose old contents could not be put back leaves the file torn and
// its journal: saves fail meanwhile, and the first one that can put the file
// back from its copy (here, once the copy is whole again; on a full disk, once
// space is back) saves the run's counts, at the latest the one at the end.
TEST_F(AppTest, ASaveLeftUnfinishedIsPutRightAndDoneByALaterSave)
{
    const QString strFile = Here("JLPTGrammar.dat");
    WriteGrammarFile(strFile, 3);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    CZettelkramDoc* pDoc = app->Document();
    CMainFrame* pFrame = app->MainFrame();
    QFile original(strFile);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const std::string oldBytes = original.readAll().toStdString();
    original.close();
    GrammarStore newer = pDoc->Store();
    for (GrammarRecord& record : newer)
        record.nIncorrect += 9;
    const std::string newBytes = SerializeGrammar(newer);
    const std::string torn = newBytes.substr(0, oldBytes.size() / 2) + oldBytes.substr(oldBytes.size() / 2);
    ASSERT_TRUE(torn != oldBytes && torn != newBytes);
    const auto write = [](const QString& strPath, const std::string& bytes) {
        WriteFile(strPath, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    };
    const SaveJournal journal{
        strFile.toStdString(),     0,         0, oldBytes.size(), ContentChecksum(oldBytes), newBytes.size(),
        ContentChecksum(newBytes), 1767225600};
    write(strFile, torn);
    write(strFile + ".bak", oldBytes.substr(0, 10));
    write(strFile + ".bak.journal", FormatSaveJournal(journal));

    pDoc->Store()[0].nIncorrect = 42;
    EXPECT_FALSE(pDoc->SaveGrammarFile());
    EXPECT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage),
              QStringLiteral("Not saved: an earlier save of it was cut short and is not put right yet"));
    write(strFile + ".bak", oldBytes);
    boxes.texts.clear();
    EXPECT_TRUE(app->MayQuit());
    EXPECT_EQ(pFrame->PaneText(CMainFrame::kPaneMessage), QStringLiteral("Ready"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << Joined(boxes.texts);
    EXPECT_FALSE(QFile::exists(strFile + ".bak.journal"));
    GrammarStore saved;
    ASSERT_EQ(LoadGrammarFile(strFile.toStdString(), saved), FileError::None);
    EXPECT_EQ(saved[0].nIncorrect, 42);
}

TEST_F(AppTest, DocumentOnTheCommandLineOpensEmptyAndTheListStillFills)
{
    WriteGrammarFile(Here("JLPTGrammar.dat"), 4);
    WriteFile(Here("notes.Xml"), "not read");
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram"), Here("notes.Xml")}));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(Rows(), 4);
    // The document takes the full path of the file on the command line, although nothing of its
    // text shows up anywhere; the rows come from the grammar file as usual.
    EXPECT_EQ(app->Document()->PathName(), QFileInfo(Here("notes.Xml")).absoluteFilePath());
    app->ExitInstance();

    // A document that cannot be opened is reported; the program starts anyway.
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram"), Here("gone.Xml")}));
    // Only the document's failure is told, and the list still fills from the grammar file.
    EXPECT_EQ(Joined(boxes.texts), Joined(QStringList{Here("gone.Xml") + QStringLiteral(" was not found.")}));
    EXPECT_EQ(Rows(), 4);
    EXPECT_TRUE(app->MainFrame()->isVisible());
}

TEST_F(AppTest, SaveAndSaveAsWriteAnEmptyFile)
{
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
    boxes.texts.clear();
    const QString strDoc = Here("saved.Xml");
    WriteFile(strDoc, "old contents");
    QStringList asked;
    app->SetAskFileName([&](bool bSave, const QString& strSuggested) {
        asked << QStringLiteral("%1:%2").arg(bSave).arg(strSuggested);
        return strDoc;
    });

    // A new document has no name yet: Save asks for one.
    app->MainFrame()->Action(CMainFrame::ID_FILE_SAVE)->trigger();
    EXPECT_EQ(Joined(asked), "1:Untitled.Xml");
    EXPECT_EQ(QFileInfo(strDoc).size(), 0);
    EXPECT_EQ(app->RecentFiles().Files().value(0), QFileInfo(strDoc).absoluteFilePath());

    WriteFile(strDoc, "written elsewhere");
    app->MainFrame()->Action(CMainFrame::ID_FILE_SAVE)->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(QFileInfo(strDoc).size(), 0);

    app->MainFrame()->Action(CMainFrame::ID_FILE_SAVE_AS)->trigger();
    EXPECT_EQ(asked.value(1), QStringLiteral("1:") + QFileInfo(strDoc).absoluteFilePath());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A folder that does not exist: the cause is reported.
    app->SetAskFileName([&](bool, const QString&) { return Here("no/such/folder/x.Xml"); });
    app->MainFrame()->Action(CMainFrame::ID_FILE_SAVE_AS)->trigger();
    EXPECT_EQ(
        Joined(boxes.texts),
        Joined(QStringList{Here("no/such/folder/x.Xml") + QStringLiteral(" contains an incorrect path.")}));
}

TEST_F(AppTest, RecentFileThatNoLongerOpensLeavesTheList)
{
    WriteFile(Here("a.Xml"), "");
    WriteFile(Here("b.Xml"), "");
    ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram"), Here("a.Xml")}));
    ASSERT_TRUE(app->OpenDocumentFile(Here("b.Xml")));
    ASSERT_EQ(app->RecentFiles().Files().size(), 2);
    QFile::remove(Here("a.Xml"));
    boxes.texts.clear();

    app->MainFrame()->RecentFileAction(1)->trigger();
    EXPECT_EQ(
        Joined(boxes.texts),
        Joined(QStringList{QFileInfo(Here("a.Xml")).absoluteFilePath() + QStringLiteral(" was not found.")}));
    EXPECT_EQ(Joined(app->RecentFiles().Files()), QFileInfo(Here("b.Xml")).absoluteFilePath().toStdString());
    EXPECT_FALSE(app->MainFrame()->RecentFileAction(1)->isVisible());

    // The list is kept in the test's settings folder, never the user's store.
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Local AppWizard-Generated Applications"),
                         QStringLiteral("Zettelkram"));
    EXPECT_NE(user.value(QStringLiteral("Recent File List/File1")).toString(),
              QFileInfo(Here("b.Xml")).absoluteFilePath());
}

TEST_F(AppTest, FontFailuresShowTheirMessages)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& strFonts)> arrange;
        QString strMessage;
    };
    const Case cases[] = {
        {"no font beside the program", [&](const QString&) { QFile::remove(Here("azuki.ttf")); },
         kCopyFailed},
        {"font folder cannot be made",
         [&](const QString& strFonts) {
             WriteFile(strFonts + QStringLiteral("/blocker"), "a file, not a folder");
             CZettelkramApp::SetFontFolderForTests(strFonts + QStringLiteral("/blocker/fonts"));
         },
         kCopyFailed},
        {"installed copy is no font",
         [&](const QString& strFonts) { WriteFile(strFonts + QStringLiteral("/azuki.ttf"), "not a font"); },
         // Where the system lists the face by itself the learner sees it, and
         // the broken copy is never registered.
         QFontDatabase::families().contains(CFontInstaller::Family()) ? QString() : kRegisterFailed},
    };
    for (const Case& c : cases) {
        QTemporaryDir fonts;
        CZettelkramApp::SetFontFolderForTests(fonts.path());
        QFile::copy(BuiltFont(), Here("azuki.ttf"));
        boxes.texts.clear();
        c.arrange(fonts.path());
        app->InstallFont();
        EXPECT_EQ(Joined(boxes.texts), Joined(QStringList{c.strMessage})) << c.name;
        EXPECT_EQ(app->Font().FontId(), -1) << c.name;
    }
}

#ifndef _WIN32
// A size limit below the font and the review log ends nothing: the start and
// the game go on, the font's copy gives the start-up's message for a font it
// could not install, the log's failure is told once a run, and the settings
// stay silent.
TEST_F(AppTest, ASizeLimitEndsNoWriteOfTheProgram)
{
    WriteGrammarFile(Here("JLPTGrammar.dat"), 3);
    const QString strLog = Here("JLPTGrammar.reviews.tsv");
    WriteFile(strLog, "time\tword\tgrade\tms\n" + QByteArray(70000, '#') + "\n");
    bool bStarted = false;
    {
        const FileSizeLimit limit(64 * 1024);
        bStarted = app->InitInstance({QStringLiteral("zettelkram")});
        if (bStarted) {
            CStudyRecord& study = app->Document()->Study();
            study.LogAnswer(app->Document()->Store()[0], false, 900);
            study.LogAnswer(app->Document()->Store()[1], true, 800);
            study.Sync();
        }
        Settings::WriteString(QStringLiteral("Test"), QStringLiteral("Large"), QString(100000, u'x'));
    }
    Settings::Remove(QStringLiteral("Test"), QStringLiteral("Large"));
    ASSERT_TRUE(bStarted);
    EXPECT_EQ(Joined(boxes.texts),
              Joined({kCopyFailed,
                      QDir::toNativeSeparators(QFileInfo(strLog).absoluteFilePath())
                          + QStringLiteral(" cannot be written: your answers of this run are "
                                           "not kept for the review schedule.")}));
    EXPECT_FALSE(QFile::exists(fontsDir.filePath(QStringLiteral("azuki.ttf"))));
    EXPECT_EQ(QFileInfo(strLog).size(), 19 + 70000 + 1); // not a byte more
}
#endif

// A folder that already ends in its separator must not get a second one, whether that is a slash
// or a backslash; other folders get a slash before the file name.
TEST(FontInstallerTest, FontFileStandsDirectlyAfterARootFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/azuki.ttf"},
        {"/opt/zettelkram", "/opt/zettelkram/azuki.ttf"},
        {"C:\\", "C:\\azuki.ttf"},
        {"C:/Program Files/Zettelkram", "C:/Program Files/Zettelkram/azuki.ttf"},
    };
    for (const auto& [folder, path] : cases)
        EXPECT_EQ(CFontInstaller::PathIn(QString::fromLatin1(folder)), QString::fromLatin1(path)) << folder;
}

TEST(FontInstallerTest, SecondStartOnlyRegistersTheCopyAndRemoveKeepsTheFace)
{
    if (!QFile::exists(BuiltFont()))
        GTEST_SKIP() << "azuki.ttf has not been built";
    QTemporaryDir fonts;
    // None of these folders exist yet, so the first install has to create them before it can copy.
    const QString strTarget = CFontInstaller::PathIn(fonts.filePath(QStringLiteral("not/yet/made")));

    // Asked before anything is registered, because afterwards the face would be listed either way.
    const bool bSystemHasFace = QFontDatabase::families().contains(CFontInstaller::Family());
    CFontInstaller first;
    ASSERT_EQ(first.Install(BuiltFont(), strTarget), CFontInstaller::Result::Registered);
    EXPECT_TRUE(QFile::exists(strTarget));
    // Unless the user's font configuration lists the face already, only this
    // registration knows it, and removing it would lose the face.
    first.Remove();
    // After Remove the installer still holds its registration when the system does not know the
    // face, and has given it up when it does.
    EXPECT_EQ(first.FontId() >= 0, !bSystemHasFace);
    EXPECT_EQ(QFontInfo(QFont(CFontInstaller::Family())).family(), CFontInstaller::Family());

    // The next start finds the copy (no source needed) and, the face being
    // known already, drops its own registration without losing the face.
    CFontInstaller second;
    // The source does not exist, so this can succeed only by finding the copy the first install
    // left at the target.
    ASSERT_EQ(second.Install(QStringLiteral("/no/such/azuki.ttf"), strTarget),
              CFontInstaller::Result::Registered);
    second.Remove();
    // The first installer or the system still provides the face, so this registration could be
    // dropped, and the face must still resolve by name.
    EXPECT_EQ(second.FontId(), -1);
    EXPECT_EQ(QFontInfo(QFont(CFontInstaller::Family())).family(), CFontInstaller::Family());
    // Drops what the first installer may still hold, so that later tests do not find the face
    // already registered.
    QFontDatabase::removeAllApplicationFonts();
}

TEST(MessageBoxesTest, ApplicationBoxIsAWarningCaptionedZettelkramWithOk)
{
    // Without a recorder the program's real message box appears, which is the one under test.
    SetMessageBoxes(nullptr);
    QString strSeen;
    // Queued before AppMessage, which waits for an answer; the timer reads the open box from
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(pBox, nullptr);
        // Packs the four properties into one text so that a failure shows them together. The two
        // comparisons print as 1 when true, hence the "|1|1" expected below.
        strSeen = QStringLiteral("%1|%2|%3|%4")
                      .arg(pBox->windowTitle(), pBox->text())
                      .arg(pBox->icon() == QMessageBox::Warning)
                      .arg(pBox->standardButtons() == QMessageBox::Ok);
        // Clicking OK closes the box and lets AppMessage return.
        pBox->button(QMessageBox::Ok)->click();
    });
    MessageBoxes().AppMessage(nullptr, QStringLiteral("JLPTGrammar.dat was not found."));
    EXPECT_EQ(strSeen, QStringLiteral("Zettelkram|JLPTGrammar.dat was not found.|1|1"));
}

} // namespace
