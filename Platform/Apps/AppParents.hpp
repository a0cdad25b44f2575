#pragma once

#include "Core/InstalledApps.hpp"

#include <vector>

namespace corvane {

struct DesktopApp;

// What a process of an app starts is the app's, as the session's unit for the app holds
// everything started in it: a launcher script's program, whatever runtime it runs (java,
// python, node), an app's own helpers. Not what a person starts at a prompt the app
// shows (a process given a terminal its parent does not have), not a terminal
// multiplexer, and nothing a terminal or a part of the session starts (DesktopApp::
// holdsChildren): those run what a person gives them.
namespace AppParents {

// What each process's own evidence says of it: an app, no app for certain (a mode the
// session starts), or nothing.
struct Own {
    bool decided = false;
    const DesktopApp* app = nullptr;
};

// Each process's app: its own where it has one, else its parent's as above, through
// any number of generations within the table.
std::vector<const DesktopApp*> apps(const std::vector<ProcessIdentity>& table, const std::vector<Own>& own);

} // namespace AppParents
} // namespace corvane
