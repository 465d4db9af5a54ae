// Linux alone: the child's peak is read from wait4, in KiB as Linux gives it.
#ifdef __linux__

#include "ProgramRun.h"
#include "RatioReporter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

struct MemoryRun
{
    long nPeakKiB = 0; // the child's largest resident set
    double ms = 0;
};

// One start of the program to its end once its windows are up, as ProgramRun
// starts it; its peak resident memory is what the system kept of the child
// (ru_maxrss, KiB on Linux). nullopt when the program is missing or fails.
std::optional<MemoryRun> MeasureRun(const QString& strProgram)
{
    const QString strPath = ProgramRun::ProgramPath(strProgram);
    if (!QFileInfo(strPath).isExecutable())
        return std::nullopt;
    const std::string path = QFile::encodeName(strPath).toStdString();
    const std::string folder = QFile::encodeName(ProgramRun::Folder()).toStdString();
    std::vector<std::string> env;
    for (const QString& strVar : ProgramRun::Shared().Environment().toStringList())
        env.push_back(strVar.toLocal8Bit().toStdString());
    std::vector<char*> envp;
    for (std::string& var : env)
        envp.push_back(var.data());
    envp.push_back(nullptr);
    std::string arg0 = path;
    std::string arg1 = "--quit-when-shown";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;

    int status = 0;
    struct rusage usage
    {
    };
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return std::nullopt;
        if (timer.elapsed() > 20000) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return MemoryRun{usage.ru_maxrss, static_cast<double>(timer.nsecsElapsed()) / 1e6};
}

void RunPeakMemory(benchmark::State& state, const QString& strProgram)
{
    // The first start copies the font and fills the font cache of the fresh
    // home; the figures are those of later starts.
    if (!MeasureRun(strProgram)) {
        state.SkipWithError(("cannot run " + strProgram.toStdString()).c_str());
        return;
    }
    double peakKiB = 0;
    for (auto _ : state) {
        const std::optional<MemoryRun> run = MeasureRun(strProgram);
        if (!run) {
            state.SkipWithError(("run failed: " + strProgram.toStdString()).c_str());
            break;
        }
        peakKiB += static_cast<double>(run->nPeakKiB);
        state.SetIterationTime(run->ms / 1000.0);
    }
    state.counters["peak_KiB"] = benchmark::Counter(peakKiB, benchmark::Counter::kAvgIterations);
}

// The peak memory of a start: main window and panel shown, then the end.
void BM_PeakMemoryZettelkram(benchmark::State& state)
{
    RunPeakMemory(state, QStringLiteral("../zettelkram"));
}
BENCHMARK(BM_PeakMemoryZettelkram)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Baseline: the minimal Qt window program of the start-up benchmark.
void BM_PeakMemoryMinimalWindow(benchmark::State& state)
{
    RunPeakMemory(state, QStringLiteral("zk_minimal_window"));
}
BENCHMARK(BM_PeakMemoryMinimalWindow)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

const bool kRatio = AddCounterRatio("BM_PeakMemoryZettelkram/iterations:3/repeats:5/manual_time",
                                    "BM_PeakMemoryMinimalWindow/iterations:3/repeats:5/manual_time",
                                    "peak_KiB", "peak memory of a start vs minimal Qt window (median)");

} // namespace

#endif
