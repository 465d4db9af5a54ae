#include "GuiBench.h"
#include "RatioReporter.h"
#include "SampleGrammar.h"

#include "app/CMainFrame.h"
#include "document/CZettelkramDoc.h"
#include "view/CZettelkramView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::size_t kEntries = 100000;

// The main window with the list over a store of 100,000 entries, shown on
// the headless platform, with the level filter the panel would hold.
struct ListBench
{
    ListBench()
    {
        doc.Store() = SampleGrammarStore(kEntries);
        pView = new CZettelkramView(&doc, &frame);
        frame.setCentralWidget(pView);
        frame.resize(1000, 700);
        pView->FillGrammarList();
        frame.show();
        QCoreApplication::processEvents();
    }

    CZettelkramDoc doc;
    CMainFrame frame;
    CZettelkramView* pView = nullptr;
};

ListBench& Bench()
{
    static std::unique_ptr<ListBench> pBench;
    if (!pBench) {
        pBench = std::make_unique<ListBench>();
        ReleasesBeforeApplicationEnds().push_back([] { pBench.reset(); });
    }
    return *pBench;
}

// Baseline: the vector of listed positions alone, as a level change builds it.
void BM_ListedPositions(benchmark::State& state)
{
    const GrammarStore& store = Bench().doc.Store();
    LevelFilter nFilter = kLevelOne;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListedPositions(store, nFilter));
        nFilter = nFilter == kLevelOne ? kLevelTwo : kLevelOne;
    }
}
BENCHMARK(BM_ListedPositions)->Unit(benchmark::kMillisecond);

// A level change: the whole refill as the panel runs it (positions, model
// reset, the view's header and scroll bar update), and the first paint.
void BM_ListRefill(benchmark::State& state)
{
    ListBench& bench = Bench();
    for (auto _ : state) {
        const LevelFilter nNext = bench.doc.GetLevelFilter() == kLevelOne ? kLevelTwo : kLevelOne;
        bench.doc.SetLevelFilter(nNext, nNext, false);
        bench.pView->FillGrammarList();
        QCoreApplication::processEvents();
    }
    bench.doc.SetLevelFilter(kLevelBoth, kLevelBoth, false);
    bench.pView->FillGrammarList();
}
BENCHMARK(BM_ListRefill)->Unit(benchmark::kMillisecond);

// Scrolling: one page further down the full list and the rows painted again.
void BM_ListScrollPage(benchmark::State& state)
{
    ListBench& bench = Bench();
    QScrollBar* pBar = bench.pView->verticalScrollBar();
    QWidget* pViewport = bench.pView->viewport();
    QImage image(pViewport->size(), QImage::Format_ARGB32_Premultiplied);
    int nValue = 0;
    for (auto _ : state) {
        nValue = (nValue + pBar->pageStep()) % (pBar->maximum() + 1);
        pBar->setValue(nValue);
        pViewport->render(&image);
    }
}
BENCHMARK(BM_ListScrollPage)->Unit(benchmark::kMillisecond);

const bool kRatios =
    AddRatio("BM_ListRefill", "BM_ListedPositions", "list refill (100,000 entries) vs positions alone")
    && AddRatio("BM_ListScrollPage", "BM_ListedPositions", "scroll one page and paint vs positions");

} // namespace
