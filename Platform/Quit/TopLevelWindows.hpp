#pragma once

#include "Platform/Deadline.hpp"
#include "Platform/X11/X11WindowOwners.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class X11Connection;

// One top-level window of a display, as a Quit asks through it.
struct TopLevelWindow {
    uint32_t id = 0;
    std::optional<WindowOwner> owner;  // the process holding its connection, where that can be told
    std::string busName;      // a GTK app's unique name on the session bus, where the window names one
    std::string objectPath;   // the object that app exports its actions on
    // What the window says of its app, as a dock matches it to a desktop entry: WM_CLASS's
    // instance and class, and a GTK app's application id.
    std::string instance{}, windowClass{}, applicationId{};

    bool operator==(const TopLevelWindow&) const = default;
};

// The windows a person can close on one X display, over a connection kept while a
// Quit waits. A window's process is the one holding the connection it was made over
// (X11WindowOwners), or where that cannot be told, the one it names on this host.
// Nothing waits past the deadline it is given: a display that does not answer by then
// is given up on for good.
class TopLevelWindows {
public:
    // `display` as $DISPLAY writes it; empty for none. Connects by `deadline`.
    TopLevelWindows(const std::string& display, const Deadline& deadline, std::filesystem::path procRoot);
    ~TopLevelWindows();
    TopLevelWindows(const TopLevelWindows&) = delete;
    TopLevelWindows& operator=(const TopLevelWindows&) = delete;

    // With a window manager (EWMH), its client list; without one, the mapped windows
    // on the root. Only windows that can be asked to close: through a manager that
    // closes windows, or by their own WM_DELETE_WINDOW. Nothing when the display
    // cannot be reached or has not answered by `deadline`.
    std::optional<std::vector<TopLevelWindow>> list(const Deadline& deadline);
    // Asks a listed window to close as its close button does: through the manager
    // (_NET_CLOSE_WINDOW) where it closes windows, else by WM_DELETE_WINDOW.
    void close(uint32_t window);

private:
    struct Atoms {
        uint32_t deleteWindow = 0, busName = 0, objectPath = 0, applicationId = 0;
    };
    // Whether a live EWMH manager runs and closes windows for others, and its client list.
    bool managerCloses(std::vector<uint32_t>& clients, const Deadline& deadline);

    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11WindowOwners> owners_;
    Atoms atoms_;
    bool managerCloses_ = false;
};

} // namespace corvane
