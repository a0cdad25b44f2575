#include "Platform/Apps/SharedFolders.hpp"

#include "Core/Files.hpp"
#include "Core/Text.hpp"
#include "Platform/InstalledTool.hpp"

#include <algorithm>
#include <utility>

namespace fs = std::filesystem;

namespace corvane {
namespace {

constexpr std::string_view systemFolders[] = {
    "/",          "/bin",           "/sbin",         "/lib",           "/lib64",
    "/usr",       "/usr/bin",       "/usr/sbin",     "/usr/games",     "/usr/libexec",
    "/usr/lib",   "/usr/lib32",     "/usr/lib64",    "/usr/libx32",    "/usr/share",
    "/usr/local", "/usr/local/bin", "/usr/local/sbin", "/usr/local/games", "/usr/local/libexec",
    "/usr/local/lib", "/usr/local/share", "/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu",
    "/usr/lib/i386-linux-gnu", "/opt", "/snap/bin", "/var/lib/flatpak/exports/bin", "/tmp", "/var/tmp",
};

// The XDG base folders of a person, each where its variable puts it (when absolute,
// as the base-directory rules ask), else in its place in the home folder.
constexpr std::pair<const char*, std::string_view> personalBaseFolders[] = {
    {"XDG_DATA_HOME", ".local/share"},
    {"XDG_STATE_HOME", ".local/state"},
    {"XDG_CONFIG_HOME", ".config"},
    {"XDG_CACHE_HOME", ".cache"},
    {"XDG_RUNTIME_DIR", ""},
};

// The XDG user folders, by the name of their variable (XDG_<name>_DIR), in their
// usual places in the home folder.
constexpr std::pair<std::string_view, std::string_view> userFolders[] = {
    {"DESKTOP", "Desktop"},     {"DOWNLOAD", "Downloads"}, {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"},
    {"DOCUMENTS", "Documents"}, {"MUSIC", "Music"},        {"PICTURES", "Pictures"},   {"VIDEOS", "Videos"},
};

// The folders a user-dirs.dirs text names: lines `XDG_<name>_DIR="$HOME/<path>"` or
// `XDG_<name>_DIR="/<path>"`, a backslash keeping the character after it. Other lines
// name none.
std::vector<fs::path> namedUserFolders(std::string_view text, const fs::path& home)
{
    std::vector<fs::path> folders;
    for (const auto line : Text::splitSkippingEmpty(text, '\n')) {
        const auto equals = line.find('=');
        const auto name = Text::trim(line.substr(0, equals));
        if (equals == std::string_view::npos || !name.starts_with("XDG_") || !name.ends_with("_DIR"))
            continue;
        const auto quoted = Text::trim(line.substr(equals + 1));
        if (quoted.size() < 2 || !quoted.starts_with('"'))
            continue;
        std::string value;
        std::size_t i = 1;
        for (; i < quoted.size() && quoted[i] != '"'; ++i) {
            if (quoted[i] == '\\' && i + 1 < quoted.size())
                ++i;
            value += quoted[i];
        }
        if (i == quoted.size())
            continue;  // no closing quote
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/'))
            folders.push_back(home / value.substr(std::min<std::size_t>(6, value.size())));
        else if (value.starts_with('/'))
            folders.emplace_back(value);
    }
    return folders;
}

// A person's XDG base and user folders: each where its variable puts it (when
// absolute, as the base-directory rules ask), the user folders also where
// user-dirs.dirs puts them, and each in its usual place.
std::vector<fs::path> xdgFolders(const Environment& environment, const fs::path& home)
{
    std::vector<fs::path> folders;
    for (const auto& [variable, inHome] : personalBaseFolders) {
        if (const fs::path set = valueOf(environment, variable); set.is_absolute())
            folders.push_back(set);
        else if (home.is_absolute() && !inHome.empty())
            folders.push_back(home / inHome);
    }
    if (!home.is_absolute())
        return folders;
    for (const auto& [name, inHome] : userFolders) {
        folders.push_back(home / inHome);
        const auto variable = "XDG_" + std::string(name) + "_DIR";
        if (const fs::path set = valueOf(environment, variable.c_str()); set.is_absolute())
            folders.push_back(set);
    }
    // A few lines written by xdg-user-dirs-update; the cap only guards against a planted file.
    const fs::path configHome = valueOf(environment, "XDG_CONFIG_HOME");
    const auto config = configHome.is_absolute() ? configHome : home / ".config";
    if (const auto text = Files::read(config / "user-dirs.dirs", 64 * 1024)) {
        const auto named = namedUserFolders(*text, home);
        folders.insert(folders.end(), named.begin(), named.end());
    }
    return folders;
}

// Through links, as the programs compared with it are; a folder that is not there as
// written, without a trailing "/".
std::string resolved(const fs::path& folder)
{
    if (auto path = Platform::resolvedPath(folder); !path.empty())
        return path;
    auto path = folder.lexically_normal().string();
    if (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

// Whether `inner` is `outer` or lies inside it.
bool within(std::string_view inner, std::string_view outer)
{
    return inner.starts_with(outer)
           && (inner.size() == outer.size() || outer.ends_with('/') || inner[outer.size()] == '/');
}

} // namespace

SharedFolders::SharedFolders(const std::vector<fs::path>& folders, const fs::path& home)
{
    for (const auto& folder : folders) {
        if (auto path = resolved(folder); path.starts_with('/'))
            folders_.insert(std::move(path));
    }
    if (home.is_absolute()) {
        home_ = resolved(home);
        if (home_ == "/") {
            home_.clear();
        } else {
            folders_.insert(home_);
            folders_.insert(home_ + "/bin");
        }
    }
}

SharedFolders SharedFolders::session(const Environment& environment, const fs::path& root)
{
    std::vector<fs::path> folders;
    for (const auto folder : systemFolders)
        folders.push_back(root / fs::path(folder).relative_path());
    const auto path = Platform::searchPath(valueOf(environment, "PATH"));
    folders.insert(folders.end(), path.begin(), path.end());
    const fs::path home = valueOf(environment, "HOME");
    const auto personal = xdgFolders(environment, home);
    folders.insert(folders.end(), personal.begin(), personal.end());
    return SharedFolders(folders, home);
}

bool SharedFolders::contains(std::string_view folder) const
{
    if (folders_.find(folder) != folders_.end())
        return true;
    // A hidden folder directly in the home folder, or its bin folder.
    if (home_.empty() || folder.size() <= home_.size() + 1 || !within(folder, home_))
        return false;
    const auto rest = folder.substr(home_.size() + 1);
    if (!rest.starts_with('.'))
        return false;
    const auto slash = rest.find('/');
    return slash == std::string_view::npos || rest.substr(slash + 1) == "bin";
}

bool SharedFolders::holdsOne(std::string_view folder) const
{
    // Every folder the home folder's rule adds is itself one, or lies in one.
    return contains(folder)
           || std::any_of(folders_.begin(), folders_.end(), [&](const std::string& shared) { return within(shared, folder); });
}

} // namespace corvane
