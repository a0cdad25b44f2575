#pragma once

#include "Core/WindowCensus.hpp"

#include <chrono>
#include <vector>

namespace corvane::X11Windows {

// The window manager's client list (EWMH) of the X display named by $DISPLAY, each
// window described with the window-census keys: layer 0, on screen unless hidden
// (minimised) or on another virtual desktop, the owner's pid and the owner's name as
// the file name of that process's executable. The owner is the process holding the
// window's connection, or where that cannot be told, the one it names on this host
// (X11WindowOwners); a window whose owner cannot be told has no owner keys. Empty when no display can be reached or answers `within`, or no window
// manager keeps a list.
std::vector<WindowDescription> clientWindows(std::chrono::milliseconds within = std::chrono::seconds(2));

} // namespace corvane::X11Windows
