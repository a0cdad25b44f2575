// A top-level window of a test client, over xcb: it takes WM_DELETE_WINDOW and names its
// process as EWMH asks (_NET_WM_PID, and WM_CLIENT_MACHINE for the host).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <xcb/xcb.h>

namespace corvane::test {

inline xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Waits for the first event of `type` on the connection; false when it ends first.
inline bool waitFor(xcb_connection_t* connection, uint8_t type, xcb_atom_t deleteWindow = XCB_ATOM_NONE)
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool found = (event->response_type & 0x7f) == type
                           && (type != XCB_CLIENT_MESSAGE
                               || reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow);
        std::free(event);
        if (found)
            return true;
    }
    return false;
}

// Shows a window naming `pid` and this host, and waits until it is mapped; returns the
// WM_DELETE_WINDOW atom that asks it to close, none when the connection ended first.
inline xcb_atom_t showWindow(xcb_connection_t* connection, uint32_t pid)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM,
                        32, 1, &deleteWindow);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::string_view(host).size()), host);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return waitFor(connection, XCB_MAP_NOTIFY) ? deleteWindow : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace corvane::test
