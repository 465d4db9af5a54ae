// Replaying a review log into the schedule, at 1,000, 200,000 and 2,000,000
// answers: against a minimal replay written here (the bytes read, split at
// TABs, the time and grade parsed, the same FSRS-6 step, a hash map of
// words), against reading the bytes, and from a snapshot; the review's queue
// against the Study menu's count; and the peak memory of a replay of junk
// against one of answers of the same size.

#include "RatioReporter.h"
#include "SampleGrammar.h"
#include "grammar/Renames.h"
#include "grammar/Utf8.h"
#include "review/ReviewLog.h"
#include "review/ReviewQueue.h"
#include "review/Schedule.h"
#include "review/UtcTime.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

// The program's heap, counted: a replay's peak is what it holds at most.
namespace {

// Sum of the sizes asked for by live blocks, without their 16-byte headers. Atomic because
// operator new may be called from several threads.
std::atomic<std::size_t> g_nHeld{0};
// Highest value of g_nHeld since PeakOfReplay last reset it.
std::atomic<std::size_t> g_nPeak{0};

// Puts the size in front of the block so that Give can subtract it later. Take(100) allocates 116
// bytes, counts 100 and returns the address 16 bytes in; an offset of 16 keeps malloc's alignment
// where that is 16 or less.
void* Take(std::size_t n)
{
    void* p = std::malloc(n + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    // fetch_add returns the total before the addition, so n is added again to get the total with
    // this block.
    const std::size_t nHeld = g_nHeld.fetch_add(n, std::memory_order_relaxed) + n;
    std::size_t nPeak = g_nPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads nPeak with the current value. The loop thus ends once this total
    // is stored or another thread has stored one at least as high, and the peak is not lowered.
    while (nHeld > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nHeld, std::memory_order_relaxed)) { }
    return static_cast<char*>(p) + 16;
}

// Steps back to the header that Take wrote, as free needs the address malloc returned. Null must
// be accepted, because deleting a null pointer is allowed.
void Give(void* p)
{
    if (!p)
        return;
    char* block = static_cast<char*>(p) - 16;
    g_nHeld.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

// Replaces the global operator, which has to be declared outside any namespace. It and the delete
// forms must stay paired: Give reads a header in front of the block, which only Take writes.
// Direct malloc calls are not counted.
void* operator new(std::size_t n)
{
    return Take(n);
}
void* operator new[](std::size_t n)
{
    return Take(n);
}
void operator delete(void* p) noexcept
{
    Give(p);
}
void operator delete[](void* p) noexcept
{
    Give(p);
}
// The size passed by the caller is not needed, since the header holds it.
void operator delete(void* p, std::size_t) noexcept
{
    Give(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Give(p);
}

namespace {

constexpr std::size_t kWords = 2000;
// The smallest size is also the base of the snapshot ratio, where it is written out as 1000 in the
// name; the largest is used for the peak measurements.
constexpr std::int64_t kSizes[] = {1000, 200000, 2000000};

const GrammarStore& Store()
{
    static const GrammarStore store = SampleGrammarStore(kWords);
    return store;
}

// Makes the folder on the first call and registers its removal for normal exit.
fs::path Folder()
{
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("zk-bench-schedule-" + std::to_string(::getpid()));
        fs::create_directories(path);
        std::atexit([] {
            // The path is built anew because the static folder is already destroyed here: its
            // construction ends after this handler is registered, and exit runs the two in reverse
            // order.
            fs::remove_all(fs::temp_directory_path() / ("zk-bench-schedule-" + std::to_string(::getpid())));
        });
        return path;
    }();
    return folder;
}

// Four years of play from 2020-01-01 to words of the whole file, in a file
// made once per size.
struct Log
{
    fs::path path;
    // Size of the text written, from which ReadBytes takes the length of its buffer.
    std::size_t nBytes = 0;
};

// Benchmarks keep the returned reference while other sizes are added, which is fine because
// inserting into a std::map does not move its elements. They call this before their timed loops,
// so generating the log is not measured.
const Log& AnswersLog(std::size_t nAnswers)
{
    static std::map<std::size_t, Log> logs;
    auto it = logs.find(nAnswers);
    if (it == logs.end()) {
        Log log{Folder() / ("answers-" + std::to_string(nAnswers) + ".reviews.tsv")};
        const std::string text = SampleReviewLog(Store(), kWords, nAnswers,
                                                 std::chrono::sys_seconds{std::chrono::seconds{1577836800}});
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a benchmark opens it.
        std::ofstream(log.path, std::ios::binary) << text;
        log.nBytes = text.size();
        it = logs.emplace(nAnswers, log).first;
    }
    return it->second;
}

// A log of the same size as that of nAnswers answers, of lines the schedule
// cannot take: malformed, or answers to words the file never had, each word
// once.
const Log& JunkLog(std::size_t nAnswers, bool bUnknownWords)
{
    static std::map<std::pair<std::size_t, bool>, Log> logs;
    const auto key = std::make_pair(nAnswers, bUnknownWords);
    auto it = logs.find(key);
    if (it == logs.end()) {
        // Also generates the answers log if it does not exist yet.
        const std::size_t nBytes = AnswersLog(nAnswers).nBytes;
        Log log{Folder()
                / ("junk-" + std::to_string(nAnswers) + (bUnknownWords ? "-words" : "-lines") + ".tsv")};
        std::string text(kReviewLogHeader);
        text += '\n';
        // Stops at the first line that reaches the size of the answers log, so the junk is larger
        // by less than one line.
        for (std::size_t i = 0; text.size() < nBytes; ++i) {
            // The running number makes every line different, so a replay that kept something for
            // each unknown word or bad line would show it in its peak.
            const std::string n = std::to_string(i);
            text += bUnknownWords ? "2021-03-04T05:06:07Z\tunknown-" + n + "\t3\t1234\n"
                                  : "2021-03-04T05:06:07Z not an answer at all, line " + n + "\n";
        }
        std::ofstream(log.path, std::ios::binary) << text;
        log.nBytes = text.size();
        it = logs.emplace(key, log).first;
    }
    return it->second;
}

std::string ReadBytes(const fs::path& path, std::size_t nBytes)
{
    // Filling the buffer with zeros happens inside the timed loops of the callers, as does freeing
    // it.
    std::string bytes(nBytes, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    return bytes;
}

void BM_ReadLogRaw(benchmark::State& state)
{
    const Log& log = AnswersLog(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::string bytes = ReadBytes(log.path, log.nBytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.nBytes));
}
// A single list of arguments gives names such as BM_ReadLogRaw/1000, which AddRatios puts together
// again.
BENCHMARK(BM_ReadLogRaw)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);

// The time at its fixed places, as the log writes it.
std::chrono::sys_seconds MinimalTime(const char* p)
{
    // Reads n digits from offset at without checking them. For 2021-03-04T05:06:07Z, num(0, 4)
    // gives 2021, num(5, 2) gives 3 and num(11, 2) gives 5.
    const auto num = [p](int at, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (p[at + i] - '0');
        return v;
    };
    using namespace std::chrono;
    const sys_days day{year{num(0, 4)} / month{static_cast<unsigned>(num(5, 2))}
                       / static_cast<unsigned>(num(8, 2))};
    return day + hours{num(11, 2)} + minutes{num(14, 2)} + seconds{num(17, 2)};
}

// The floor of a replay: what any replay of the log must do.
void BM_MinimalReplay(benchmark::State& state)
{
    const std::size_t nAnswers = static_cast<std::size_t>(state.range(0));
    const Log& log = AnswersLog(nAnswers);
    const GrammarStore& store = Store();
    const Fsrs fsrs;
    for (auto _ : state) {
        // The map and the cards are built inside the loop because BM_ReplayLog also makes a new
        // Schedule in every iteration.
        std::unordered_map<std::string, std::uint32_t> words;
        // emplace keeps the entry already there, so a word that occurs twice stays with its first
        // index.
        for (std::size_t i = 0; i < EntryCount(store); ++i)
            words.emplace(Utf16ToUtf8(store[i].strGrammar), static_cast<std::uint32_t>(i));
        std::vector<FsrsCard> cards(EntryCount(store));
        const std::string bytes = ReadBytes(log.path, log.nBytes);
        std::size_t nApplied = 0;
        std::string word;
        // Starts behind the header line. The loop relies on a newline at the end of every line and
        // two TABs before it, so it suits only logs made by AnswersLog.
        for (std::size_t at = bytes.find('\n') + 1; at < bytes.size();) {
            const std::size_t end = bytes.find('\n', at);
            const std::size_t tab1 = bytes.find('\t', at);
            const std::size_t tab2 = bytes.find('\t', tab1 + 1);
            const auto time = MinimalTime(bytes.data() + at);
            // The grade is the single digit after the second TAB: '3' - '0' gives 3.
            const auto grade = static_cast<FsrsGrade>(bytes[tab2 + 1] - '0');
            // The string is declared outside the loop so that its buffer is reused from line to
            // line.
            word.assign(bytes, tab1 + 1, tab2 - tab1 - 1);
            const auto found = words.find(word);
            if (found != words.end()) {
                FsrsCard& card = cards[found->second];
                card = fsrs.Next(card, time, UtcDay(time), grade);
                ++nApplied;
            }
            at = end + 1;
        }
        // Only answers whose word was found are counted, so equal numbers show that the floor did
        // the full work and the ratio compares like with like.
        if (nApplied != nAnswers)
            state.SkipWithError("the minimal replay missed answers");
        benchmark::DoNotOptimize(cards.data());
    }
}
BENCHMARK(BM_MinimalReplay)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);

// What the Study menu does the first time without a snapshot: the schedule
// of every entry from the log.
void BM_ReplayLog(benchmark::State& state)
{
    const std::size_t nAnswers = static_cast<std::size_t>(state.range(0));
    const Log& log = AnswersLog(nAnswers);
    const Renames renames;
    for (auto _ : state) {
        // A new schedule for every iteration, so that answers do not add up over repeated replays.
        // Making and destroying it is part of the time.
        Schedule schedule(Store(), Fsrs());
        const ScheduleReplay replay = schedule.ReplayLog(log.path, renames);
        // Without this check a replay that dropped lines would be reported as a fast one.
        if (replay.nAnswers != nAnswers)
            state.SkipWithError("the log did not replay whole");
        benchmark::DoNotOptimize(schedule.Card(0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.nBytes));
}
BENCHMARK(BM_ReplayLog)->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})->Unit(benchmark::kMillisecond);

// The same from a snapshot of the whole log, as the next run does.
void BM_ReplayFromSnapshot(benchmark::State& state)
{
    const Log& log = AnswersLog(static_cast<std::size_t>(state.range(0)));
    const Renames renames;
    // This full replay and the snapshot taken from it are outside the timed loop. The same key
    // goes to Snapshot and to ReplayLogFrom.
    Schedule first(Store(), Fsrs());
    first.ReplayLog(log.path, renames);
    const std::string snapshot = first.Snapshot("key").value();
    for (auto _ : state) {
        Schedule schedule(Store(), Fsrs());
        // Makes sure that the time reported is that of the snapshot path and not of a replay that
        // went without it.
        if (!schedule.ReplayLogFrom(snapshot, "key", log.path, renames, std::nullopt).bFromSnapshot)
            state.SkipWithError("the snapshot was not taken");
        benchmark::DoNotOptimize(schedule.Card(0));
    }
    state.counters["snapshot_bytes"] = static_cast<double>(snapshot.size());
}
BENCHMARK(BM_ReplayFromSnapshot)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}})
    ->Unit(benchmark::kMicrosecond);

// The Study menu's count and the review's queue over a schedule replayed
// to "now", the end of the four years: over the 2,000 entries the answers
// go to, and over a file of 100,000 entries whose first 2,000 are answered.
const GrammarStore& LargeStore()
{
    static const GrammarStore store = SampleGrammarStore(100000);
    return store;
}

struct Replayed
{
    // Not owned: points to one of the static stores, Store() or LargeStore().
    const GrammarStore* pStore = nullptr;
    // Held by pointer, so the Schedule stays at its address when the Replayed is moved into the
    // map.
    std::unique_ptr<Schedule> pSchedule;
    std::chrono::sys_seconds now{};
};

// Cached by size and store, so the count and the queue benchmark run over the same schedule and
// only the first of them pays for the replay, before its timing.
const Replayed& ReplayedSchedule(std::size_t nAnswers, bool bLarge)
{
    static std::map<std::pair<std::size_t, bool>, Replayed> schedules;
    const auto key = std::make_pair(nAnswers, bLarge);
    auto it = schedules.find(key);
    if (it == schedules.end()) {
        const GrammarStore& store = bLarge ? LargeStore() : Store();
        // 1577836800 plus 1460 days of 86400 seconds is 1703980800, which is 2023-12-31 00:00 UTC,
        // as 2020 has a leap day.
        Replayed replayed{&store, std::make_unique<Schedule>(store, Fsrs()),
                          std::chrono::sys_seconds{std::chrono::seconds{1577836800 + 4LL * 365 * 86400}}};
        if (bLarge) {
            // Generated against the large store and replayed from memory, so no log file is
            // written for this case.
            const std::string text = SampleReviewLog(
                store, kWords, nAnswers, std::chrono::sys_seconds{std::chrono::seconds{1577836800}});
            replayed.pSchedule->ReplayLogText(text, Renames());
        } else {
            replayed.pSchedule->ReplayLog(AnswersLog(nAnswers).path, Renames());
        }
        it = schedules.emplace(key, std::move(replayed)).first;
    }
    return it->second;
}

void BM_MenuCount(benchmark::State& state)
{
    // The second argument selects the store: 0 for the 2,000 entries, 1 for the 100,000.
    const Replayed& replayed =
        ReplayedSchedule(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CountReviewQueue(*replayed.pStore, *replayed.pSchedule, kLevelBoth, replayed.now, 10));
}
// The argument names become part of the benchmark's name, as in BM_MenuCount/answers:1000/large:0,
// and AddRatios relies on that form.
BENCHMARK(BM_MenuCount)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}, {0, 1}})
    ->ArgNames({"answers", "large"})
    ->Unit(benchmark::kMicrosecond);

void BM_QueueBuild(benchmark::State& state)
{
    const Replayed& replayed =
        ReplayedSchedule(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        // Takes the same arguments as CountReviewQueue in BM_MenuCount, so the ratio compares
        // building and counting for one question.
        const ReviewQueue queue =
            BuildReviewQueue(*replayed.pStore, *replayed.pSchedule, kLevelBoth, replayed.now, 10);
        benchmark::DoNotOptimize(queue.vecDue.data());
    }
    // Worked out once after the loop, to show how many entries are due behind the time reported.
    state.counters["due"] =
        static_cast<double>(DueCount(*replayed.pStore, *replayed.pSchedule, kLevelBoth, replayed.now));
}
BENCHMARK(BM_QueueBuild)
    ->ArgsProduct({{kSizes[0], kSizes[1], kSizes[2]}, {0, 1}})
    ->ArgNames({"answers", "large"})
    ->Unit(benchmark::kMicrosecond);

// The heap a replay holds at most, over answers and over junk of the same size.
void PeakOfReplay(benchmark::State& state, const Log& log)
{
    const Renames renames;
    std::size_t nPeak = 0;
    for (auto _ : state) {
        const std::size_t nBefore = g_nHeld.load();
        // Starts the peak at what is held now, so an earlier, higher peak cannot show through.
        // With 50 MB held before and a peak of 58 MB, the result is 8 MB.
        g_nPeak.store(nBefore);
        {
            // Made after the baseline is taken, so the schedule's own memory counts too. Freeing
            // it at the end of the block does not lower the peak read below.
            Schedule schedule(Store(), Fsrs());
            schedule.ReplayLog(log.path, renames);
            benchmark::DoNotOptimize(schedule.Card(0));
        }
        nPeak = g_nPeak.load() - nBefore;
    }
    state.counters["peak_bytes"] = static_cast<double>(nPeak);
}

void BM_ReplayPeakAnswers(benchmark::State& state)
{
    PeakOfReplay(state, AnswersLog(static_cast<std::size_t>(state.range(0))));
}
// One iteration is enough because the counter matters here, not the time. It also adds
// /iterations:1 to the name, which AddRatios has to include.
BENCHMARK(BM_ReplayPeakAnswers)->Arg(kSizes[2])->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayPeakJunkLines(benchmark::State& state)
{
    // The log is generated before PeakOfReplay takes its baseline, so the text built for it does
    // not count towards the peak.
    PeakOfReplay(state, JunkLog(static_cast<std::size_t>(state.range(0)), false));
}
BENCHMARK(BM_ReplayPeakJunkLines)->Arg(kSizes[2])->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayPeakUnknownWords(benchmark::State& state)
{
    PeakOfReplay(state, JunkLog(static_cast<std::size_t>(state.range(0)), true));
}
BENCHMARK(BM_ReplayPeakUnknownWords)->Arg(kSizes[2])->Iterations(1)->Unit(benchmark::kMillisecond);

// Puts the names together exactly as the registrations above produce them; a change to their
// arguments, argument names or iterations has to be made here as well.
bool AddRatios()
{
    for (std::int64_t n : kSizes) {
        const std::string size = "/" + std::to_string(n);
        AddRatio("BM_ReplayLog" + size, "BM_MinimalReplay" + size,
                 "replay / minimal replay, " + std::to_string(n) + " (goal <= 1.1)");
        AddRatio("BM_ReplayLog" + size, "BM_ReadLogRaw" + size, "replay / raw read, " + std::to_string(n));
        for (const char* large : {"/large:0", "/large:1"}) {
            const std::string args = "/answers:" + std::to_string(n) + large;
            // In "/large:0" the character at index 7 is the digit, which selects the wording for
            // the large or the small store.
            AddRatio("BM_QueueBuild" + args, "BM_MenuCount" + args,
                     "queue build / menu count, " + std::to_string(n)
                         + (large[7] == '1' ? " answers, 100,000 entries" : " answers, 2,000 entries")
                         + " (goal <= 2)");
        }
        // For 1000 this divides the benchmark by itself; the larger sizes show whether the time
        // grows with the log.
        AddRatio("BM_ReplayFromSnapshot" + size, "BM_ReplayFromSnapshot/1000",
                 "replay from a snapshot, " + std::to_string(n) + " / 1000 (goal <= 1.2)");
    }
    const std::string big = "/" + std::to_string(kSizes[2]) + "/iterations:1";
    // Compares the peak_bytes counters instead of the times.
    AddCounterRatio("BM_ReplayPeakJunkLines" + big, "BM_ReplayPeakAnswers" + big, "peak_bytes",
                    "peak heap, malformed lines / answers of the same size (goal <= 1)");
    AddCounterRatio("BM_ReplayPeakUnknownWords" + big, "BM_ReplayPeakAnswers" + big, "peak_bytes",
                    "peak heap, unknown words / answers of the same size (goal <= 1)");
    return true;
}
// Exists so that AddRatios runs during static initialization. kSizes is constexpr and therefore
// ready by then.
const bool kRatios = AddRatios();

} // namespace
