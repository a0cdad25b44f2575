#pragma once

#include "Platform/Apps/ShellText.hpp"

#include <string>
#include <string_view>
#include <vector>

// What a launcher script (a shell script a desktop entry starts) runs in its place: the
// commands it ends with `exec`, as far as they can be read without running it. Debian
// starts many apps so (/usr/bin/thunderbird execs /usr/lib/thunderbird/thunderbird), and
// the app's processes then run that program, not the script.
namespace corvane::LauncherScript {

// The words of each `exec` command of a shell script's text (ShellText), in the order
// they stand, where its program can be read: its arguments end before the first that
// cannot be, and "$@" stands for `passed`. An `exec` in a branch counts as much as one
// outside: a launcher's first is the one it runs unless asked for another (a debugger).
std::vector<std::vector<std::string>> execCommands(std::string_view text, const ShellText::Context& context,
                                                   const std::vector<std::string>& passed);

} // namespace corvane::LauncherScript
