#include "Platform/Apps/ProgramKinds.hpp"

#include <cstring>
#include <iterator>

namespace corvane {
namespace {

constexpr std::string_view shells[] = {"sh", "bash", "dash", "zsh", "ksh", "mksh", "fish", "csh", "tcsh", "busybox"};
constexpr std::string_view multiplexers[] = {"tmux", "screen", "zellij", "dtach", "abduco"};
constexpr std::string_view otherRunners[] = {"env",    "node", "nodejs",  "java", "gjs",  "mono",
                                             "dotnet", "flatpak", "snap", "wine", "wine64"};
// Interpreters come with their version in the name: python3, python3.11, perl5.36 …
constexpr std::string_view runnerPrefixes[] = {"python", "pypy", "perl", "ruby", "lua", "php", "tclsh", "wish"};
constexpr std::string_view sandboxLaunchers[] = {"bwrap", "unshare"};

// bwrap's options that take values, by how many; the others take none.
constexpr std::string_view bwrapOneValue[] = {
    "--args",      "--argv0",          "--userns",     "--userns2",      "--pidns",       "--uid",
    "--gid",       "--hostname",       "--chdir",      "--unsetenv",     "--lock-file",   "--sync-fd",
    "--remount-ro", "--exec-label",    "--file-label", "--proc",         "--dev",         "--tmpfs",
    "--mqueue",    "--dir",            "--seccomp",    "--add-seccomp-fd", "--block-fd",  "--userns-block-fd",
    "--info-fd",   "--json-status-fd", "--cap-add",    "--cap-drop",     "--perms",       "--size",
    "--overlay-src", "--tmp-overlay",  "--ro-overlay",
};
constexpr std::string_view bwrapTwoValues[] = {
    "--setenv",   "--bind",      "--bind-try", "--dev-bind",  "--dev-bind-try", "--ro-bind",  "--ro-bind-try",
    "--bind-fd",  "--ro-bind-fd", "--file",    "--bind-data", "--ro-bind-data", "--symlink", "--chmod",
};
// unshare's options whose value may be the next argument; the others take theirs only
// after "=" (--net=/run/netns/x), or none.
constexpr std::string_view unshareValued[] = {
    "--map-user", "--map-group", "--map-users", "--map-groups", "--propagation", "--setgroups",
    "--root",     "--wd",        "--setuid",    "--setgid",     "--monotonic",   "--boottime",
};

// A view into `program`, not a copy, found with the C library's fast search: the app
// lookup asks for every process on every tick.
std::string_view name(std::string_view program)
{
    const auto* slash = static_cast<const char*>(::memrchr(program.data(), '/', program.size()));
    return slash ? program.substr(static_cast<std::size_t>(slash - program.data()) + 1) : program;
}

template <std::size_t N>
constexpr std::size_t longest(const std::string_view (&names)[N])
{
    return std::max_element(std::begin(names), std::end(names),
                            [](std::string_view a, std::string_view b) { return a.size() < b.size(); })
        ->size();
}

template <const auto& names>
bool among(std::string_view name)
{
    // Most programs' names are longer than any of these: they are told at once.
    constexpr std::size_t limit = longest(names);
    return name.size() <= limit && std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// How many of the arguments after one of a sandbox launcher's options are its values.
std::size_t valuesOf(std::string_view launcher, std::string_view option)
{
    if (launcher == "bwrap") {
        if (option == "--overlay")
            return 3;
        return among<bwrapTwoValues>(option) ? 2 : among<bwrapOneValue>(option) ? 1 : 0;
    }
    if (option.starts_with("--"))
        return among<unshareValued>(option) ? 1 : 0;
    // A cluster of short ones ("-fR"): one taking a value takes the rest of the cluster
    // ("-R/srv"), or the next argument where it ends it.
    const auto valued = option.find_first_of("RwSG", 1);
    return valued != std::string_view::npos && valued + 1 == option.size() ? 1 : 0;
}

} // namespace

bool isShell(std::string_view program)
{
    return among<shells>(name(program));
}

bool isMultiplexer(std::string_view program)
{
    return among<multiplexers>(name(program));
}

bool isShellOrMultiplexer(std::string_view program)
{
    const auto named = name(program);
    return among<shells>(named) || among<multiplexers>(named);
}

bool isRunner(std::string_view program)
{
    const auto named = name(program);
    return among<shells>(named) || among<otherRunners>(named)
           || std::any_of(std::begin(runnerPrefixes), std::end(runnerPrefixes),
                          [&](std::string_view prefix) { return named.starts_with(prefix); });
}

bool isSandboxLauncher(std::string_view program)
{
    return among<sandboxLaunchers>(name(program));
}

std::vector<std::string>::const_iterator launchedProgram(std::string_view launcher,
                                                         const std::vector<std::string>& options)
{
    const auto named = name(launcher);
    auto argument = options.begin();
    while (argument != options.end() && argument->starts_with('-')) {
        if (*argument == "--")
            return argument + 1;
        const auto values = valuesOf(named, *argument);
        ++argument;
        const auto left = static_cast<std::size_t>(options.end() - argument);
        argument += static_cast<std::ptrdiff_t>(std::min(values, left));
    }
    return argument;
}

ShellOption shellOption(std::string_view option)
{
    if (option == "--" || option == "-")
        return ShellOption::last;
    if (option.starts_with("--")) {
        if (option == "--rcfile" || option == "--init-file")
            return ShellOption::value;
        return option == "--interactive" ? ShellOption::noScript : ShellOption::flags;
    }
    // A cluster of letters: "-ec", "-o pipefail", "+O extglob".
    const auto letters = option.substr(1);
    if (option.starts_with('-') && letters.find_first_of("csi") != std::string_view::npos)
        return ShellOption::noScript;
    return letters.find_first_of("oO") != std::string_view::npos ? ShellOption::value : ShellOption::flags;
}

} // namespace corvane
