// Replaying a review log of 200,000 answers into the schedule, against
// reading the log's bytes.

#include "RatioReporter.h"
#include "SampleGrammar.h"
#include "grammar/Renames.h"
#include "review/ReviewLog.h"
#include "review/Schedule.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAnswers = 200000;
constexpr std::size_t kWords = 2000;

struct LogFixture
{
    GrammarStore store = SampleGrammarStore(kWords);
    fs::path folder = fs::temp_directory_path() / ("zk-bench-schedule-" + std::to_string(::getpid()));
    fs::path log = folder / "JLPTGrammar.reviews.tsv";
    std::size_t nBytes = 0;

    // Four years of play from 2020-01-01, to words of the whole file.
    LogFixture()
    {
        fs::create_directories(folder);
        const std::string text = SampleReviewLog(store, kWords, kAnswers,
                                                 std::chrono::sys_seconds{std::chrono::seconds{1577836800}});
        std::ofstream(log, std::ios::binary) << text;
        nBytes = text.size();
    }
    ~LogFixture() { fs::remove_all(folder); }
};

LogFixture& Data()
{
    static LogFixture fixture;
    return fixture;
}

void BM_ReadLogRaw(benchmark::State& state)
{
    const LogFixture& data = Data(); // made before the timing starts
    std::string bytes(data.nBytes, '\0');
    for (auto _ : state) {
        const int fd = ::open(data.log.c_str(), O_RDONLY);
        std::size_t got = 0;
        for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
            got += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.nBytes));
}
BENCHMARK(BM_ReadLogRaw)->Unit(benchmark::kMillisecond);

// What the Study menu does the first time: the schedule of every entry from the log.
void BM_ReplayLog(benchmark::State& state)
{
    const LogFixture& data = Data();
    const Renames renames;
    for (auto _ : state) {
        Schedule schedule(data.store, Fsrs());
        const ScheduleReplay replay = schedule.ReplayLog(data.log, renames);
        if (replay.nAnswers != kAnswers)
            state.SkipWithError("the log did not replay whole");
        benchmark::DoNotOptimize(schedule.Card(0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.nBytes));
}
BENCHMARK(BM_ReplayLog)->Unit(benchmark::kMillisecond);

const bool kRatios =
    AddRatio("BM_ReplayLog", "BM_ReadLogRaw", "log replay / raw read (goal: replay < 50 ms)");

} // namespace
