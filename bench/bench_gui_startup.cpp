#include "ProgramRun.h"
#include "RatioReporter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// Milliseconds from process start to its end once its windows are up;
// negative when the program is missing or fails. Both programs run as
// ProgramRun starts them.
double TimeRun(const QString& strProgram)
{
    const QString strPath = ProgramRun::ProgramPath(strProgram);
    if (!QFileInfo(strPath).isExecutable())
        return -1;
    QProcess process;
    process.setProcessEnvironment(ProgramRun::Shared().Environment());
    process.setWorkingDirectory(ProgramRun::Folder());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(strPath, {QStringLiteral("--quit-when-shown")});
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

void RunStartup(benchmark::State& state, const QString& strProgram)
{
    // The first start copies the font and fills the font cache of the fresh
    // home; the figures are those of later starts.
    if (TimeRun(strProgram) < 0) {
        state.SkipWithError(("cannot run " + strProgram.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = TimeRun(strProgram);
        if (ms < 0) {
            state.SkipWithError(("run failed: " + strProgram.toStdString()).c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

// Process start to main window and panel shown. The program lies one folder
// up, among the installed programs; started from here it uses the learner's
// copy in the fresh home, made by the first start.
void BM_StartupZettelkram(benchmark::State& state)
{
    RunStartup(state, QStringLiteral("../zettelkram"));
}
BENCHMARK(BM_StartupZettelkram)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Baseline: a minimal Qt window program from the same build.
void BM_StartupMinimalWindow(benchmark::State& state)
{
    RunStartup(state, QStringLiteral("zk_minimal_window"));
}
BENCHMARK(BM_StartupMinimalWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

const bool kRatio = AddRatio("BM_StartupZettelkram/iterations:5/repeats:5/manual_time",
                             "BM_StartupMinimalWindow/iterations:5/repeats:5/manual_time",
                             "start-up vs minimal Qt window (median)");

} // namespace
