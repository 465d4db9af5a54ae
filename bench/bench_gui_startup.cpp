#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Both programs run headless from the folder the build lays out, with a home
// of their own so that no run touches the user's settings or fonts.
class StartupRun
{
public:
    StartupRun()
    {
        const QString strHome = m_home.path();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("HOME"), strHome);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), strHome + QStringLiteral("/data"));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), strHome + QStringLiteral("/cache"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome + QStringLiteral("/runtime"));
        QDir(strHome).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(strHome + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Milliseconds from process start to its end once its windows are up;
    // negative when the program is missing or fails.
    double Run(const QString& strProgram)
    {
        const QString strDir = QCoreApplication::applicationDirPath();
        const QString strPath = strDir + QLatin1Char('/') + strProgram;
        if (!QFileInfo(strPath).isExecutable())
            return -1;
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(strDir);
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

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

StartupRun& Runner()
{
    static StartupRun run;
    return run;
}

void RunStartup(benchmark::State& state, const QString& strProgram)
{
    // The first start copies the font and fills the font cache of the fresh
    // home; the figures are those of later starts.
    if (Runner().Run(strProgram) < 0) {
        state.SkipWithError(("cannot run " + strProgram.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = Runner().Run(strProgram);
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
