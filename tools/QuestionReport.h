#pragma once

class CommandLine;

// zettelkram-check --questions N [--level 0|1|2] [--seed S] [--groups FILE]
// GRAMMARFILE: N questions exactly as the game's rules draw them, for
// reviewers, as TAB-separated lines on standard output. Returns the exit
// status.
int RunQuestions(const CommandLine& args);
