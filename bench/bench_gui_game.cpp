#include "game/CGameDlg.h"
#include "game/CMemDC.h"

#include "storage/GrammarLoad.h"
#include "document/Settings.h"
#include "grammar/GrammarFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// The game window over the shipped pictures and grammar file in the build's
// data folder, with settings in a throwaway folder.
struct GameBench
{
    GameBench()
    {
        Settings::UseFolderForTests(settings.path());
        LoadGrammarFile(ZK_DATA_DIR "/JLPTGrammar.dat", store);
        CGameDlg::Links links;
        links.strPictureFolder = QStringLiteral(ZK_DATA_DIR);
        pDlg = std::make_unique<CGameDlg>(links);
        if (EntryCount(store) < 10) {
            store.clear();
            for (int i = 0; i < 400; ++i)
                store.push_back(
                    {i + 1, u"にもかかわらず", u"雨にもかかわらず、彼は出かけた。", 1 + i % 2, 0});
            store.push_back(store.back());
        }
        pDlg->RulesForTests().SetStore(&store);
        pDlg->RulesForTests().ResetGame();
    }
    ~GameBench() { Settings::UseFolderForTests(QString()); }

    // A play frame of the pipe animation: background, sprite, pipe, four
    // answers, Exit and the HUD, with no box.
    void PreparePipeFrame()
    {
        CGameRules& rules = pDlg->RulesForTests();
        rules.BeginPipeAnimationForTests({300, 530}, true);
        rules.SetFallSpeedForTests(0);
        CGameRules::SetPipeStepForTests(0);
    }

    QTemporaryDir settings;
    GrammarStore store;
    std::unique_ptr<CGameDlg> pDlg;
};

// The share of the 100 ms frame budget that one frame takes, in basis points
// (1/100 of a percent: 100 = 1%), from the loop's own wall time.
void ReportBudgetShare(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double dFrame =
        elapsed.count() / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["budget_bp"] = dFrame / 0.1 * 10000.0;
}

void BM_EmptyBackBuffer(benchmark::State& state)
{
    GameBench bench;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CMemDC dc(bench.pDlg->size(), 1.0);
        benchmark::DoNotOptimize(dc.TakeFrame());
    }
    ReportBudgetShare(state, start);
}
BENCHMARK(BM_EmptyBackBuffer)->Unit(benchmark::kMicrosecond);

void BM_TitleFrame(benchmark::State& state)
{
    GameBench bench;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        bench.pDlg->OnTimer();
    ReportBudgetShare(state, start);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrame(benchmark::State& state)
{
    GameBench bench;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bench.PreparePipeFrame();
        bench.pDlg->OnTimer();
    }
    ReportBudgetShare(state, start);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// What preparing the pictures once saves: the same frame reloading them.
void BM_PlayFrameReloadingPictures(benchmark::State& state)
{
    GameBench bench;
    const QString strFolder = QStringLiteral(ZK_DATA_DIR);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bench.pDlg->PicturesForTests().LoadPictures(strFolder);
        bench.PreparePipeFrame();
        bench.pDlg->OnTimer();
    }
    ReportBudgetShare(state, start);
}
BENCHMARK(BM_PlayFrameReloadingPictures)->Unit(benchmark::kMicrosecond);

} // namespace
