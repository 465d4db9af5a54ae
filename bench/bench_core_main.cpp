/*
 * Runs the core benchmarks and returns their status as exit code.
 */
#include "RatioReporter.h"

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv);
}
