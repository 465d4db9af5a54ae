// fault-trial: drives the grammar file's save and load for tests/fault-trials.sh,
// which runs it on real file systems that are full, size-limited or killed.
//
//   fault-trial make FILE ENTRIES        a grammar file, every count 0
//   fault-trial save FILE STATE ROUNDS   load as the program does, then save
//                                        ROUNDS times, each count one higher
//   fault-trial load FILE STATE          load as the program does
//   fault-trial heal FILE STATE SPARE    load, save with each count one higher
//                                        (on a full disk: may fail), remove the
//                                        file SPARE to free space, save again
//                                        with each count one higher: must save
//   fault-trial verify FILE ENTRIES [COUNT]
//                                        whole: every entry there, every count
//                                        the same (each save raises them all),
//                                        and COUNT where given
//   fault-trial first-start SHIPPED TARGET [--no-unnamed]
//                                        the first start's copy
//   fault-trial total FILE               prints the sum of every count
//   fault-trial append LOG               one answer appended to the review log
//
// Exit status: 0 done, 1 a save, an append or a check failed, 2 a file could
// not be read, 64 usage error. "load" prints the outcome of a save that was
// cut short: none, restored, copy-mismatch or restore-failed. Every command
// but "save" sets the file-size signal aside first, as the program's start-up
// does; "save" leaves it at its default, so that the save shows it needs no
// help from the start-up.

#include "grammar/GrammarFile.h"
#include "review/ReviewLog.h"
#include "storage/FileSizeSignal.h"
#include "storage/FirstCopy.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

const char* OutcomeName(SaveRecovery::Outcome outcome)
{
    switch (outcome) {
    case SaveRecovery::Outcome::None:
        return "none";
    case SaveRecovery::Outcome::Restored:
        return "restored";
    case SaveRecovery::Outcome::CopyMismatch:
        return "copy-mismatch";
    case SaveRecovery::Outcome::RestoreFailed:
        return "restore-failed";
    }
    return "?";
}

bool Load(const char* file, const char* state, GrammarStore& store)
{
    const GrammarLoadResult result = LoadGrammarFileRecovering(file, state, store);
    std::printf("%s\n", OutcomeName(result.recovery.outcome));
    return result.error == FileError::None;
}

int Make(const char* file, long nEntries)
{
    GrammarStore store;
    for (long i = 1; i <= nEntries; ++i)
        store.push_back(GrammarRecord{static_cast<std::int32_t>(i),
                                      u"につけ" + std::u16string(1, static_cast<char16_t>(u'あ' + i % 80)),
                                      u"雨につけ風につけ、故郷を思い出す。",
                                      static_cast<std::int32_t>(1 + i % 2), 0});
    store.push_back(store.back());
    return SaveGrammarFile(file, store) ? 0 : 1;
}

int Save(const char* file, const char* state, long nRounds)
{
    GrammarStore store;
    if (!Load(file, state, store))
        return 2;
    for (long round = 0; round < nRounds; ++round) {
        for (GrammarRecord& record : store)
            ++record.nIncorrect;
        if (const GrammarSaveResult result = SaveGrammarFile(file, store, state); !result) {
            const std::u16string cause = SaveFailureText(result.failure);
            std::printf("not saved: %s\n", std::string(cause.begin(), cause.end()).c_str());
            return 1;
        }
    }
    std::printf("saved\n");
    return 0;
}

// The learner's run on a full disk: a save fails, space comes back, and the
// next save of the same run must hold every count of the run.
int Heal(const char* file, const char* state, const char* spare)
{
    GrammarStore store;
    if (!Load(file, state, store))
        return 2;
    const auto save = [&] {
        for (GrammarRecord& record : store)
            ++record.nIncorrect;
        const GrammarSaveResult result = SaveGrammarFile(file, store, state);
        const std::u16string cause = SaveFailureText(result.failure);
        return result ? std::string("saved") : "not saved (" + std::string(cause.begin(), cause.end()) + ")";
    };
    const std::string first = save();
    const bool bJournal = FindSaveJournal(file, state).has_value();
    std::remove(spare);
    const std::string second = save();
    std::printf("first: %s%s; then: %s\n", first.c_str(), bJournal ? ", journal left" : "", second.c_str());
    return second == "saved" ? 0 : 1;
}

int Verify(const char* file, long nEntries, long nCount)
{
    GrammarStore store;
    if (LoadGrammarFile(file, store) != FileError::None)
        return 2;
    std::set<std::int32_t> counts;
    for (std::size_t i = 0; i + 1 < store.size(); ++i)
        counts.insert(store[i].nIncorrect);
    const bool bWhole = EntryCount(store) == static_cast<std::size_t>(nEntries) && counts.size() == 1
        && (nCount < 0 || *counts.begin() == nCount);
    std::printf("%s: %zu entries, %zu different counts%s\n", bWhole ? "whole" : "TORN", EntryCount(store),
                counts.size(),
                counts.size() == 1 ? (", count " + std::to_string(*counts.begin())).c_str() : "");
    return bWhole ? 0 : 1;
}

int Total(const char* file)
{
    GrammarStore store;
    if (LoadGrammarFile(file, store) != FileError::None)
        return 2;
    long long nTotal = 0;
    for (std::size_t i = 0; i + 1 < store.size(); ++i)
        nTotal += store[i].nIncorrect;
    std::printf("%lld\n", nTotal);
    return 0;
}

int Append(const char* log)
{
    ReviewLogAppender appender;
    const bool bWritten = appender.Open(log)
        && appender.Append(std::chrono::sys_seconds(std::chrono::seconds(1767225600)), u"につけ",
                           FsrsGrade::Again, 900)
            == ReviewLogAppend::Written;
    std::printf("%s\n", bWritten ? "appended" : "not appended");
    return bWritten ? 0 : 1;
}

int FirstStart(const char* shipped, const char* target, bool bNoUnnamed)
{
    std::ifstream in(shipped, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof())
        return 2;
    SaveHooks hooks;
    // Without /proc the unnamed file cannot take a name: the copy goes through
    // the fixed temporary name, as on a file system without unnamed files.
    if (bNoUnnamed)
        hooks.openFilesFolder = "/nonexistent/";
    return CreateFileOnce(target, bytes, hooks) == CreateFileResult::Failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "save")
        IgnoreFileSizeSignal();
    if (command == "make" && argc == 4)
        return Make(argv[2], std::atol(argv[3]));
    if (command == "save" && argc == 5)
        return Save(argv[2], argv[3], std::atol(argv[4]));
    if (command == "load" && argc == 4) {
        GrammarStore store;
        return Load(argv[2], argv[3], store) ? 0 : 2;
    }
    if (command == "heal" && argc == 5)
        return Heal(argv[2], argv[3], argv[4]);
    if (command == "verify" && (argc == 4 || argc == 5))
        return Verify(argv[2], std::atol(argv[3]), argc == 5 ? std::atol(argv[4]) : -1);
    if (command == "total" && argc == 3)
        return Total(argv[2]);
    if (command == "append" && argc == 3)
        return Append(argv[2]);
    if (command == "first-start" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--no-unnamed")))
        return FirstStart(argv[2], argv[3], argc == 5);
    std::fputs("usage: fault-trial make|save|load|heal|verify|first-start|total|append ... (see "
               "tests/fault-trial.cpp)\n",
               stderr);
    return 64;
}
