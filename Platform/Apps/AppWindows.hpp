#pragma once

#include "Platform/Deadline.hpp"
#include "Platform/Quit/TopLevelWindows.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

struct DesktopApp;

// The windows a display shows, each with the process holding it (TopLevelWindows:
// never one the window names itself), and the app each names as the desktop's dock
// matches a window to its entry.
namespace AppWindows {

// The top-level windows of `display` whose owner can be told; none for no display, and
// nothing when it cannot be reached or has not answered by `deadline`.
std::optional<std::vector<TopLevelWindow>> read(const std::string& display, const Deadline& deadline,
                                                const std::filesystem::path& procRoot = "/proc");

} // namespace AppWindows

// Which app a window names, most telling first: the entry whose id is its GTK
// application id; the entry whose StartupWMClass is its WM_CLASS class, else instance;
// the entry whose id is that class or instance, without case and with blanks as "-"
// ("Thunderbird" for thunderbird.desktop).
class WindowClaims {
public:
    void claimClass(const std::string& windowClass, const DesktopApp& app);
    void claimEntry(const std::string& id, const DesktopApp& app);
    // The app the window names; nullptr for none.
    const DesktopApp* of(const TopLevelWindow& window) const;

private:
    template <typename Map>
    static const DesktopApp* find(const Map& map, std::string_view key);

    std::unordered_map<std::string, const DesktopApp*> classes_, entries_, foldedEntries_;
};

} // namespace corvane
