#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a launcher script (a shell script a desktop entry starts) runs in its place: the
// commands it ends with `exec`, as far as they can be read without running it. Debian
// starts many apps so (/usr/bin/thunderbird execs /usr/lib/thunderbird/thunderbird), and
// the app's processes then run that program, not the script.
namespace corvane::LauncherScript {

// What an `exec` word may stand for besides the script's own plain variables.
struct Context {
    std::string script;          // the script as it was started ($0)
    std::string resolvedScript;  // the script with its links followed
    std::string home;            // $HOME; empty when unknown
};

// The words of each `exec` command of a shell script's text, in the order they stand,
// that can be read: plain words and quotes; the variables the script sets to such words
// before the command (the first value set counts: a default is set before its
// overrides), "${NAME:-word}", $HOME and $0, and the script's folder as
// "$(dirname "$0")" or "$(dirname "$(readlink -f "$0")")" give it. A command whose
// program cannot be read is left out; its arguments end before the first that cannot be
// read, and "$@" stands for `passed`. Redirections are left out.
std::vector<std::vector<std::string>> execCommands(std::string_view text, const Context& context,
                                                   const std::vector<std::string>& passed);

} // namespace corvane::LauncherScript
