// Loading, saving, searching and shuffling a 100,000-entry grammar file,
// each against the plain operation it cannot beat.

#include "RatioReporter.h"
#include "SampleGrammar.h"
#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Used both as the number of entries to generate and, less one, as the index of the last generated
// entry, so the search benchmarks follow when it changes.
constexpr std::size_t kEntries = 100000;

struct Fixture
{
    // Read back from the file, not copied from the generated store, so searches and saves run on a
    // store laid out as the loader leaves it.
    GrammarStore store;
    std::string bytes;
    // Must stay declared before file, whose initializer uses it; members are initialized in the
    // order of declaration.
    fs::path folder = fs::temp_directory_path() / ("zk-bench-" + std::to_string(::getpid()));
    fs::path file = folder / "JLPTGrammar.dat";

    Fixture()
    {
        fs::create_directories(folder);
        {
            // The generated store lives only in this inner block. It is gone before the heap is
            // trimmed, and only its serialized bytes and the saved file remain.
            const GrammarStore generated = SampleGrammarStore(kEntries);
            bytes = SerializeGrammar(generated);
            SaveGrammarFile(file, generated);
        }
        // Generating leaves the heap in pieces; the program loads into a heap
        // that has not just freed 100,000 scattered strings.
        malloc_trim(0);
        LoadGrammarFile(file, store);
    }
    // Takes raw.dat and saved.dat with it, which the write benchmarks put into the same folder.
    ~Fixture() { fs::remove_all(folder); }
};

Fixture& Data()
{
    // Built on the first call and then shared, so registering the benchmarks costs nothing; at
    // normal exit its destructor removes the folder.
    static Fixture fixture;
    return fixture;
}

std::string ReadRaw(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
    std::size_t got = 0;
    // read may return fewer bytes than asked for, so the loop goes on until the buffer is full,
    // the file ends or a read fails.
    for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    return bytes;
}

// Writes and syncs, as the save does.
void WriteRaw(const fs::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::fsync(fd);
    ::close(fd);
}

void BM_ReadRaw(benchmark::State& state)
{
    const Fixture& data = Data(); // built before the timing starts
    for (auto _ : state) {
        std::string bytes = ReadRaw(data.file);
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming(); // freeing is not part of reading
        bytes = {};
        state.ResumeTiming();
    }
    // Both this and BM_Load count the serialized size, so their throughputs can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().bytes.size()));
}
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    const Fixture& data = Data();
    for (auto _ : state) {
        GrammarStore store;
        benchmark::DoNotOptimize(LoadGrammarFile(data.file, store));
        state.PauseTiming(); // freeing is not part of loading
        store = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Data().bytes.size()));

    // Heap held by one loaded store, against the file's size.
    const std::size_t before = mallinfo2().uordblks;
    // Loaded outside the timed loop and still alive at the second mallinfo2 call, so the
    // difference shows what remains allocated. A counter of 2 would mean two heap bytes for one
    // byte of file.
    GrammarStore store;
    LoadGrammarFile(Data().file, store);
    const std::size_t held = mallinfo2().uordblks - before;
    state.counters["store_bytes_per_file_byte"] = static_cast<double>(held) / Data().bytes.size();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_WriteRaw(benchmark::State& state)
{
    // In the same folder as the target of BM_Save, so both write to one file system, and apart
    // from the file that the load benchmarks read.
    const fs::path path = Data().folder / "raw.dat";
    for (auto _ : state)
        WriteRaw(path, Data().bytes);
}
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    const fs::path path = Data().folder / "saved.dat";
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveGrammarFile(path, Data().store));
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Comparing every word with the searched one: the floor of a linear search.
void BM_CompareAllWords(benchmark::State& state)
{
    // The last word with a letter added, so it differs from the word it was made from.
    // BM_FindGrammarWordMiss searches for the same string.
    const std::u16string word = Data().store[kEntries - 1].strGrammar + u"x";
    for (auto _ : state) {
        std::size_t equal = 0;
        for (const GrammarRecord& r : Data().store)
            equal += r.strGrammar == word;
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareAllWords)->Unit(benchmark::kMicrosecond);

void BM_FindGrammarWordMiss(benchmark::State& state)
{
    const std::u16string word = Data().store[kEntries - 1].strGrammar + u"x";
    for (auto _ : state)
        benchmark::DoNotOptimize(FindGrammarWord(Data().store, word));
}
BENCHMARK(BM_FindGrammarWordMiss)->Unit(benchmark::kMicrosecond);

void BM_FillPositions(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<unsigned> positions(kEntries);
        for (unsigned i = 0; i < kEntries; ++i)
            positions[i] = i;
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_FillPositions)->Unit(benchmark::kMicrosecond);

void BM_Shuffle(benchmark::State& state)
{
    std::vector<unsigned> positions(kEntries);
    for (auto _ : state) {
        // Refilled in every iteration, so each shuffle starts from the ordered positions. The fill
        // is therefore part of this figure, as it is of BM_FillPositions.
        for (unsigned i = 0; i < kEntries; ++i)
            positions[i] = i;
        Shuffle(positions, std::rand);
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMicrosecond);

// Runs during static initialization. The strings repeat the names of the benchmark functions, so
// renaming one means changing it here too; a false result would stop the chain.
const bool kRatios = AddRatio("BM_Load", "BM_ReadRaw", "load / raw read (goal < 10)")
    && AddRatio("BM_Save", "BM_WriteRaw", "save / raw write + sync (goal < 3)")
    && AddRatio("BM_FindGrammarWordMiss", "BM_CompareAllWords", "word search / comparing all words")
    && AddRatio("BM_Shuffle", "BM_FillPositions", "shuffle / filling the positions");

} // namespace
