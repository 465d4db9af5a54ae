/*
 * Benchmark sources queue pairs of benchmark names through AddRatio while their constants are
 * initialized, so the list is ready when main runs. RunBenchmarksWithRatios hands a RatioReporter
 * to the library, which calls ReportRuns as results arrive and Finalize at the end. The first
 * stores times by run name; the second looks up both names of a pair and divides.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints, after the usual table, each benchmark's time as a ratio of a
// baseline measured in the same run, so figures compare across machines.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string subject;
        std::string baseline;
        std::string label;
    };

    static std::vector<Ratio>& Ratios()
    {
        static std::vector<Ratio> ratios;
        return ratios;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median arrives after the single runs and replaces their time
            // under the same run name, so the median is what gets divided.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (Ratios().empty())
            return;
        std::printf("\nRatios (same run):\n");
        for (const Ratio& ratio : Ratios()) {
            const auto subject = m_times.find(ratio.subject);
            const auto baseline = m_times.find(ratio.baseline);
            // A pair is left out silently when a filter skipped either side, or when the
            // baseline's time is zero and cannot divide.
            if (subject == m_times.end() || baseline == m_times.end() || baseline->second <= 0)
                continue;
            std::printf("  %-48s %8.2fx  (%s / %s)\n", ratio.label.c_str(),
                        subject->second / baseline->second, ratio.subject.c_str(), ratio.baseline.c_str());
        }
    }

private:
    std::map<std::string, double> m_times;
};

// Registers a ratio line: `subject` time divided by `baseline` time.
inline bool AddRatio(std::string subject, std::string baseline, std::string label)
{
    RatioReporter::Ratios().push_back({std::move(subject), std::move(baseline), std::move(label)});
    return true;
}

inline int RunBenchmarksWithRatios(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
