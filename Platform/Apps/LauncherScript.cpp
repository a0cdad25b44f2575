/*
 * Splits the script into commands with ShellText and keeps the words of each one that runs() marks
 * as executing. Text that cannot be split gives no commands.
 */
#include "Platform/Apps/LauncherScript.hpp"

namespace corvane::LauncherScript {

std::vector<std::vector<std::string>> execCommands(std::string_view text, const ShellText::Context& context,
                                                   const std::vector<std::string>& passed)
{
    std::vector<std::vector<std::string>> execs;
    for (const auto& command : ShellText::commands(text, context).value_or(std::vector<ShellText::Command>{})) {
        bool execute = false;
        if (auto run = ShellText::runs(command, passed, &execute); run && execute)
            execs.push_back(std::move(*run));
    }
    return execs;
}

} // namespace corvane::LauncherScript
