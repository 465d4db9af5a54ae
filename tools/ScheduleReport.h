#pragma once

class CommandLine;

// zettelkram-check --schedule [--at TIME] [--reviews FILE] GRAMMARFILE: the
// schedule of every entry of the grammar file, replayed from its review log,
// as TAB-separated lines on standard output. Returns the exit status.
int RunSchedule(const CommandLine& args);
