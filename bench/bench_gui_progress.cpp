// Opening the progress window over a review log of 200,000 answers, against
// replaying the same log into the schedule alone.

#include "GuiBench.h"
#include "RatioReporter.h"
#include "SampleGrammar.h"

#include "grammar/Renames.h"
#include "progress/CProgressDlg.h"
#include "review/ReviewLog.h"
#include "review/Schedule.h"
#include "document/CStudyRecord.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

namespace {

constexpr std::size_t kAnswers = 200000;
constexpr std::size_t kWords = 2000;

// A document over 2,000 patterns whose log holds four years of play up to
// now (games of 40 answers a few seconds apart, mostly right), with the
// settings in a throwaway folder.
struct ProgressBench
{
    ProgressBench()
    {
        Settings::UseFolderForTests(settings.path());
        doc.Store() = SampleGrammarStore(kWords);
        doc.SetGrammarFile(QDir(folder.path()).filePath(QStringLiteral("JLPTGrammar.dat")));
        const std::string text =
            SampleReviewLog(doc.Store(), kWords, kAnswers, CStudyRecord::Now() - std::chrono::days(4 * 365));
        log = doc.Study().LogFile().toStdU16String();
        std::ofstream(log, std::ios::binary) << text;
    }
    ~ProgressBench() { Settings::UseFolderForTests(QString()); }

    QTemporaryDir settings;
    QTemporaryDir folder;
    CZettelkramDoc doc;
    std::filesystem::path log;
};

ProgressBench& Bench()
{
    static std::unique_ptr<ProgressBench> pBench;
    if (!pBench) {
        pBench = std::make_unique<ProgressBench>();
        ReleasesBeforeApplicationEnds().push_back([] { pBench.reset(); });
    }
    return *pBench;
}

// Baseline: the schedule of every pattern replayed from the log, as the
// Study menu does the first time.
void BM_ProgressReplayLog(benchmark::State& state)
{
    ProgressBench& bench = Bench();
    const Renames renames;
    for (auto _ : state) {
        Schedule schedule(bench.doc.Store(), Fsrs());
        const ScheduleReplay replay = schedule.ReplayLog(bench.log, renames);
        if (replay.nAnswers != kAnswers)
            state.SkipWithError("the log did not replay whole");
        benchmark::DoNotOptimize(schedule.Card(0));
    }
}
BENCHMARK(BM_ProgressReplayLog)->Unit(benchmark::kMillisecond);

// The first opening, the schedule not read yet: the window made, the
// schedule replayed, the figures read from the log, and the window shown
// and painted.
void BM_ProgressOpen(benchmark::State& state)
{
    ProgressBench& bench = Bench();
    for (auto _ : state) {
        bench.doc.Study().Forget();
        CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
        dlg.show();
        QCoreApplication::processEvents();
        if (!dlg.Figures() || !dlg.Figures()->HasAnswers())
            state.SkipWithError("the window read no answers");
        dlg.hide();
    }
}
BENCHMARK(BM_ProgressOpen)->Unit(benchmark::kMillisecond);

// An opening with the schedule already replayed (the Study menu was opened
// before), and the refresh after a game: the figures read and painted.
void BM_ProgressRefresh(benchmark::State& state)
{
    ProgressBench& bench = Bench();
    CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
    dlg.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dlg.Refresh();
        dlg.repaint();
    }
}
BENCHMARK(BM_ProgressRefresh)->Unit(benchmark::kMillisecond);

// A repaint of the answers chart over the span of days given (a resize, a
// window dragged over it), its figures read already.
void BM_ProgressPaintAnswers(benchmark::State& state)
{
    ProgressBench& bench = Bench();
    CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
    dlg.SetSpanDays(static_cast<int>(state.range(0)));
    dlg.show();
    QCoreApplication::processEvents();
    CProgressChart* pChart = dlg.Chart(CProgressChart::Kind::AnswersPerDay);
    for (auto _ : state)
        pChart->repaint();
}
BENCHMARK(BM_ProgressPaintAnswers)->Arg(30)->Arg(365)->Unit(benchmark::kMicrosecond);

const bool kRatios = AddRatio("BM_ProgressOpen", "BM_ProgressReplayLog",
                              "progress window first opening / log replay (goal: open < 100 ms)")
    && AddRatio("BM_ProgressRefresh", "BM_ProgressReplayLog", "progress window refresh / log replay")
    && AddRatio("BM_ProgressPaintAnswers/365", "BM_ProgressPaintAnswers/30",
                "answers chart repaint, a year / 30 days");

} // namespace
