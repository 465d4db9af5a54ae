#pragma once

// Runs a tool the way a user does, on Linux and on Windows (where the tests run
// under Wine), for the tests of the programs and the files they write.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; the stream is closed on return, as Windows removes no
// open file.
std::string ReadAll(const std::filesystem::path& path);

// Writes `bytes` as the whole file, as they stand.
void WriteAll(const std::filesystem::path& path, std::string_view bytes);

// The built zettelkram-check, for the tests that run it.
const std::filesystem::path& CheckToolPath();

// The test process's id, to keep the folders of test runs side by side apart.
std::string ProcessId();

struct Outcome
{
    int code = -1;
    std::string out; // standard output
    std::string err; // standard error
    std::string all() const { return out + err; }
};

// Runs `command` (a program and its arguments, found on the PATH when it has
// no folder) in `folder` without a shell, its standard output and error going
// to files there, and returns what it wrote and its exit status. Arguments
// reach it as the system passes them: wide strings on Windows.
Outcome RunProgram(const std::vector<std::filesystem::path>& command, const std::filesystem::path& folder);
