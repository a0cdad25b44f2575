/*
 * Finds the desktop entry a process belongs to from its cgroup: ofProcess reads /proc/PID/cgroup,
 * fromCgroupFile picks the unified hierarchy's path, else the systemd one's, and fromCgroupPath
 * hands that path's parts, innermost first, to fromUnit, which recognises app scopes, services,
 * slices and Snap scopes and undoes systemd's escapes. ScopeClaims maps entry ids to apps and
 * answers for a process only where its unit decides.
 */
#include "Platform/Apps/AppScope.hpp"

#include "Core/Files.hpp"
#include "Core/Numbers.hpp"
#include "Core/Text.hpp"
#include "Platform/Apps/DesktopAppIndex.hpp"
#include "Platform/Apps/ProgramKinds.hpp"

#include <optional>

namespace corvane::AppScope {

namespace {

// systemd's "\xNN" escapes undone.
std::string unescaped(std::string_view part)
{
    std::string result;
    result.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        // An escape needs four characters, a backslash, "x" and two hex digits, so i + 3 must lie
        // inside; a backslash without a valid escape after it is kept as it stands.
        if (part[i] == '\\' && i + 3 < part.size() && part[i + 1] == 'x') {
            const auto high = Numbers::hexDigit(part[i + 2]);
            const auto low = Numbers::hexDigit(part[i + 3]);
            if (high && low) {
                // For "\x2d": 2 * 16 + 13 = 45, a "-".
                result += static_cast<char>(*high * 16 + *low);
                i += 3;
                continue;
            }
        }
        result += part[i];
    }
    return result;
}

// A Snap app's scope, "snap.<snap>.<app>-<uuid>.scope" (older: "snap.<snap>.<app>.<uuid>.scope"),
// names the entry "<snap>_<app>".
std::string fromSnapUnit(std::string_view unit)
{
    constexpr std::size_t uuidSize = 36;
    // fromUnit calls this only for units it has checked start with "snap." and end with ".scope",
    // so both trims stay inside the name.
    unit.remove_prefix(std::string_view("snap.").size());
    unit.remove_suffix(std::string_view(".scope").size());
    const auto dot = unit.find('.');
    // A dot at 0 would leave an empty snap name.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    auto app = unit.substr(dot + 1);
    // "snap.firefox.firefox-<uuid>.scope" trims to "firefox.firefox-<uuid>"; the app part
    // "firefox-<uuid>" has no dot, so its 37-character "-<uuid>" tail goes, giving
    // "firefox_firefox". In the older form the app part "y.<uuid>" is cut at its dot.
    if (const auto uuid = app.find('.'); uuid != std::string_view::npos)
        app = app.substr(0, uuid);
    else if (app.size() > uuidSize + 1 && app[app.size() - uuidSize - 1] == '-')
        app.remove_suffix(uuidSize + 1);
    else
        return {};
    return app.empty() ? std::string() : std::string(unit.substr(0, dot)) + "_" + std::string(app);
}

// The entry id of one unit name, or empty when it is not an app unit.
std::string fromUnit(std::string_view unit)
{
    static constexpr std::string_view prefix = "app-";
    if (unit.starts_with("snap.") && unit.ends_with(".scope"))
        return fromSnapUnit(unit);
    if (!unit.starts_with(prefix))
        return {};
    std::string_view body = unit.substr(prefix.size());
    enum class Kind { scope, service, slice };
    Kind kind;
    if (body.ends_with(".scope"))
        kind = Kind::scope;
    else if (body.ends_with(".service"))
        kind = Kind::service;
    else if (body.ends_with(".slice"))
        kind = Kind::slice;
    else
        return {};
    // The suffix checks above guarantee a dot, so this cuts only the unit type.
    body = body.substr(0, body.rfind('.'));
    // The parts: an optional launcher, the entry id, and for a scope a random tail.
    const auto parts = Text::splitSkippingEmpty(body, '-');
    if (parts.empty())
        return {};
    std::string_view id = parts.back();
    // "app-gnome-org.gnome.Terminal-1234.scope" splits into gnome, org.gnome.Terminal and 1234;
    // the last is the random tail, so the id is the one before it. Escaped dashes stay "\x2d"
    // until after this split, so they never cut a name part.
    if (kind == Kind::scope && parts.size() >= 2)
        id = parts[parts.size() - 2];
    // "firefox@abc" gives "firefox"; with no "@" find gives npos and the whole part stays.
    if (kind == Kind::service)
        id = id.substr(0, id.find('@'));
    auto entry = unescaped(id);
    // An app D-Bus started for its bus name: "app-dbus\x2d:1.2\x2d<entry id>.slice".
    if (entry.starts_with("dbus-:")) {
        // "dbus-:1.2-org.example.App" is searched from index 6, past "dbus-:", so the first dash
        // after the bus name gives "org.example.App"; with no dash there it is no app unit.
        const auto dash = entry.find('-', 6);
        entry = dash == std::string::npos ? std::string() : entry.substr(dash + 1);
    }
    return entry;
}

} // namespace

std::string fromCgroupPath(std::string_view path)
{
    const auto units = Text::splitSkippingEmpty(path, '/');
    // Walking from the end makes a unit nested inside another app unit win over its outer one.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        if (auto id = fromUnit(*unit); !id.empty())
            return id;
    }
    return {};
}

std::string fromCgroupFile(std::string_view text)
{
    std::string_view unified, systemd;
    for (const auto line : Text::splitSkippingEmpty(text, '\n')) {
        const auto first = line.find(':');
        // Only lines with two colons count; the path after the second colon may itself hold
        // colons.
        const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const auto controllers = line.substr(first + 1, second - first - 1);
        // The unified hierarchy's line has hierarchy id 0 and no controllers: "0::/user.slice/…".
        if (line.substr(0, first) == "0" && controllers.empty())
            unified = line.substr(second + 1);
        else if (controllers == "name=systemd")
            systemd = line.substr(second + 1);
    }
    // A hybrid setup may leave the unified hierarchy at its root.
    auto id = fromCgroupPath(unified);
    return id.empty() ? fromCgroupPath(systemd) : id;
}

std::string ofProcess(const std::filesystem::path& procRoot, int32_t pid)
{
    // A few lines at most; the cap only guards against a planted file in a fake tree.
    const auto text = Files::read(procRoot / Numbers::toText(pid) / "cgroup", 64 * 1024);
    // An unreadable file, as when the process has already exited, gives no entry.
    return text ? fromCgroupFile(*text) : std::string();
}

} // namespace corvane::AppScope

namespace corvane {

void ScopeClaims::claim(const std::string& entryId, const DesktopApp& app)
{
    // emplace keeps the first app claiming an id; later claims of the same id are ignored.
    entries_.emplace(entryId, &app);
}

const DesktopApp* ScopeClaims::entry(std::string_view id) const
{
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : found->second;
}

const DesktopApp* ScopeClaims::of(const ProcessIdentity& process) const
{
    if (process.scope.empty() || process.terminal != 0 || isShellOrMultiplexer(process.path))
        return nullptr;
    const DesktopApp* app = entry(process.scope);
    // An app whose unit does not decide gives nullptr, so the caller goes on to the next evidence.
    return app && app->unitDecides ? app : nullptr;
}

} // namespace corvane
