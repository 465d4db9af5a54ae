// The study windows over review logs of 1,000, 200,000 and 2,000,000
// answers: the first opening of the Study menu in a run (the schedule not
// yet read: from the snapshot an earlier run left, the log replayed when
// there is none), the review's queue that Ctrl+R asks for in a run, the
// Progress window's first opening and its refresh after a game. Each is
// reported against its cost at 1,000 answers.

#include "GuiBench.h"
#include "RatioReporter.h"
#include "SampleGrammar.h"

#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "document/CDataPaths.h"
#include "document/CStudyRecord.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"
#include "grammar/Renames.h"
#include "progress/CProgressDlg.h"
#include "review/ReviewLog.h"
#include "review/Schedule.h"
#include "view/CZettelkramView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <span>

namespace {

constexpr std::size_t kWords = 2000;
constexpr std::int64_t kSizes[] = {1000, 200000, 2000000};

// The settings and the state folder (where the schedule's snapshots are
// kept) in throwaway folders, for every document of the benchmarks.
struct Folders
{
    Folders()
    {
        Settings::UseFolderForTests(settings.path());
        CDataPaths::SetStateFolderForTests(state.path());
    }
    ~Folders()
    {
        CDataPaths::SetStateFolderForTests(QString());
        Settings::UseFolderForTests(QString());
    }
    QTemporaryDir settings;
    QTemporaryDir state;
};

// The main window and the wiring over 2,000 patterns whose log holds four
// years of play up to now (games of 40 answers a few seconds apart, mostly
// right). The Study menu was opened once, as in an earlier run: a log long
// enough has its snapshot.
struct StudyBench
{
    explicit StudyBench(std::size_t nAnswers)
    {
        doc.Store() = SampleGrammarStore(kWords);
        doc.SetGrammarFile(QDir(folder.path()).filePath(QStringLiteral("JLPTGrammar.dat")));
        const std::string text =
            SampleReviewLog(doc.Store(), kWords, nAnswers, CStudyRecord::Now() - std::chrono::days(4 * 365));
        log = doc.Study().LogFile().toStdU16String();
        std::ofstream(log, std::ios::binary) << text;
        view = new CZettelkramView(&doc, &frame);
        frame.setCentralWidget(view);
        windows = std::make_unique<WindowWiring>(doc, *view);
        emit frame.Menu(4)->aboutToShow();
        bSnapshot = QFile::exists(doc.Study().SnapshotFile());
    }

    QTemporaryDir folder;
    CZettelkramDoc doc;
    CMainFrame frame;
    CZettelkramView* view = nullptr;
    std::unique_ptr<WindowWiring> windows;
    std::filesystem::path log;
    bool bSnapshot = false;
};

StudyBench& Bench(std::size_t nAnswers)
{
    static std::unique_ptr<Folders> pFolders;
    static std::map<std::size_t, std::unique_ptr<StudyBench>> benches;
    if (!pFolders) {
        pFolders = std::make_unique<Folders>();
        ReleasesBeforeApplicationEnds().push_back([] {
            benches.clear();
            pFolders.reset();
        });
    }
    std::unique_ptr<StudyBench>& pBench = benches[nAnswers];
    if (!pBench)
        pBench = std::make_unique<StudyBench>(nAnswers);
    return *pBench;
}

void Counters(benchmark::State& state, const StudyBench& bench)
{
    state.counters["snapshot"] = bench.bSnapshot;
}

// The Study menu's first opening in a run: its counts from a schedule not
// read yet.
void BM_StudyMenuFirst(benchmark::State& state)
{
    StudyBench& bench = Bench(static_cast<std::size_t>(state.range(0)));
    QMenu* pStudy = bench.frame.Menu(4);
    for (auto _ : state) {
        bench.doc.Study().Forget();
        emit pStudy->aboutToShow();
    }
    Counters(state, bench);
}
BENCHMARK(BM_StudyMenuFirst)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);

// What Ctrl+R asks of the study record before the review game starts, the
// first time in a run: the queue of what is due, and the sentence each
// pattern is asked with, of its own and another (for the first 500 due:
// the logs leave different numbers of patterns due).
void BM_ReviewQueueFirst(benchmark::State& state)
{
    constexpr std::size_t kAsked = 500;
    StudyBench& bench = Bench(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bench.doc.Study().Forget();
        const ReviewQueue queue = bench.doc.Study().Queue(kLevelBoth);
        if (queue.vecDue.size() < kAsked)
            state.SkipWithError("too few due");
        for (const unsigned nPos : std::span(queue.vecDue).first(std::min(kAsked, queue.vecDue.size()))) {
            const GrammarRecord& entry = bench.doc.Store()[nPos];
            benchmark::DoNotOptimize(
                bench.doc.Study().SentenceForReview(entry, {entry.strExample + u"また"}).data());
        }
    }
    Counters(state, bench);
}
BENCHMARK(BM_ReviewQueueFirst)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})
    ->Unit(benchmark::kMillisecond);

// The Progress window's first opening in a run: the window made, the
// schedule read, the figures counted, and the window shown and painted.
void BM_ProgressOpen(benchmark::State& state)
{
    StudyBench& bench = Bench(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        bench.doc.Study().Forget();
        CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
        dlg.show();
        QCoreApplication::processEvents();
        if (!dlg.Figures() || !dlg.Figures()->HasAnswers())
            state.SkipWithError("the window read no answers");
        dlg.hide();
    }
    Counters(state, bench);
}
BENCHMARK(BM_ProgressOpen)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);

// The open window's refresh after a game: the figures counted and painted.
void BM_ProgressRefresh(benchmark::State& state)
{
    StudyBench& bench = Bench(static_cast<std::size_t>(state.range(0)));
    CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
    dlg.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dlg.Refresh();
        dlg.repaint();
    }
}
BENCHMARK(BM_ProgressRefresh)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})
    ->Unit(benchmark::kMillisecond);

// A repaint of the answers chart over the span of days given (a resize, a
// window dragged over it), its figures read already.
void BM_ProgressPaintAnswers(benchmark::State& state)
{
    StudyBench& bench = Bench(static_cast<std::size_t>(kSizes[1]));
    CProgressDlg dlg(CProgressDlg::Links{&bench.doc, {}});
    dlg.SetSpanDays(static_cast<int>(state.range(0)));
    dlg.show();
    QCoreApplication::processEvents();
    CProgressChart* pChart = dlg.Chart(CProgressChart::Kind::AnswersPerDay);
    for (auto _ : state)
        pChart->repaint();
}
BENCHMARK(BM_ProgressPaintAnswers)->Arg(30)->Arg(365)->Unit(benchmark::kMicrosecond);

bool AddRatios()
{
    const std::string base = "/" + std::to_string(kSizes[0]);
    for (std::int64_t n : {kSizes[1], kSizes[2]}) {
        const std::string size = "/" + std::to_string(n);
        const std::string of =
            ", " + std::to_string(n) + " / " + std::to_string(kSizes[0]) + " answers (goal <= 1.2)";
        AddRatio("BM_StudyMenuFirst" + size, "BM_StudyMenuFirst" + base, "first Study menu" + of);
        AddRatio("BM_ReviewQueueFirst" + size, "BM_ReviewQueueFirst" + base, "first Ctrl+R queue" + of);
        AddRatio("BM_ProgressOpen" + size, "BM_ProgressOpen" + base, "progress first opening" + of);
        AddRatio("BM_ProgressRefresh" + size, "BM_ProgressRefresh" + base, "progress refresh" + of);
    }
    AddRatio("BM_ProgressPaintAnswers/365", "BM_ProgressPaintAnswers/30",
             "answers chart repaint, a year / 30 days");
    return true;
}
const bool kRatios = AddRatios();

} // namespace
