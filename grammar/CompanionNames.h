#pragma once

// The names of the files that go with a grammar file: the shipped ones in
// the data folder, the learner's own beside the grammar file in use.
namespace CompanionNames {

inline constexpr const char* kGrammarFile = "JLPTGrammar.dat";
inline constexpr const char* kMeanings = "meanings.tsv";
inline constexpr const char* kConfusable = "confusable.tsv";
inline constexpr const char* kTranslations = "translations.tsv";
inline constexpr const char* kRenames = "renames.tsv";
inline constexpr const char* kHistory = "history.tsv";
// What the pattern window shows beside the meanings: more example sentences,
// the readings of hard words, and what sets the words of a group apart.
inline constexpr const char* kSentences = "sentences.tsv";
inline constexpr const char* kReadings = "readings.tsv";
inline constexpr const char* kNeighbours = "neighbours.tsv";

} // namespace CompanionNames
