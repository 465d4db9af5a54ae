#pragma once

#include "CompanionFile.h"
#include "GrammarStore.h"
#include "Renames.h"
#include "ShippedHistory.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A newer shipped grammar file brought into a learner's copy, word by word,
// against the base (the shipped file the copy was made or last merged from):
// - a word the base does not know is appended with count 0;
// - an example or a level that the shipped file changed and the copy did not
//   takes the new one; where the learner changed it too, theirs stays;
// - an entry under a word the rename table maps to a shipped word takes that
//   word; where two entries become one, their counts are added (saturating)
//   into the one kept and the other goes;
// - a word no longer shipped, the learner's own entries and every count stay;
// - the entries are numbered 1...n in file order again (the list takes an
//   entry's number as its position).
// A copy without a base (none kept, or one that shares no word with the
// copy) is compared with the history instead: a sentence or level that some
// release shipped for the word is untouched; anything else is the learner's.

enum class MergeAction
{
    Add, // a new pattern, appended
    Update, // an example or level taken from the shipped file
    Rename, // the entry takes its new word
    Merge, // the entry's count goes into another entry, and it goes
    KeepEdited, // the learner's example or level stays over a new one
};

enum class MergeField
{
    Entry, // a whole entry (add)
    Word, // rename, merge
    Example,
    Level,
};

// "add", "update", "rename", "merge", "keep-edited".
const char* MergeActionName(MergeAction action);
// "entry", "word", "example", "level".
const char* MergeFieldName(MergeField field);

// One thing the merge does. They come in the order they are done: renames and
// merges, then updates and kept edits, each in the copy's file order, then
// the new patterns in the shipped file's order.
struct MergeStep
{
    MergeAction action = MergeAction::Add;
    std::u16string strWord; // the entry's word after the merge
    MergeField field = MergeField::Entry;
    // Update: the copy's value and the shipped one that replaces it. Keep-edited:
    // the learner's value, which stays, and the shipped one, not taken.
    // Rename and merge: the old word and the word kept. Add: the new
    // entry's example in strNew.
    std::u16string strOld;
    std::u16string strNew;

    bool operator==(const MergeStep&) const = default;
};

struct MergeCounts
{
    int nNewPatterns = 0;
    int nNewExamples = 0; // improved example sentences taken
    int nNewLevels = 0;
    int nRenamed = 0;
    int nMerged = 0; // entries whose count went into another
    int nKeptEdits = 0; // the learner's examples and levels kept over new ones

    bool operator==(const MergeCounts&) const = default;
};

// A companion of the merge (renames.tsv, history.tsv) that is there but
// could not be read: over the size limit, or a read that failed.
struct MergeUnreadFile
{
    std::filesystem::path path;
    CompanionRead::Status status = CompanionRead::Status::Unreadable;

    bool operator==(const MergeUnreadFile&) const = default;
};

// What the merge tells the learner about such a file, e.g.
// u"/usr/share/zettelkram/renames.tsv is larger than 4 MiB and is not read"
// or u"... cannot be read"; `path` is the file as the caller names it.
std::u16string MergeUnreadText(const MergeUnreadFile& file, std::u16string_view path);

// The renames and the history the merge follows, and the files of them that
// are there but could not be read. A missing file is none: no renames, no
// history.
struct MergeCompanions
{
    Renames renames;
    ShippedHistory history;
    std::vector<MergeUnreadFile> vecUnread;
};

MergeCompanions ReadMergeCompanions(const std::filesystem::path& renamesFile,
                                    const std::filesystem::path& historyFile);

struct GrammarMergeResult
{
    GrammarStore store; // the merged entries and a trailer record; the copy as it was when nothing changes
    std::vector<MergeStep> vecSteps;
    MergeCounts counts;
    // The companions that could not be read: then nothing is merged, as
    // without them a renamed pattern would be taken for a new one and an
    // improved sentence for the learner's own.
    std::vector<MergeUnreadFile> vecUnread;

    // Whether the merged file differs from the copy in anything but its
    // numbers; keeping the learner's edits changes nothing.
    bool Changes() const;
};

// The stores as loaded (trailer records included; an empty base is none).
// A copy or a shipped file without entries (one that did not load, or holds
// no grammar entries) changes nothing.
// A merge of its result against the same base and shipped file changes
// nothing: a merge cut short before the base was kept is not done twice.
GrammarMergeResult MergeGrammar(const GrammarStore& base, const GrammarStore& learner,
                                const GrammarStore& shipped, const Renames& renames,
                                const ShippedHistory& history);

// The same with the companions as read: one that could not be read stops the
// merge, and the result names it.
GrammarMergeResult MergeGrammar(const GrammarStore& base, const GrammarStore& learner,
                                const GrammarStore& shipped, const MergeCompanions& companions);

// Where the base of a grammar file is kept: beside it, hidden, as
// ".<stem>.base<ext>" (".JLPTGrammar.base.dat"); in a state folder, where
// the file's own folder takes no new files, as "<stem>.base<ext>".
std::filesystem::path MergeBaseBeside(const std::filesystem::path& grammarFile);
std::filesystem::path MergeBaseIn(const std::filesystem::path& folder,
                                  const std::filesystem::path& grammarFile);

// The name of the copy of a grammar file kept before an upgrade to
// `version`: "<name>.before-<version>.bak".
std::filesystem::path PreUpgradeCopyName(const std::filesystem::path& grammarFile, std::string_view version);
