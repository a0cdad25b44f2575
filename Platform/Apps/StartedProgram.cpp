#include "Platform/Apps/StartedProgram.hpp"

#include "Core/Files.hpp"
#include "Core/Text.hpp"
#include "Platform/InstalledTool.hpp"
#include "Platform/Apps/ProgramKinds.hpp"
#include "Platform/Apps/ShellText.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace corvane {
namespace {

// The words of a script's "#!" line, or none when the file is no script. The file is
// opened once and read only when it is a regular file: a pipe put in place of a
// program checked earlier must not stop the reader.
std::vector<std::string> shebang(const std::string& file)
{
    // The kernel reads no more of the line than this.
    constexpr std::size_t kernelLimit = 256;
    const auto head = Files::readHead(file, kernelLimit);
    const std::string_view text = head ? std::string_view(*head) : std::string_view();
    if (!text.starts_with("#!"))
        return {};
    const auto line = text.substr(2, text.find('\n') - 2);
    std::vector<std::string> words;
    for (const auto word : Text::splitSkippingEmpty(line, ' '))
        words.emplace_back(Text::trim(word));
    std::erase_if(words, [](const std::string& word) { return word.empty(); });
    return words;
}

// What a shell given "-c" runs last: the last simple command of its text (ShellText),
// where no pipe, subshell or compound command makes it one part of more. Nothing for any
// other shell command line, and for a text that cannot be read for sure.
std::optional<std::vector<std::string>> shellRuns(const std::vector<std::string>& options)
{
    bool command = false;
    auto argument = options.begin();
    for (; argument != options.end() && (argument->starts_with('-') || argument->starts_with('+')); ++argument) {
        if (*argument == "--" || *argument == "-") {
            ++argument;
            break;
        }
        const auto kind = shellOption(*argument);
        const bool cluster = argument->starts_with('-') && !argument->starts_with("--");
        if (cluster && argument->find('c') != std::string::npos) {
            if (kind == ShellOption::value || argument->find_first_of("oO") != std::string::npos)
                return std::nullopt;  // which of them takes the next argument is not worth guessing
            command = true;
        } else if (kind == ShellOption::value && ++argument == options.end()) {
            break;
        }
    }
    if (!command || argument == options.end())
        return std::nullopt;
    const auto commands = ShellText::commands(*argument);
    if (!commands || commands->empty())
        return std::nullopt;
    for (const auto& each : *commands) {
        if (each.joined || ShellText::isReservedWord(each.words.front().text))
            return std::nullopt;
    }
    return ShellText::runs(commands->back());
}

// The words of env's "-S" text put in its place, to be read as its arguments again;
// false for a text read otherwise than a shell reads it (env's own escapes) or that
// cannot be read for sure.
bool splitInto(std::deque<std::string>& arguments, const std::string& text)
{
    const auto commands = text.find('\\') == std::string::npos ? ShellText::commands(text) : std::nullopt;
    if (!commands || commands->size() > 1)
        return false;
    if (commands->empty())
        return true;
    const auto& words = commands->front().words;
    if (commands->front().joined || std::any_of(words.begin(), words.end(), [](const auto& w) { return !w.readable; }))
        return false;
    for (auto word = words.rbegin(); word != words.rend(); ++word)
        arguments.push_front(word->assigns.empty() ? word->text : word->assigns + "=" + word->text);
    return true;
}

// What env runs: the command after its options (those taking a value: "-u NAME", "-C
// dir", "-S text") and NAME=value assignments. Nothing when it runs none or its options
// cannot be read.
std::optional<std::vector<std::string>> envRuns(const std::vector<std::string>& options)
{
    std::deque<std::string> rest(options.begin(), options.end());
    // An option's value: what is attached to it, else the next argument.
    const auto takeValue = [&](char option, std::optional<std::string_view> attached) {
        std::optional<std::string> value = attached ? std::optional<std::string>(*attached) : std::nullopt;
        if (!value && !rest.empty()) {
            value = std::move(rest.front());
            rest.pop_front();
        }
        return value && (option != 'S' || splitInto(rest, *value));
    };
    constexpr std::string_view flags[] = {"--ignore-environment", "--null",           "--debug",
                                          "--block-signal",       "--default-signal", "--ignore-signal"};
    while (!rest.empty() && rest.front().starts_with('-')) {
        const std::string option = std::move(rest.front());
        rest.pop_front();
        if (option == "--")
            break;
        if (option.starts_with("--")) {
            const auto equals = option.find('=');
            const std::string_view name = std::string_view(option).substr(0, equals);
            const char valued = name == "--unset" ? 'u' : name == "--chdir" ? 'C' : name == "--split-string" ? 'S' : 0;
            const auto attached = equals == std::string::npos ? std::nullopt
                                                              : std::optional(std::string_view(option).substr(equals + 1));
            if (valued ? !takeValue(valued, attached) : std::find(std::begin(flags), std::end(flags), name) == std::end(flags))
                return std::nullopt;
            continue;
        }
        // A cluster of letters ("-iu NAME", "-uNAME"); "-" alone is "-i".
        for (std::size_t letter = 1; letter < option.size(); ++letter) {
            const char c = option[letter];
            if (c == 'u' || c == 'C' || c == 'S') {
                const auto attached = std::string_view(option).substr(letter + 1);
                if (!takeValue(c, attached.empty() ? std::nullopt : std::optional(attached)))
                    return std::nullopt;
                break;
            }
            if (c != 'i' && c != '0' && c != 'v')
                return std::nullopt;
        }
    }
    while (!rest.empty() && rest.front().find('=') != std::string::npos && !rest.front().starts_with('='))
        rest.pop_front();
    if (rest.empty())
        return std::nullopt;
    return std::vector<std::string>(rest.begin(), rest.end());
}

// The command that `program`, given `options`, runs in its place, when it is env or a
// shell given "-c", and names its program as one that can be found: by an absolute path,
// or by a bare name on `searchPath` (a relative one depends on where it was started).
std::optional<std::vector<std::string>> runsInstead(const std::string& program, const std::vector<std::string>& options,
                                                    const std::vector<fs::path>& searchPath)
{
    const auto name = Text::lastPathComponent(program);
    auto command = name == "env" ? envRuns(options)
                   : isShell(program) && name != "busybox" ? shellRuns(options)
                                                             : std::nullopt;
    if (!command)
        return std::nullopt;
    const std::string& named = command->front();
    const bool found = named.starts_with('/') ||
                       (named.find('/') == std::string::npos && Platform::findProgram(named, searchPath));
    return found ? command : std::nullopt;
}

} // namespace

StartedProgram StartedProgram::of(const std::vector<std::string>& arguments, const std::vector<fs::path>& searchPath)
{
    StartedProgram result;
    if (arguments.empty())
        return result;
    result.path = Platform::resolvedProgram(arguments.front(), searchPath);
    result.options.assign(arguments.begin() + 1, arguments.end());
    if (result.path.empty())
        return result;
    if (const auto command = runsInstead(result.path, result.options, searchPath)) {
        auto started = of(*command, searchPath);
        started.wrapper = std::move(result.path);
        return started;
    }
    if (isSandboxLauncher(result.path)) {
        if (const auto program = launchedProgram(result.path, result.options); program != result.options.end()) {
            auto started = of(std::vector<std::string>(program, result.options.cend()), searchPath);
            started.launcher = std::move(result.path);
            started.launcherOptions = std::move(result.options);
            return started;
        }
    }
    if (auto words = shebang(result.path); !words.empty()) {
        std::string found = arguments.front();
        if (found.find('/') == std::string::npos) {
            const auto inPath = Platform::findProgram(found, searchPath);
            found = inPath ? inPath->string() : result.path;
        }
        result.script = {found, result.path};
        // "#!/usr/bin/env python3": the interpreter is the first word env would run.
        if (Text::lastPathComponent(words.front()) == "env") {
            words.erase(words.begin());
            std::erase_if(words, [](const std::string& word) { return word.starts_with('-') || word.find('=') != std::string::npos; });
        }
        result.path = words.empty() ? std::string() : Platform::resolvedProgram(words.front(), searchPath);
        return result;
    }
    // "python3 /opt/x/x.py": an interpreter given a script of its own.
    if (isRunner(result.path)) {
        const auto script = scriptArgument(result.path, result.options);
        if (script != result.options.end() && script->starts_with('/')) {
            if (auto resolved = Platform::resolvedPath(*script); !resolved.empty() && fs::is_regular_file(resolved)) {
                result.script = {*script, resolved};
                result.options.erase(result.options.begin(), script + 1);
            }
        }
    }
    return result;
}

bool StartedProgram::runsOthers() const
{
    return !script.empty() || !launcher.empty() || !wrapper.empty() || isRunner(path);
}

std::string StartedProgram::ownFile() const
{
    if (!script.empty())
        return script.back();
    return path.empty() || isRunner(path) ? std::string() : path;
}

} // namespace corvane
