#include "GrammarMerge.h"

#include "Renames.h"
#include "ShippedHistory.h"

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace {

// What the steps come to, for the question the learner is asked.
MergeCounts CountSteps(const std::vector<MergeStep>& vecSteps)
{
    MergeCounts counts;
    for (const MergeStep& step : vecSteps) {
        switch (step.action) {
        case MergeAction::Add:
            ++counts.nNewPatterns;
            break;
        case MergeAction::Update:
            // Any update that is not a level counts as an example; the merge logs updates for
            // those two fields only.
            ++(step.field == MergeField::Level ? counts.nNewLevels : counts.nNewExamples);
            break;
        case MergeAction::Rename:
            ++counts.nRenamed;
            break;
        case MergeAction::Merge:
            ++counts.nMerged;
            break;
        case MergeAction::KeepEdited:
            ++counts.nKeptEdits;
            break;
        }
    }
    return counts;
}

// The first entry of each word (the trailer record aside), as FindGrammarWord
// finds it.
std::unordered_map<std::u16string_view, std::size_t> FirstOfEachWord(const GrammarStore& store)
{
    // The keys are views into the store's own strings, so the store must outlive the map and stay
    // unchanged while it is used. A later duplicate of a word is ignored because try_emplace keeps
    // what is there.
    std::unordered_map<std::u16string_view, std::size_t> first;
    for (std::size_t i = 0; i < EntryCount(store); ++i)
        first.try_emplace(store[i].strGrammar, i);
    return first;
}

// Counts add up without wrapping round: a count at the limit stays there.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b)
{
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 gives
    // 2147483648, which is above the limit and comes back as 2147483647.
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// One entry of the learner's copy on its way through the merge.
struct Entry
{
    GrammarRecord record;
    std::u16string strOrigin; // its word in the copy, before any rename
    bool bRemoved = false; // merged into another entry
};

} // namespace

const char* MergeActionName(MergeAction action)
{
    switch (action) {
    case MergeAction::Add:
        return "add";
    case MergeAction::Update:
        return "update";
    case MergeAction::Rename:
        return "rename";
    case MergeAction::Merge:
        return "merge";
    case MergeAction::KeepEdited:
        return "keep-edited";
    }
    return "";
}

const char* MergeFieldName(MergeField field)
{
    switch (field) {
    case MergeField::Entry:
        return "entry";
    case MergeField::Word:
        return "word";
    case MergeField::Example:
        return "example";
    case MergeField::Level:
        return "level";
    }
    return "";
}

bool GrammarMergeResult::Changes() const
{
    return counts.nNewPatterns + counts.nNewExamples + counts.nNewLevels + counts.nRenamed + counts.nMerged
        > 0;
}

GrammarMergeResult MergeGrammar(const GrammarStore& base, const GrammarStore& learner,
                                const GrammarStore& shipped, const Renames& renames,
                                const ShippedHistory& history)
{
    GrammarMergeResult result;
    result.store = learner;
    if (EntryCount(learner) == 0 || EntryCount(shipped) == 0)
        return result;

    const auto shippedWord = FirstOfEachWord(shipped);
    const auto isShipped = [&](std::u16string_view word) { return shippedWord.contains(word); };
    auto baseWord = FirstOfEachWord(base);
    // A base that shares no word with the copy is not the file the copy was
    // made from: the history tells edits apart instead. Words are compared
    // under the names they have now (through the renames to a shipped word):
    // the same copy, base and shipped file are taken alike before and after
    // a merge that renamed them.
    const auto currentWord = [&](std::u16string_view word) -> std::u16string_view {
        const std::u16string* pCurrent = isShipped(word) ? nullptr : renames.FindEntryWord(word, isShipped);
        return pCurrent ? std::u16string_view(*pCurrent) : word;
    };
    std::unordered_set<std::u16string_view> baseCurrent;
    for (const auto& [word, nPos] : baseWord)
        baseCurrent.insert(currentWord(word));
    bool bSharesWord = false;
    for (std::size_t i = 0; i < EntryCount(learner) && !bSharesWord; ++i)
        bSharesWord = baseCurrent.contains(currentWord(learner[i].strGrammar));
    if (!bSharesWord)
        baseWord.clear();
    // The base entry of a word the shipped file renamed, under its new name:
    // an entry merged before has its new word already, and is compared with
    // the same base entry as before.
    std::unordered_map<std::u16string_view, std::size_t> baseOfRenamed;
    for (const auto& [word, nPos] : baseWord) {
        if (isShipped(word))
            continue;
        if (const std::u16string* pCurrent = renames.FindEntryWord(word, isShipped)) {
            const auto [it, bFirst] = baseOfRenamed.try_emplace(*pCurrent, nPos);
            if (!bFirst && nPos < it->second)
                it->second = nPos;
        }
    }

    std::vector<Entry> entries;
    entries.reserve(EntryCount(learner));
    for (std::size_t i = 0; i < EntryCount(learner); ++i)
        entries.push_back({learner[i], learner[i].strGrammar});

    // Renames: a word the shipped file still has is never renamed, so no
    // rename can make a second entry of a shipped word.
    std::vector<const std::u16string*> vecTarget(entries.size(), nullptr);
    std::unordered_map<std::u16string, std::size_t> entryOfWord;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::u16string& word = entries[i].strOrigin;
        if (!isShipped(word))
            vecTarget[i] = renames.FindEntryWord(word, isShipped);
        if (!vecTarget[i])
            entryOfWord.try_emplace(word, i);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!vecTarget[i])
            continue;
        const std::u16string& target = *vecTarget[i];
        Entry& entry = entries[i];
        const auto [it, bFirst] = entryOfWord.try_emplace(target, i);
        if (bFirst) {
            entry.record.strGrammar = target;
            result.vecSteps.push_back(
                {MergeAction::Rename, target, MergeField::Word, entry.strOrigin, target});
        } else {
            GrammarRecord& kept = entries[it->second].record;
            kept.nIncorrect = SaturatingAdd(kept.nIncorrect, entry.record.nIncorrect);
            entry.bRemoved = true;
            result.vecSteps.push_back(
                {MergeAction::Merge, target, MergeField::Word, entry.strOrigin, target});
        }
    }

    // Examples and levels, three ways.
    for (Entry& entry : entries) {
        GrammarRecord& record = entry.record;
        const auto itShipped = shippedWord.find(record.strGrammar);
        if (entry.bRemoved || itShipped == shippedWord.end())
            continue;
        const GrammarRecord& now = shipped[itShipped->second];
        // The base entry of the word the entry has now, else of the first base
        // word renamed to it: an entry merged before, which has that word
        // already, is compared with the same base entry again. The learner's
        // own entry under a word that ships now has no base of its own
        // either: the history decides for it too.
        const GrammarRecord* pBase = nullptr;
        if (const auto it = baseWord.find(record.strGrammar); it != baseWord.end())
            pBase = &base[it->second];
        else if (const auto renamed = baseOfRenamed.find(record.strGrammar); renamed != baseOfRenamed.end())
            pBase = &base[renamed->second];
        const auto shippedBefore = [&](auto hasValue) {
            return hasValue(entry.strOrigin)
                || (entry.strOrigin != record.strGrammar && hasValue(record.strGrammar));
        };

        if (record.strExample != now.strExample) {
            const bool bUntouched =
                pBase ? record.strExample == pBase->strExample : shippedBefore([&](std::u16string_view word) {
                    return history.HasExample(word, record.strExample);
                });
            if (bUntouched) {
                result.vecSteps.push_back({MergeAction::Update, record.strGrammar, MergeField::Example,
                                           record.strExample, now.strExample});
                record.strExample = now.strExample;
            } else if (!pBase || pBase->strExample != now.strExample) {
                result.vecSteps.push_back({MergeAction::KeepEdited, record.strGrammar, MergeField::Example,
                                           record.strExample, now.strExample});
            }
        }
        if (record.nLevel != now.nLevel) {
            const bool bUntouched =
                pBase ? record.nLevel == pBase->nLevel : shippedBefore([&](std::u16string_view word) {
                    return history.HasLevel(word, record.nLevel);
                });
            if (bUntouched) {
                result.vecSteps.push_back({MergeAction::Update, record.strGrammar, MergeField::Level,
                                           LevelText(record.nLevel), LevelText(now.nLevel)});
                record.nLevel = now.nLevel;
            } else if (!pBase || pBase->nLevel != now.nLevel) {
                result.vecSteps.push_back({MergeAction::KeepEdited, record.strGrammar, MergeField::Level,
                                           LevelText(record.nLevel), LevelText(now.nLevel)});
            }
        }
    }

    // A word the base had, under its current name, is not new: a copy
    // without it is one the learner removed it from.
    std::unordered_set<std::u16string_view> knownToBase;
    for (const auto& [word, nPos] : baseWord) {
        const std::u16string* pCurrent = isShipped(word) ? nullptr : renames.FindEntryWord(word, isShipped);
        knownToBase.insert(pCurrent ? std::u16string_view(*pCurrent) : word);
    }
    std::vector<GrammarRecord> added;
    for (std::size_t j = 0; j < EntryCount(shipped); ++j) {
        const GrammarRecord& now = shipped[j];
        if (shippedWord.at(now.strGrammar) != j || entryOfWord.contains(now.strGrammar)
            || knownToBase.contains(now.strGrammar))
            continue;
        added.push_back({0, now.strGrammar, now.strExample, now.nLevel, 0});
        result.vecSteps.push_back({MergeAction::Add, now.strGrammar, MergeField::Entry, {}, now.strExample});
    }

    result.counts = CountSteps(result.vecSteps);
    if (!result.Changes())
        return result;
    result.store.clear();
    for (Entry& entry : entries) {
        if (!entry.bRemoved)
            result.store.push_back(std::move(entry.record));
    }
    result.store.insert(result.store.end(), added.begin(), added.end());
    std::int32_t nNum = 0;
    for (GrammarRecord& record : result.store)
        record.nNum = ++nNum;
    result.store.push_back(result.store.back());
    return result;
}

GrammarMergeResult MergeGrammar(const GrammarStore& base, const GrammarStore& learner,
                                const GrammarStore& shipped, const MergeCompanions& companions)
{
    if (companions.vecUnread.empty())
        return MergeGrammar(base, learner, shipped, companions.renames, companions.history);
    GrammarMergeResult result;
    result.store = learner;
    result.vecUnread = companions.vecUnread;
    return result;
}

MergeCompanions ReadMergeCompanions(const std::filesystem::path& renamesFile,
                                    const std::filesystem::path& historyFile)
{
    MergeCompanions companions;
    const auto read = [&](const std::filesystem::path& path, auto& into) {
        const CompanionRead read = ReadCompanionFileWithin(path);
        std::error_code error;
        if (read.status == CompanionRead::Status::Read)
            into.AddText(read.text);
        else if (read.status != CompanionRead::Status::Missing)
            companions.vecUnread.push_back({path, read.status});
        // Something else under the name (a folder, a FIFO) is no file to read.
        else if (std::filesystem::exists(path, error) || error)
            companions.vecUnread.push_back({path, CompanionRead::Status::Unreadable});
    };
    read(renamesFile, companions.renames);
    read(historyFile, companions.history);
    return companions;
}

std::u16string MergeUnreadText(const MergeUnreadFile& file, std::u16string_view path)
{
    std::u16string text(path);
    text += file.status == CompanionRead::Status::TooLarge ? u" is larger than 4 MiB and is not read"
                                                           : u" cannot be read";
    return text;
}

std::filesystem::path MergeBaseBeside(const std::filesystem::path& grammarFile)
{
    // Built with +=, which joins text without a separator. A file with no extension, such as
    // "notes", gives ".notes.base", and a bare file name gives a bare relative name.
    std::filesystem::path name = u8".";
    name += grammarFile.stem();
    name += u8".base";
    name += grammarFile.extension();
    return grammarFile.parent_path() / name;
}

std::filesystem::path MergeBaseIn(const std::filesystem::path& folder,
                                  const std::filesystem::path& grammarFile)
{
    std::filesystem::path name = grammarFile.stem();
    name += u8".base";
    name += grammarFile.extension();
    return folder / name;
}

std::filesystem::path PreUpgradeCopyName(const std::filesystem::path& grammarFile, std::string_view version)
{
    // Returns a name without a folder, for the caller to place. The whole file name is kept,
    // extension included: "JLPTGrammar.dat" with version "2.0" gives
    // "JLPTGrammar.dat.before-2.0.bak".
    std::filesystem::path name = grammarFile.filename();
    name += u8".before-";
    // Going through u8string makes the path read the version's bytes as UTF-8, whatever the
    // platform's narrow encoding is.
    name += std::u8string(version.begin(), version.end());
    name += u8".bak";
    return name;
}
