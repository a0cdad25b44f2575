/*
 * Counts, per owning process, the windows on the normal layer that are not marked off screen, and
 * counts the active displays and how many of them run below their widest mode. count reads each
 * window description through find and int32Value, which accept a value only of the expected type.
 * live counts the X11 client windows. displays asks RandR first and falls back to the kernel's
 * connectors; both paths go through tally.
 */
#include "Core/WindowCensus.hpp"

#include "Platform/DrmDisplays.hpp"
#include "Platform/X11/RandRDisplays.hpp"
#include "Platform/X11/X11Windows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace corvane::WindowCensus {

namespace {

const WindowValue* find(const WindowDescription& window, std::string_view key)
{
    // The pointer is null when the key is absent; otherwise it points into `window` and lives only
    // as long as that description.
    const auto found = window.find(std::string(key));
    return found == window.end() ? nullptr : &found->second;
}

// A number that is a whole value within 32 bits; Booleans and text are not numbers.
std::optional<int32_t> int32Value(const WindowValue* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (const auto* whole = std::get_if<int64_t>(value)) {
        if (*whole >= std::numeric_limits<int32_t>::min() && *whole <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(*whole);
        return std::nullopt;
    }
    // A double counts only when it is finite, whole and in range: 42.0 gives 42, while 42.5 or 3e9
    // gives nothing.
    if (const auto* real = std::get_if<double>(value)) {
        if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= std::numeric_limits<int32_t>::min()
            && *real <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(*real);
    }
    return std::nullopt;
}

} // namespace

std::vector<WindowCount> count(const std::vector<WindowDescription>& windowInfo)
{
    std::vector<WindowCount> counts;
    std::unordered_map<int32_t, std::size_t> indexOfPID;
    for (const auto& window : windowInfo) {
        // A missing or non-numeric layer reads as nothing, and nothing differs from 0, so only
        // windows whose layer is exactly 0 are counted.
        if (int32Value(find(window, layerKey)) != 0)
            continue;
        // Only an explicit false drops the window; a missing onscreen key or a non-Boolean value
        // keeps it.
        if (const auto* onscreen = find(window, onscreenKey)) {
            if (const auto* flag = std::get_if<bool>(onscreen); flag && !*flag)
                continue;
        }
        const auto pid = int32Value(find(window, ownerPIDKey));
        if (!pid)
            continue;
        const auto* nameValue = find(window, ownerNameKey);
        const auto* name = nameValue ? std::get_if<std::string>(nameValue) : nullptr;
        if (name == nullptr)
            continue;
        // The first window seen for a PID adds its entry and fixes its owner name; later windows
        // of that PID only raise the count.
        const auto [slot, added] = indexOfPID.emplace(*pid, counts.size());
        if (added)
            counts.push_back(WindowCount{*name, *pid, 0});
        ++counts[slot->second].count;
    }
    // Most windows first, ties broken by name; the stable sort keeps first-seen order where both
    // are equal.
    std::stable_sort(counts.begin(), counts.end(), [](const WindowCount& a, const WindowCount& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.ownerName < b.ownerName;
    });
    return counts;
}

std::vector<WindowCount> live()
{
    return count(X11Windows::clientWindows());
}

bool isScaled(int64_t currentWidth, const std::vector<int64_t>& widths)
{
    // Widths {1920, 2560} with a current width of 1920 is scaled; a current width of 2560 is not;
    // an empty list is never scaled.
    return !widths.empty() && currentWidth != *std::max_element(widths.begin(), widths.end());
}

DisplayInfo tally(const std::vector<DisplayModes>& active)
{
    DisplayInfo info{static_cast<int>(active.size()), 0};
    for (const auto& display : active) {
        // A display with no known current width counts toward the total but never as scaled.
        if (display.currentWidth && isScaled(*display.currentWidth, display.widths))
            ++info.scaledCount;
    }
    return info;
}

DisplayInfo displays()
{
    // An X server knows every monitor and the mode each runs; the kernel's connectors
    // miss virtual and remote screens and know only the preferred mode.
    if (const auto answer = RandRDisplays::query())
        return tally(RandRDisplays::displays(*answer));
    return tally(DrmDisplays::active());
}

} // namespace corvane::WindowCensus
