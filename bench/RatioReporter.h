#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints, after the usual table, each benchmark's time (or one of its
// counters) as a ratio of a baseline measured in the same run, so figures
// compare across machines.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string subject;
        std::string baseline;
        std::string label;
        std::string counter; // empty: the time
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
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
                for (const auto& [name, counter] : run.counters)
                    m_times[run.run_name.str() + "#" + name] = counter.value;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (Ratios().empty())
            return;
        std::printf("\nRatios (same run):\n");
        for (const Ratio& ratio : Ratios()) {
            const std::string suffix = ratio.counter.empty() ? "" : "#" + ratio.counter;
            const auto subject = m_times.find(ratio.subject + suffix);
            const auto baseline = m_times.find(ratio.baseline + suffix);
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
    RatioReporter::Ratios().push_back({std::move(subject), std::move(baseline), std::move(label), {}});
    return true;
}

// Registers a ratio line of one counter: `subject`'s divided by `baseline`'s.
inline bool AddCounterRatio(std::string subject, std::string baseline, std::string counter, std::string label)
{
    RatioReporter::Ratios().push_back(
        {std::move(subject), std::move(baseline), std::move(label), std::move(counter)});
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
