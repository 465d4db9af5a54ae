// instance-trial: the program itself, started on a portable folder and playing
// games, for the two-instance trials of tests/fault-trials.sh.
//
//   instance-trial FOLDER GAMES PAUSE_MS
//
// Starts as the program starts (headless, every box answered No). A start
// handed over to a program running with the same grammar file prints
// "handed-over" and ends with 3; one told that such a program runs prints
// "refused" and ends with 4. Otherwise it plays GAMES games through the game
// window, PAUSE_MS between clicks with the event loop running: every other
// game is left by its Exit after a miss or two, the others are played until
// they are lost. Then it ends through the panel's Exit, as the learner does,
// and prints "played N", N being the misses the list showed (the counts
// raised in memory), and ends with 0.

#include "app/CZettelkramApp.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "ui/MessageBoxes.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

class NoBoxes final : public IMessageBoxes
{
public:
    void AppMessage(QWidget*, const QString&) override { }
    void Message(QWidget*, const QString&, const QString&) override { }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
};

long long TotalCounts(const GrammarStore& store)
{
    long long nTotal = 0;
    for (const GrammarRecord& record : store)
        nTotal += record.nIncorrect;
    return nTotal;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: instance-trial FOLDER GAMES PAUSE_MS\n", stderr);
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString strFolder = QString::fromLocal8Bit(argv[1]);
    const int nGames = std::atoi(argv[2]);
    const int nPauseMs = std::atoi(argv[3]);
    int nArgc = 1;
    CZettelkramApp app(nArgc, argv);
    NoBoxes boxes;
    SetMessageBoxes(&boxes);
    if (!app.InitInstance({QStringLiteral("zettelkram"), QStringLiteral("--portable"), strFolder})) {
        const bool bHandedOver = app.StartExitCode() == 0;
        std::printf("%s\n", bHandedOver ? "handed-over" : "refused");
        return bHandedOver ? 3 : 4;
    }
    CZettelkramDoc& doc = *app.Document();
    const long long nAtStart = TotalCounts(doc.Store());
    int nGame = 0;
    int nMissesThisGame = 0;
    std::function<void()> step;
    step = [&] {
        WindowWiring& windows = *app.Windows();
        if (nGame >= nGames) {
            windows.Panel()->OnBnClickedExit();
            return;
        }
        windows.OnOpenGame();
        CGameDlg& game = *windows.Game();
        CGameRules& rules = game.RulesForTests();
        // No pictures in the folder: the buttons get a size of their own.
        rules.SetButtonSize({140, 40});
        const auto click = [&](GamePoint pt) {
            rules.OnMouseMove({pt.x + 20, pt.y + 10});
            rules.OnLButtonDown({pt.x + 20, pt.y + 10});
            for (int nFrame = 0; nFrame < 12; ++nFrame)
                game.OnTimer();
        };
        if (!rules.State().m_bPlaying) {
            click(CGameRules::kStartButton);
            nMissesThisGame = 0;
        } else if (nGame % 2 == 1 && nMissesThisGame >= 1 + nGame % 4 / 2) {
            // Left before its end.
            click(CGameRules::kExitButton);
            ++nGame;
        } else {
            click(CGameRules::kAnswerButtons[(rules.State().m_nAnswerPos + 1) % 4]);
            ++nMissesThisGame;
            if (!rules.State().m_bPlaying)
                ++nGame;
        }
        QTimer::singleShot(nPauseMs, &app, step);
    };
    QTimer::singleShot(0, &app, step);
    do
        app.exec();
    while (!app.MayQuit());
    std::printf("played %lld\n", TotalCounts(doc.Store()) - nAtStart);
    SetMessageBoxes(nullptr);
    return 0;
}
