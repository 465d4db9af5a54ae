// The file readers must see what the in-memory parse sees. The input is
// repeated so that the line reader's first piece (64 Ki units) ends inside
// its last copy, at a place the first two bytes choose: lines, line ends and
// odd bytes straddle the boundary. The load and the line-by-line read of that
// file must give the same records, trailer and line reports as parsing its
// bytes.

#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kPieceBytes = std::size_t{2} << 16;

// What an observer is shown of one line, kept beyond the call.
struct Field
{
    std::u16string text;
    bool bPresent;
    bool bNumber;
};

struct Seen
{
    std::size_t nLine;
    GrammarRecord record;
    std::u16string line;
    int nSemicolons;
    Field num, level, incorrect;
};

Field Keep(const GrammarNumberField& f)
{
    return {std::u16string(f.text), f.bPresent, f.bNumber};
}

Seen Keep(std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info)
{
    return {nLine,
            r,
            std::u16string(info.line),
            info.nSemicolons,
            Keep(info.num),
            Keep(info.level),
            Keep(info.incorrect)};
}

bool Same(const GrammarNumberField& f, const Field& kept)
{
    return f.text == kept.text && f.bPresent == kept.bPresent && f.bNumber == kept.bNumber;
}

// Checks each line a file reader reports against the parse's, in order.
GrammarLineObserver Comparer(const std::vector<Seen>& parsed, std::size_t& nCompared)
{
    return [&parsed, &nCompared](std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info) {
        if (nCompared >= parsed.size())
            std::abort();
        const Seen& kept = parsed[nCompared++];
        if (nLine != kept.nLine || r != kept.record || info.line != kept.line
            || info.nSemicolons != kept.nSemicolons || !Same(info.num, kept.num)
            || !Same(info.level, kept.level) || !Same(info.incorrect, kept.incorrect))
            std::abort();
    };
}

const std::filesystem::path& FilePath()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zk-file-fuzz-" + std::to_string(::getpid()) + ".dat");
    static const bool bRemoveAtExit = std::atexit([] { std::filesystem::remove(FilePath()); }) == 0;
    (void)bRemoveAtExit;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The body, repeated up to a point chosen within its last copy, and that
    // copy whole: the boundary falls at the chosen place of the body.
    std::string bytes;
    if (size > 2) {
        const std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
        const std::size_t at = (std::size_t{data[0]} << 8 | data[1]) % (body.size() + 1);
        bytes = body;
        while (bytes.size() < kPieceBytes)
            bytes += bytes;
        bytes.resize(kPieceBytes - at);
        bytes += body;
    }
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << bytes;

    std::vector<Seen> parsed;
    const GrammarStore store =
        ParseGrammarBytes(bytes, [&](std::size_t nLine, const GrammarRecord& r, const GrammarLineInfo& info) {
            parsed.push_back(Keep(nLine, r, info));
        });

    std::size_t nLoaded = 0;
    GrammarStore fromFile;
    if (LoadGrammarFile(FilePath(), fromFile, Comparer(parsed, nLoaded)) != FileError::None
        || nLoaded != parsed.size() || fromFile != store)
        std::abort();

    std::size_t nRead = 0;
    GrammarRecord trailer;
    if (ReadGrammarFileLines(FilePath(), Comparer(parsed, nRead), &trailer) != FileError::None
        || nRead != parsed.size() || store.empty() || trailer != store.back())
        std::abort();
    return 0;
}
