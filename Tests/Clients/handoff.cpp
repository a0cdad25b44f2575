// A window whose connection another process holds, for the quit tests:
// `handoff <program> [arguments]`. It shows a window that names its own pid in
// _NET_WM_PID, says "shown", and forks. The child keeps the connection, says "closed"
// when the window is asked to close and ends then. The parent lets the connection go
// and becomes <program>: the pid the X server keeps for the window, and the one the
// window names, are a process that holds none of its connection.
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void say(std::string_view line)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Waits for the first event of `type` on the connection; false when it ends first.
bool waitFor(xcb_connection_t* connection, uint8_t type, xcb_atom_t deleteWindow = XCB_ATOM_NONE)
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

} // namespace

int main(int argc, char** argv)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (argc < 2 || xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "WM_PROTOCOLS"), XCB_ATOM_ATOM,
                        32, 1, &deleteWindow);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    if (!waitFor(connection, XCB_MAP_NOTIFY))
        return 1;
    say("shown\n");
    if (::fork() == 0) {
        if (!waitFor(connection, XCB_CLIENT_MESSAGE, deleteWindow))
            return 1;
        say("closed\n");
        return 0;
    }
    ::close(xcb_get_file_descriptor(connection));
    ::execvp(argv[1], argv + 1);
    return 1;
}
