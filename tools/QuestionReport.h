#pragma once

class CommandLine;

// zettelkram-check --questions N [--review] [--level 0|1|2] [--seed S]
// [--groups FILE] GRAMMARFILE: N questions exactly as the game's rules draw
// them, for reviewers, as TAB-separated lines on standard output; with
// --review as reviews ask them, every pattern with each of its sentences in
// turn, the sentence each asks named. Returns the exit status.
int RunQuestions(const CommandLine& args);
