/*
 * Lists a display's top-level windows whose owning process is known and matches windows to apps.
 * WindowClaims fills three maps while the index is built: WM_CLASS values, exact entry ids, and
 * entry ids folded as the dock folds them; of() tries them strongest first.
 */
#include "Platform/Apps/AppWindows.hpp"

#include <algorithm>

namespace corvane {
namespace {

// As the dock looks an entry up by a window's class: lower case, blanks as "-".
std::string folded(std::string_view name)
{
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        // Only ASCII A to Z is lowered; "Google Chrome" folds to "google-chrome".
        return c == ' ' ? '-' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

} // namespace

std::optional<std::vector<TopLevelWindow>> AppWindows::read(const std::string& display, const Deadline& deadline,
                                                            const std::filesystem::path& procRoot)
{
    if (display.empty())
        return std::vector<TopLevelWindow>{};
    auto windows = TopLevelWindows(display, deadline, procRoot).list(deadline);
    if (windows)
        std::erase_if(*windows, [](const TopLevelWindow& window) { return !window.owner; });
    return windows;
}

void WindowClaims::claimClass(const std::string& windowClass, const DesktopApp& app)
{
    if (!windowClass.empty())
        classes_.emplace(windowClass, &app);
}

void WindowClaims::claimEntry(const std::string& id, const DesktopApp& app)
{
    entries_.emplace(id, &app);
    // Two ids that fold to the same key keep the first app claiming it.
    foldedEntries_.emplace(folded(id), &app);
}

template <typename Map>
const DesktopApp* WindowClaims::find(const Map& map, std::string_view key)
{
    if (key.empty())
        return nullptr;
    // The key is copied because these maps take only a std::string.
    const auto found = map.find(std::string(key));
    return found == map.end() ? nullptr : found->second;
}

const DesktopApp* WindowClaims::of(const TopLevelWindow& window) const
{
    // All five lookups, folding included, run before the loop; the first non-null app in this
    // order wins.
    for (const DesktopApp* app : {find(entries_, window.applicationId), find(classes_, window.windowClass),
                                  find(classes_, window.instance), find(foldedEntries_, folded(window.windowClass)),
                                  find(foldedEntries_, folded(window.instance))}) {
        if (app)
            return app;
    }
    return nullptr;
}

} // namespace corvane
