// Reading the companion files at start-up: the shipped ones alone, against
// the same with hostile files of the learner's beside them (a 200 MB line of
// words and TABs, a million lines, CR-only line ends). Those are skipped or
// read as lines within the limits, so the start is to take no more than 1.2x
// the time (reported, not asserted). The largest files within the limits are
// timed too, for what a file just under them costs.

#include "RatioReporter.h"
#include "grammar/CompanionFile.h"
#include "grammar/ConfusableGroups.h"
#include "grammar/Meanings.h"

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Words of the size the shipped files have.
std::string Word(std::size_t i)
{
    static const char* const kSyllables[] = {"に", "つ", "け", "も", "の", "ば",
                                             "か", "り", "ほ", "ど", "さ", "え"};
    std::string word;
    for (std::size_t n = i + 1; n != 0; n /= 12)
        word += kSyllables[n % 12];
    return word;
}

struct Files
{
    fs::path folder = fs::temp_directory_path() / ("zk-bench-companions-" + std::to_string(::getpid()));
    fs::path meanings = folder / "shipped-meanings.tsv";
    fs::path groups = folder / "shipped-confusable.tsv";
    fs::path hugeLine = folder / "huge-line.tsv";
    fs::path millionLines = folder / "million-lines.tsv";
    fs::path crMeanings = folder / "cr-meanings.tsv";
    fs::path crGroups = folder / "cr-confusable.tsv";
    fs::path fullMeanings = folder / "full-meanings.tsv";
    fs::path fullGroups = folder / "full-confusable.tsv";

    Files()
    {
        fs::create_directories(folder);
        // As shipped: some 600 meanings and 150 groups.
        std::string meaningText = "# Grammar word<TAB>meaning\n";
        for (std::size_t i = 0; i < 600; ++i)
            meaningText += Word(i) + "\tV-dict + " + Word(i) + ": the moment …; as soon as (written)\n";
        std::string groupText = "# groups\n";
        for (std::size_t i = 0; i < 150; ++i)
            groupText += Word(4 * i) + "\t" + Word(4 * i + 1) + "\t" + Word(4 * i + 2) + "\n";
        Write(meanings, meaningText);
        Write(groups, groupText);
        Write(crMeanings, Cr(meaningText));
        Write(crGroups, Cr(groupText));

        // 200 MB of words and TABs on one line.
        {
            std::ofstream out(hugeLine, std::ios::binary);
            std::string piece;
            while (piece.size() < (1u << 20))
                piece += "ものの\tばかりに\t";
            for (std::size_t written = 0; written < (200u << 20); written += piece.size())
                out << piece;
        }
        std::string lines;
        for (std::size_t i = 0; i < 1000000; ++i)
            lines += Word(i % 5000) + "\teven though\n";
        Write(millionLines, lines);

        // Just within the limits: as many short lines as 4 MiB holds.
        std::string fullM;
        std::string fullG;
        for (std::size_t i = 0; fullM.size() + 64 < kCompanionFileLimit; ++i)
            fullM += Word(i) + "\tmeaning\n";
        for (std::size_t i = 0; fullG.size() + 64 < kCompanionFileLimit; ++i)
            fullG += Word(i) + "\t" + Word(i + 1) + "\n";
        Write(fullMeanings, fullM);
        Write(fullGroups, fullG);
    }
    ~Files() { fs::remove_all(folder); }

    static void Write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string Cr(std::string text)
    {
        for (char& c : text) {
            if (c == '\n')
                c = '\r';
        }
        return text;
    }
};

Files& Data()
{
    static Files files;
    return files;
}

// What a start reads: the groups and the meanings, shipped first.
void ReadAtStart(benchmark::State& state, const std::vector<fs::path>& groups,
                 const std::vector<fs::path>& meanings)
{
    for (auto _ : state) {
        ConfusableGroups read = ReadConfusableGroups(groups);
        Meanings readMeanings = ReadMeanings(meanings);
        benchmark::DoNotOptimize(read.GroupCount() + readMeanings.size());
        state.PauseTiming(); // freeing is not part of reading
        read = {};
        readMeanings = {};
        state.ResumeTiming();
    }
    // Heap the start keeps for them.
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    const ConfusableGroups kept = ReadConfusableGroups(groups);
    const Meanings keptMeanings = ReadMeanings(meanings);
    state.counters["kept_kib"] = static_cast<double>(mallinfo2().uordblks - before) / 1024;
}

void BM_ReadShipped(benchmark::State& state)
{
    ReadAtStart(state, {Data().groups}, {Data().meanings});
}
BENCHMARK(BM_ReadShipped)->Unit(benchmark::kMicrosecond);

void BM_ReadWithHostileFiles(benchmark::State& state)
{
    ReadAtStart(state, {Data().groups, Data().hugeLine, Data().crGroups},
                {Data().meanings, Data().millionLines, Data().crMeanings});
}
BENCHMARK(BM_ReadWithHostileFiles)->Unit(benchmark::kMicrosecond);

// The shipped files twice: the baseline for two files of normal size each.
void BM_ReadShippedTwice(benchmark::State& state)
{
    ReadAtStart(state, {Data().groups, Data().groups}, {Data().meanings, Data().meanings});
}
BENCHMARK(BM_ReadShippedTwice)->Unit(benchmark::kMicrosecond);

void BM_ReadWithFilesAtTheLimits(benchmark::State& state)
{
    ReadAtStart(state, {Data().groups, Data().fullGroups}, {Data().meanings, Data().fullMeanings});
}
// The same unit as the others: the ratios divide the figures as they stand.
BENCHMARK(BM_ReadWithFilesAtTheLimits)->Unit(benchmark::kMicrosecond);

const bool kRatios = AddRatio("BM_ReadWithHostileFiles", "BM_ReadShippedTwice",
                              "hostile own files / own files of normal size (goal <= 1.2)")
    && AddRatio("BM_ReadWithHostileFiles", "BM_ReadShipped", "hostile own files / shipped files alone")
    && AddRatio("BM_ReadWithFilesAtTheLimits", "BM_ReadShipped", "4 MiB own files / shipped files alone");

} // namespace
