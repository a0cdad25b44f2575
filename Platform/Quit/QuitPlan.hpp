#pragma once

#include "Platform/Quit/AppMember.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::RunningApps {

// Whom a Quit of an app asks, from its members and the app's program:
//  1. Each copy of the app, as the app's own Quit would: a member whose parent is not a
//     member (each window of a one-process-per-window app, each document of a
//     one-process-per-document one). What a copy started itself (a browser's tab and
//     zygote processes) it ends itself, and is never asked.
//  2. A copy that only waits for what it started and passes no signal on (a sandbox,
//     unshare, a splash launcher, a shell running the app's script) is followed to each
//     member child it waits for: asking it would end the app outright, or leave the
//     program running.
//  3. The app's program is the entry's where a copy leads to it. Where the entry starts
//     a launcher (a script, flatpak), it is what the earliest waiting copy leads to,
//     else the earliest copy; a copy that a reaper adopted (init, the first process of a
//     PID namespace, the user's service manager) decides only where every copy was, so
//     a daemon left from an earlier run never does.
//  4. Asked are the members running the app's program that a copy leads to, and beside
//     them what the launcher that started them started too (a script's `viewer &` and
//     the `tray` it then waits for), never what a sandbox's reaper adopted. A copy
//     running another program is asked where whoever started the app started it too (an
//     updater started beside the app); one a reaper adopted (a double-forked crash
//     handler, a sandbox's D-Bus proxy, a daemon from an earlier run) is left to end on
//     its own.
//  5. What the launcher only pipes the app into (`viewer | logger`) is not asked: it
//     reads until the app's output ends, and follows the app as a launcher does.
//  6. A member running the app's program under a member that does not (an updater that
//     starts the app again) is asked too.
//  7. What a target started (rule 1) follows it: it ends with the target, and what
//     outlives it (an updater the app started) is the quit's to end too.
struct QuitPlan {
    // A member left to end with the targets it follows: a launcher that waits for them
    // (rule 2), what reads their output (rule 5), or what one of them started (rule 7).
    struct Follower {
        std::size_t member = 0;
        std::vector<std::size_t> targets;
    };

    std::vector<std::size_t> targets;     // the members asked, in member order
    std::vector<Follower> followers;      // in member order

    static QuitPlan of(const std::vector<AppMember>& members, const std::string& program);
};

} // namespace corvane::RunningApps
