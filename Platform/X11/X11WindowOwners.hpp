#pragma once

#include "Platform/Deadline.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace corvane {

class X11Connection;

// A process as a signal is aimed at it: its pid and when it started.
struct WindowOwner {
    int32_t pid = 0;
    uint64_t started = 0;  // clock ticks after boot
    // Only the window names it: no server tells the pid of the client that made it (a
    // display reached over TCP), so it is what the client says of itself.
    bool namedOnly = false;

    bool operator==(const WindowOwner&) const = default;
};

// Which process holds the connection each window of an X display was made over.
//
// The X server tells the pid of each of its clients (the X-Resource extension): the
// pid it read from the socket when the client connected. That pid outlives the
// process when the client forked and its parent exited, and another process may have
// taken it since. So the process now under the pid owns the client's windows only
// while it holds connections to this server, at least as many as the server has
// clients of that pid; its start time then names it as a signal would. Where that
// count can be had, it alone decides: what a window says of itself (_NET_WM_PID,
// which any client may write) never does.
//
// Where it cannot be had (a display reached over the network, whose server tells no
// pids; a process whose descriptors cannot be read, as an app that makes itself
// non-dumpable has them), a window is the process it names on this host as EWMH has
// it: _NET_WM_PID, with WM_CLIENT_MACHINE this host's name, and the same pid as the
// server's where it tells one; by that pid and the start time of the process now under it.
class X11WindowOwners {
public:
    // Asks the server, within `deadline`, whether it tells its clients' pids.
    X11WindowOwners(X11Connection& connection, const Deadline& deadline, std::filesystem::path procRoot);

    // The owner of each window, in their order; nothing for a window whose owner cannot be told.
    std::vector<std::optional<WindowOwner>> of(const std::vector<uint32_t>& windows, const Deadline& deadline);

private:
    // The pid the server tells of each client, by the base of the client's resource ids.
    std::map<uint32_t, int32_t> clientPids(const Deadline& deadline);

    X11Connection& connection_;
    std::filesystem::path procRoot_;
    bool tellsPids_ = false;
};

} // namespace corvane
