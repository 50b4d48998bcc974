/*
 * Keeps a small table of named temporary files that a signal handler can unlink.
 * rememberTemporaryFile fills a slot, forgetTemporaryFile frees it, and removeAndRaise walks the
 * table before ending the process by the same signal.
 */
#include "temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {
// Only what a signal handler may touch: fixed arrays and atomic flags.
struct Slot {
    volatile sig_atomic_t used;
    int dirFd;
    char name[NAME_MAX + 1];
};
Slot g_slots[4];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndRaise(int signal) {
    for (Slot& slot : g_slots) {
        if (slot.used) unlinkat(slot.dirFd, slot.name, 0);
    }
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // The signal is blocked during its handler, so it strikes with the default action on return.
    raise(signal);
}
}  // namespace

void installTemporaryFileHandlers() {
    struct sigaction action = {};
    action.sa_handler = removeAndRaise;
    sigemptyset(&action.sa_mask);
    // Blocking all three keeps a second signal from interrupting the clean-up.
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) {
        struct sigaction previous;
        // A signal the caller ignores (nohup) stays ignored.
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// The handler uses dirFd later, so it must stay open until the slot is forgotten.
int rememberTemporaryFile(int dirFd, const char* name) {
    if (std::strlen(name) > NAME_MAX) return -1;
    for (int i = 0; i < 4; ++i) {
        if (g_slots[i].used) continue;
        g_slots[i].dirFd = dirFd;
        std::strcpy(g_slots[i].name, name);
        // Set last, after the name and directory it vouches for.
        g_slots[i].used = 1;
        return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot) {
    // The range test lets callers pass on the -1 of a failed rememberTemporaryFile.
    if (slot >= 0 && slot < 4) g_slots[slot].used = 0;
}
