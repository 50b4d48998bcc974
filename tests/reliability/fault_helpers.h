// Helpers of the fault tests: the text of a node object's log and its XML,
// loading a string, and running a piece of a test in a child process, as an
// unprivileged user or under a resource limit, where changing the identity
// or limits of the test process itself would not be safe.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/com_helpers.h"

inline std::string xmlOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    if (node->GetXml(&b) != S_OK) return "<GetXml failed>";
    return take(b);
}

inline LONG loadText(IOrvalexXml* node, const char* text) {
    Bstr b(text);
    LONG success = -1;
    node->LoadXml(b, &success);
    return success;
}

// What a child process reported: its exit code, or -1 when it did not exit
// normally (killed by a signal).
struct ChildOutcome {
    int code = -1;
};

// Exit codes of a child: 0 passed, 1 a check failed, kCannotSwitch when the
// child could not take the identity it needed.
constexpr int kCannotSwitch = 77;

// Runs body in a forked child and returns its exit code (body's result).
inline ChildOutcome runInChild(const std::function<int()>& body) {
    ChildOutcome outcome;
    pid_t child = fork();
    if (child == 0) _exit(body());
    if (child < 0) return outcome;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        outcome.code = WEXITSTATUS(status);
    return outcome;
}

// Runs body in a child as the unprivileged user "nobody" (uid and gid
// 65534) when the test runs as root, else as the current user.
inline ChildOutcome runUnprivileged(const std::function<int()>& body) {
    return runInChild([&body] {
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                return kCannotSwitch;
            if (setuid(0) == 0) return kCannotSwitch;  // the switch must be for good
        }
        return body();
    });
}
