/*
 * Starts a program as a child process with its standard output and error sent to two files in the
 * given folder, waits for it to end, and returns what the files hold with the exit status. The
 * Windows branch joins the arguments into one quoted command line, the other forks and executes an
 * argument vector. Both fill the same two files, which the common end reads and then deletes. The
 * file names are fixed, so two runs at the same time need different folders.
 */
#include "RunProgram.h"

#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const fs::path& CheckToolPath()
{
#ifdef _WIN32
    static const fs::path tool = fs::path(ZK_TOOLS_DIR) / "zettelkram-check.exe";
#else
    static const fs::path tool = fs::path(ZK_TOOLS_DIR) / "zettelkram-check";
#endif
    return tool;
}

std::string ProcessId()
{
#ifdef _WIN32
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(::getpid());
#endif
}

Outcome RunProgram(const std::vector<fs::path>& command, const fs::path& folder)
{
    const fs::path outFile = folder / "zk-tool-out";
    const fs::path errFile = folder / "zk-tool-err";
    Outcome outcome;
#ifdef _WIN32
    // No argument of these tests holds a quote or ends in a backslash.
    std::wstring commandLine;
    for (const fs::path& arg : command)
        commandLine += (commandLine.empty() ? L"\"" : L" \"") + arg.wstring() + L"\"";
    // TRUE makes the two file handles inheritable; CreateProcessW passes on only such handles, so
    // the child could not write to them otherwise.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const auto create = [&](const fs::path& path) {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE out = create(outFile);
    const HANDLE err = create(errFile);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE
        && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                          &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        outcome.code = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
#else
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::string> text;
        for (const fs::path& arg : command)
            text.push_back(arg.string());
        // These pointers refer into `text`, which is filled completely beforehand: growing it
        // later could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (std::string& s : text)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        // Opened before chdir, so that a relative `folder` still leads to the same files. If a
        // step here or the exec fails, the child ends with 127.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0 && err >= 0 && ::dup2(out, 1) == 1 && ::dup2(err, 2) == 2
            && ::chdir(folder.c_str()) == 0)
            ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit with 3 gives 3; a child ended by a signal gives -1.
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    outcome.out = ReadAll(outFile);
    outcome.err = ReadAll(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}
