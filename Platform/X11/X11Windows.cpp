/*
 * Lists the window manager's client windows on the X display and describes each one with the
 * window-census keys. clientWindows works under one deadline: it sends the client-list and
 * current-desktop requests together, then sends a state request and a desktop request for every
 * window before reading any answer. describe takes both replies for one window, turns them into
 * the on-screen flag, and adds owner keys only for an owner found by X11WindowOwners whose
 * executable path can be read. An unreachable display or an unreadable client list gives an empty
 * list.
 */
#include "Platform/X11/X11Windows.hpp"

#include "Core/Text.hpp"
#include "Platform/ProcFS.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Platform/X11/X11WindowOwners.hpp"

#include <optional>

namespace corvane::X11Windows {

namespace {

bool isHidden(xcb_ewmh_connection_t* ewmh, xcb_get_property_cookie_t cookie)
{
    xcb_ewmh_get_atoms_reply_t state;
    // A window with no _NET_WM_STATE, or whose reply fails, counts as not hidden.
    if (xcb_ewmh_get_wm_state_reply(ewmh, cookie, &state, nullptr) != 1)
        return false;
    bool hidden = false;
    for (uint32_t i = 0; i < state.atoms_len; ++i)
        hidden = hidden || state.atoms[i] == ewmh->_NET_WM_STATE_HIDDEN;
    xcb_ewmh_get_atoms_reply_wipe(&state);
    return hidden;
}

// The property requests for one client window.
struct Requests {
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t desktop;
};

// A window sits on another virtual desktop when it names one that is not the current
// one; "all desktops" and windows or managers that do not say are taken as on screen.
bool isOnOtherDesktop(xcb_ewmh_connection_t* ewmh, xcb_get_property_cookie_t cookie,
                      std::optional<uint32_t> currentDesktop)
{
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    uint32_t desktop = 0;
    if (xcb_ewmh_get_wm_desktop_reply(ewmh, cookie, &desktop, nullptr) != 1)
        return false;
    // With no known current desktop, no window is elsewhere. With current desktop 1, a window on 2
    // is elsewhere, and one on allDesktops is on screen.
    return currentDesktop && desktop != allDesktops && desktop != *currentDesktop;
}

WindowDescription describe(xcb_ewmh_connection_t* ewmh, const Requests& requests,
                           std::optional<uint32_t> currentDesktop, const std::optional<WindowOwner>& owner)
{
    // Every reply is taken, so none is left waiting on the connection.
    const bool hidden = isHidden(ewmh, requests.state);
    const bool elsewhere = isOnOtherDesktop(ewmh, requests.desktop, currentDesktop);
    WindowDescription window{
        {std::string(WindowCensus::layerKey), int64_t{0}},
        {std::string(WindowCensus::onscreenKey), !hidden && !elsewhere},
    };
    // An owner whose executable cannot be resolved under /proc is left out, so the window gets
    // only the layer and onscreen keys.
    const auto path = owner ? ProcFS::executablePath("/proc", owner->pid) : std::nullopt;
    if (!path)
        return window;
    window.emplace(std::string(WindowCensus::ownerPIDKey), int64_t{owner->pid});
    window.emplace(std::string(WindowCensus::ownerNameKey), Text::lastPathComponent(*path));
    return window;
}

} // namespace

std::vector<WindowDescription> clientWindows(std::chrono::milliseconds within)
{
    const Deadline deadline = Deadline::in(within);
    X11Connection connection(nullptr, deadline);
    if (!connection.ready())
        return {};
    X11WindowOwners owners(connection, deadline, "/proc");
    xcb_ewmh_connection_t* ewmh = connection.ewmh();
    const int screen = connection.screen();
    const auto clientsCookie = xcb_ewmh_get_client_list(ewmh, screen);
    const auto desktopCookie = xcb_ewmh_get_current_desktop(ewmh, screen);
    connection.answered(deadline);
    std::optional<uint32_t> currentDesktop;
    if (uint32_t desktop = 0; xcb_ewmh_get_current_desktop_reply(ewmh, desktopCookie, &desktop, nullptr) == 1)
        currentDesktop = desktop;
    xcb_ewmh_get_windows_reply_t clients;
    // Without a client list there is nothing to describe, even when the current desktop was read.
    if (xcb_ewmh_get_client_list_reply(ewmh, clientsCookie, &clients, nullptr) != 1)
        return {};
    // The ids are copied because the wipe on the next line frees the reply's array.
    const std::vector<uint32_t> ids(clients.windows, clients.windows + clients.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&clients);

    // Ask for every window's properties before reading any answer, so the round
    // trips overlap.
    std::vector<Requests> requests;
    requests.reserve(ids.size());
    for (const xcb_window_t id : ids)
        requests.push_back({xcb_ewmh_get_wm_state(ewmh, id), xcb_ewmh_get_wm_desktop(ewmh, id)});
    connection.answered(deadline);
    // owned holds one entry per id, in the same order, so owned[i] belongs to requests[i].
    const auto owned = owners.of(ids, deadline);
    std::vector<WindowDescription> windows;
    windows.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        windows.push_back(describe(ewmh, requests[i], currentDesktop, owned[i]));
    return windows;
}

} // namespace corvane::X11Windows
