/*
 * Sets the platform before QApplication reads it, then runs the benchmarks and frees kept windows
 * while app still exists.
 */
#include "GuiBench.h"
#include "RatioReporter.h"

#include <QApplication>

// Window benchmarks run headless.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = RunBenchmarksWithRatios(argc, argv);
    for (const auto& release : ReleasesBeforeApplicationEnds())
        release();
    return status;
}
