#pragma once

class CommandLine;

// zettelkram-check --fit [--at TIME] [--reviews FILE] [--day-start HOUR]
// [--time-zone ZONE] GRAMMARFILE: FSRS-6's parameters fitted to the grammar
// file's review log on the learner's days, with the log loss of the
// parameters in use before and of the fitted ones, as TAB-separated lines.
// Returns the exit status.
int RunFit(const CommandLine& args);
