#include "Tests/Support/PrivateSession.hpp"

#include "Platform/X11/X11Connection.hpp"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace corvane::test {
namespace {

// The windows a property names.
std::vector<xcb_window_t> windows(xcb_connection_t* connection, xcb_window_t of, xcb_atom_t property)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, of, property, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (!reply)
        return {};
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_NONE};
}

// Whether `done` comes to hold of the display's root window within the hang bound,
// asked again each time a property of the root changes.
bool rootBecomes(const std::string& display, const std::function<bool(xcb_connection_t*, xcb_window_t)>& done)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owner(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    const auto deadline = std::chrono::steady_clock::now() + hangBound;
    while (!done(connection, root)) {
        pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) <= 0)
            return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }
    return true;
}

// A socket listening on `address`, taking in as many connections as the kernel lets
// wait; -1 when none could be made.
int listening(int family, const void* address, socklen_t length)
{
    const int socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::bind(socket, static_cast<const sockaddr*>(address), length) == 0
        && ::listen(socket, SOMAXCONN) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

// On the unix socket of that name ("\0" first for an abstract one).
int listening(const std::string& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.data(), name.size());
    return listening(AF_UNIX, &address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size()));
}

// On 127.0.0.1 at `port`.
int listening(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return listening(AF_INET, &address, sizeof address);
}

} // namespace

PrivateSession::PrivateSession(bool windowManager, Reach reach)
{
    unavailable_ = startServer(reach);
    if (unavailable_.empty())
        unavailable_ = startBus();
    if (unavailable_.empty() && windowManager)
        unavailable_ = startManager();
}

std::vector<std::string> PrivateSession::environment() const
{
    return {"DISPLAY=" + display_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
}

std::string PrivateSession::startServer(Reach reach)
{
    try {
        server_ = std::make_unique<ProcessTree>();
        // The server picks a free display and writes its number once it takes clients.
        server_->start({"Xvfb", "-displayfd", "1", reach == Reach::tcp ? "-listen" : "-nolisten", "tcp", "-screen",
                        "0", "800x600x24"});
    } catch (const std::runtime_error&) {
        return "no X server: Xvfb cannot be started (./scripts/install-deps.sh installs it)";
    }
    const auto number = server_->line();
    if (number.empty())
        return "the X server (Xvfb) did not start";
    display_ = (reach == Reach::tcp ? "127.0.0.1:" : ":") + number;
    return {};
}

std::string PrivateSession::startBus()
{
    try {
        bus_ = std::make_unique<ProcessTree>();
        bus_->start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"});
    } catch (const std::runtime_error&) {
        return "no session bus: dbus-daemon cannot be started";
    }
    busAddress_ = bus_->line();
    return busAddress_.empty() ? "the session bus (dbus-daemon) did not start" : "";
}

std::string PrivateSession::startManager()
{
    try {
        manager_ = std::make_unique<ProcessTree>(std::vector<std::string>{"DISPLAY=" + display_});
        // Openbox drops what clients ask while it starts, and runs the startup command
        // once it has started: only then does a window shown reach it.
        manager_->start({"openbox", "--sm-disable", "--startup", "echo managing"});
    } catch (const std::runtime_error&) {
        return "no window manager: openbox cannot be started";
    }
    // It says more on the way (what it misses of its configuration).
    for (auto line = manager_->line(); !line.empty(); line = manager_->line()) {
        if (line == "managing")
            return "";
    }
    return "the window manager (openbox) never said it manages windows";
}

bool PrivateSession::manages(std::size_t count) const
{
    return !manager_ || rootBecomes(display_, [count](xcb_connection_t* connection, xcb_window_t root) {
        return windows(connection, root, atom(connection, "_NET_CLIENT_LIST")).size() >= count;
    });
}

SilentSession::SilentSession()
{
    // The display: an abstract socket of a number no server has, where clients look first.
    for (int number = 4000; number < 5000 && displaySocket_ < 0; ++number) {
        displaySocket_ = listening(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number));
        if (displaySocket_ >= 0)
            display_ = ":" + std::to_string(number);
    }
    for (int number = 4000; number < 5000 && tcpSocket_ < 0; ++number) {
        tcpSocket_ = listening(static_cast<uint16_t>(6000 + number));
        if (tcpSocket_ >= 0)
            tcpDisplay_ = "127.0.0.1:" + std::to_string(number);
    }
    const std::string bus = folder_.path("bus");
    busSocket_ = listening(bus);
    if (busSocket_ >= 0)
        busAddress_ = "unix:path=" + bus;
}

SilentSession::~SilentSession()
{
    for (const int socket : {displaySocket_, tcpSocket_, busSocket_}) {
        if (socket >= 0)
            ::close(socket);
    }
}

} // namespace corvane::test
