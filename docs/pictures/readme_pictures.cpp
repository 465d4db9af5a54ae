// Makes the README's pictures from the built program: the main window with
// the study panel, a review question in the game window, and the progress
// window. They show the shipped grammar file as a learner has it after two
// months of play (a made-up review log and miss counts, the same at every
// run but for the dates), drawn headless with the program's own windows.
//
//   readme-pictures OUTPUT_FOLDER
//
// Writes screenshot.png, game.png and progress.png into OUTPUT_FOLDER and
// touches nothing of the user's: settings, fonts and the grammar file live
// in a throwaway folder.
#include "app/CMainFrame.h"
#include "app/CZettelkramApp.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "progress/CProgressDlg.h"
#include "review/ReviewLog.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "document/CDataPaths.h"
#include "document/FilePath.h"
#include "ui/MessageBoxes.h"
#include "document/Settings.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// No box may wait for a click here: a message is told on the error output,
// and a question is answered No.
class PrintedBoxes : public IMessageBoxes
{
public:
    void AppMessage(QWidget*, const QString& text) override { Tell(text); }
    void Message(QWidget*, const QString& text, const QString&) override { Tell(text); }
    // The game's own question (falling words) among them.
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    bool bTold = false;

private:
    void Tell(const QString& text)
    {
        std::fprintf(stderr, "readme-pictures: the program said: %s\n", qPrintable(text));
        bTold = true;
    }
};

// The shipped files, copied into the portable folder the pictures are made in.
bool CopyShippedData(const QString& strTo)
{
    const QDir data(QStringLiteral(ZK_DATA_DIR));
    const QStringList names = data.entryList(QDir::Files);
    if (!names.contains(CDataPaths::GrammarFileName()))
        return false;
    for (const QString& strName : names) {
        if (!QFile::copy(data.filePath(strName), QDir(strTo).filePath(strName)))
            return false;
    }
    return true;
}

// Two months of a learner's play: about 40 answers a day over the first 150
// patterns, mostly right and fewer wrong as time goes on, and the misses
// counted in the grammar file as the game counts them.
bool MakeHistory(const QString& strFolder)
{
    const std::filesystem::path file = FilePath(QDir(strFolder).filePath(CDataPaths::GrammarFileName()));
    GrammarStore store;
    if (LoadGrammarFile(file, store) != FileError::None || EntryCount(store) < 150)
        return false;

    std::mt19937 random(20261216);
    std::ofstream log(ReviewLogPath(file), std::ios::binary);
    log << kReviewLogHeader << '\n';
    using namespace std::chrono;
    const sys_seconds now = floor<seconds>(system_clock::now());
    constexpr int kDays = 60;
    for (int nDay = kDays; nDay >= 1; --nDay) {
        const sys_seconds start = now - days(nDay) + hours(random() % 4);
        const int nAnswers = 25 + static_cast<int>(random() % 30);
        for (int n = 0; n < nAnswers; ++n) {
            const std::size_t nEntry = random() % 150;
            // Right more often as the weeks go by.
            const bool bRight = static_cast<int>(random() % 100) < 62 + (kDays - nDay) / 2;
            if (!bRight && store[nEntry].nIncorrect < 99)
                ++store[nEntry].nIncorrect;
            log << FormatReviewLogLine(start + seconds(n * 20), store[nEntry].strGrammar,
                                       bRight ? FsrsGrade::Good : FsrsGrade::Again, 2000 + random() % 6000)
                       .value_or(std::string());
        }
    }
    log.flush();
    return log.good() && SaveGrammarFile(file, store);
}

bool Save(const QImage& image, const QString& strPath)
{
    if (image.save(strPath))
        return true;
    std::fprintf(stderr, "readme-pictures: cannot write %s\n", qPrintable(strPath));
    return false;
}

// The main window with the panel on its right, as they stand on a desktop.
QImage MainWindowWithPanel(CZettelkramApp& app)
{
    const QImage frame = app.MainFrame()->grab().toImage();
    const QImage panel = app.Windows()->Panel()->grab().toImage();
    constexpr int kGap = 16;
    QImage both(frame.width() + kGap + panel.width(), std::max(frame.height(), panel.height()),
                QImage::Format_ARGB32_Premultiplied);
    both.setDevicePixelRatio(frame.devicePixelRatio());
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(QPoint(0, 0), frame);
    painter.drawImage(QPointF((frame.width() + kGap) / frame.devicePixelRatio(), 0), panel);
    return both;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: readme-pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CZettelkramApp app(argc, argv);
    PrintedBoxes boxes;
    SetMessageBoxes(&boxes);
    QTemporaryDir home;
    Settings::UseFolderForTests(home.filePath(QStringLiteral("settings")));
    CZettelkramApp::SetFontFolderForTests(home.filePath(QStringLiteral("fonts")));
    CDataPaths::SetStateFolderForTests(home.filePath(QStringLiteral("state")));
    const QString strFolder = home.filePath(QStringLiteral("portable"));
    if (!QDir().mkpath(strFolder) || !CopyShippedData(strFolder) || !MakeHistory(strFolder)) {
        std::fprintf(stderr, "readme-pictures: no shipped data in %s; build the program first\n",
                     ZK_DATA_DIR);
        return 1;
    }
    if (!QDir().mkpath(strOut)) {
        std::fprintf(stderr, "readme-pictures: cannot make %s\n", qPrintable(strOut));
        return 1;
    }

    if (!app.InitInstance({QStringLiteral("zettelkram"), QStringLiteral("--portable"), strFolder}))
        return 1;
    app.MainFrame()->resize(960, 540);
    // The panel's first example, which a start shows after a moment.
    app.Windows()->Panel()->OnTimer(IDT_PANEL_START);
    app.processEvents();
    bool bSaved = Save(MainWindowWithPanel(app), QDir(strOut).filePath(QStringLiteral("screenshot.png")));

    app.Windows()->OnReview();
    if (CGameDlg* pGame = app.Windows()->Game()) {
        // A few frame ticks draw the question with its four answers.
        for (int n = 0; n < 5; ++n)
            pGame->OnTimer();
        app.processEvents();
        bSaved = Save(pGame->grab().toImage(), QDir(strOut).filePath(QStringLiteral("game.png"))) && bSaved;
        pGame->hide();
    } else {
        std::fprintf(stderr, "readme-pictures: the review did not start\n");
        bSaved = false;
    }

    app.Windows()->OnProgress();
    app.processEvents();
    if (CProgressDlg* pProgress = app.Windows()->Progress()) {
        app.processEvents();
        bSaved = Save(pProgress->grab().toImage(), QDir(strOut).filePath(QStringLiteral("progress.png")))
            && bSaved;
    } else {
        std::fprintf(stderr, "readme-pictures: the progress window did not open\n");
        bSaved = false;
    }
    app.ExitInstance();
    SetMessageBoxes(nullptr);
    // A box means the pictures show something other than a learner's day.
    return bSaved && !boxes.bTold ? 0 : 1;
}
