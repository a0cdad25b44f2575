/*
 * Gathers the session's folders from its environment once, then serves one cached index of its
 * desktop apps, rebuilt only when a folder read for it has changed. read() hands AppEntries an
 * empty stamps vector, and current() keeps what that vector holds afterwards beside the index,
 * under one mutex. lookup() adds the windows a display shows, leaving alone for a minute a display
 * that failed to answer.
 */
#include "Platform/Apps/DesktopApps.hpp"

#include "Core/Text.hpp"
#include "Platform/Apps/AppClaims.hpp"
#include "Platform/AppDataFolder.hpp"
#include "Platform/Apps/AppEntries.hpp"
#include "Platform/InstalledTool.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace corvane {

DesktopApps::Places DesktopApps::session(const Environment& environment, const fs::path& root)
{
    Places places;
    places.applicationFolders = AppDataFolder::xdgApplicationFolders(environment);
    auto configDirs = valueOf(environment, "XDG_CONFIG_DIRS");
    // With XDG_CONFIG_DIRS unset or empty, the folder under root stands in: root "/" gives
    // "/etc/xdg".
    if (configDirs.empty())
        configDirs = (root / "etc/xdg").string();
    // Relative entries are dropped, so "/etc/xdg:conf" keeps only "/etc/xdg".
    for (const auto dir : Text::splitSkippingEmpty(configDirs, ':')) {
        if (dir.starts_with('/'))
            places.configFolders.emplace_back(dir);
    }
    places.searchPath = Platform::searchPath(valueOf(environment, "PATH"));
    places.sharedFolders = SharedFolders::session(environment, root);
    places.home = valueOf(environment, "HOME");
    return places;
}

DesktopApps::DesktopApps(Places places) : places_(std::move(places)) {}

const std::shared_ptr<DesktopApps>& DesktopApps::shared()
{
    static const auto apps = std::make_shared<DesktopApps>(session());
    return apps;
}

std::shared_ptr<const DesktopAppIndex> DesktopApps::current()
{
    std::lock_guard lock(mutex_);
    // The first call finds no index. Later, a stamp differing in time, inode or existence forces a
    // full read, as when an entry is added to a folder.
    const bool changed = !index_ || std::any_of(stamps_.begin(), stamps_.end(), [](const FolderStamp& stamp) {
        return FolderStamp::of(stamp.folder) != stamp;
    });
    if (changed) {
        std::vector<FolderStamp> stamps;
        index_ = read(stamps);
        stamps_ = std::move(stamps);
    }
    return index_;
}

std::shared_ptr<const AppLookup> DesktopApps::lookup(const std::string& display, std::chrono::milliseconds within)
{
    const auto now = Deadline::Clock::now();
    bool ask = false;
    {
        std::lock_guard lock(mutex_);
        // Only the deadline is read under the lock. The display is asked without it, so a hanging
        // display never blocks current() in other threads.
        ask = now >= displayQuietUntil_;
    }
    std::vector<TopLevelWindow> windows;
    if (ask) {
        if (auto shown = AppWindows::read(display, Deadline::in(within))) {
            windows = std::move(*shown);
        } else {
            std::lock_guard lock(mutex_);
            // The minute counts from the failure, not from the start of the query.
            displayQuietUntil_ = Deadline::Clock::now() + std::chrono::minutes(1);
        }
    }
    // current() takes the mutex itself, and it is not held here; the mutex is not recursive.
    return std::make_shared<const AppLookup>(current(), std::move(windows));
}

std::shared_ptr<const DesktopAppIndex> DesktopApps::read(std::vector<FolderStamp>& stamps) const
{
    const auto entries = AppEntries::read(places_.applicationFolders, places_.searchPath, places_.home, stamps);
    const auto sessionModes = AppEntries::sessionModes(places_.configFolders, places_.searchPath, stamps);
    return AppClaims::index(entries, sessionModes, places_.sharedFolders);
}

} // namespace corvane
