/*
 * Gives SIGXFSZ an empty handler where it still has its default action; on Windows the function is
 * empty.
 */
#include "FileSizeSignal.h"

#ifndef _WIN32

#include <csignal>

namespace {

void OnFileSizeSignal(int)
{
}

} // namespace

void IgnoreFileSizeSignal()
{
    struct sigaction current = {};
    // With SA_SIGINFO the handler is in another member, so sa_handler tells nothing.
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
        || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action = {};
    action.sa_handler = OnFileSizeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

#else

void IgnoreFileSizeSignal()
{
}

#endif
