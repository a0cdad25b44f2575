#include "Platform/X11/X11Connection.hpp"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <xcb/xcbext.h>

namespace corvane {
namespace {

// xcb_connect waits for the server's setup without any bound, so it runs on a thread
// of its own. One still waiting at the deadline is left to it: it lets its connection go
// once it has one, or ends when the server drops it.
xcb_connection_t* connectBy(const char* display, const Deadline& deadline, int& screen)
{
    struct Attempt {
        std::mutex mutex;
        std::condition_variable finished;
        xcb_connection_t* connection = nullptr;
        int screen = 0;
        bool done = false, abandoned = false;
    };
    const auto attempt = std::make_shared<Attempt>();
    const std::optional<std::string> name = display ? std::optional<std::string>(display) : std::nullopt;
    try {
        std::thread([attempt, name] {
            int screen = 0;
            xcb_connection_t* connection = xcb_connect(name ? name->c_str() : nullptr, &screen);
            const std::lock_guard lock(attempt->mutex);
            if (attempt->abandoned) {
                xcb_disconnect(connection);
                return;
            }
            attempt->connection = connection;
            attempt->screen = screen;
            attempt->done = true;
            attempt->finished.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock lock(attempt->mutex);
    if (!attempt->finished.wait_until(lock, deadline.at(), [&] { return attempt->done; })) {
        attempt->abandoned = true;
        return nullptr;
    }
    screen = attempt->screen;
    return attempt->connection;
}

// Where the server of a display on this host takes clients: its socket in /tmp/.X11-unix
// and the abstract one of the same name.
std::vector<std::string> socketsOf(const char* display)
{
    char* host = nullptr;
    int number = 0;
    if (!xcb_parse_display(display, &host, &number, nullptr))
        return {};
    const bool local = *host == '\0' || std::string_view(host) == "unix";
    std::free(host);
    if (!local)
        return {};
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return {path, "@" + path};
}

} // namespace

X11Connection::X11Connection(const char* display, const Deadline& deadline)
    : connection_(connectBy(display, deadline, screen_)), sockets_(socketsOf(display))
{
    if (!connection_ || xcb_connection_has_error(connection_))
        return;
    const auto cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    answered(deadline);
    // Past the deadline the replies are none, and the atoms release themselves.
    atoms_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) == 1;
    // The screen number comes from the display name and need not exist on the server.
    ready_ = atoms_ && screen_ >= 0 && screen_ < ewmh_.nb_screens;
}

X11Connection::~X11Connection()
{
    // A failed initialisation has already released its own memory.
    if (atoms_)
        xcb_ewmh_connection_wipe(&ewmh_);
    if (connection_)
        xcb_disconnect(connection_);
}

bool X11Connection::answered(const Deadline& deadline)
{
    if (!connection_ || xcb_connection_has_error(connection_))
        return false;
    // Replies come in the order of the requests: once this one's has come, so have the rest.
    const unsigned int marker = xcb_get_input_focus(connection_).sequence;
    xcb_flush(connection_);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection_, marker, &reply, &error)) {
            std::free(reply);
            std::free(error);
            return !xcb_connection_has_error(connection_);
        }
        pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
        const int ready = deadline.passed() ? 0 : ::poll(&watch, 1, deadline.pollTimeout());
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            giveUp();
            return false;
        }
    }
}

void X11Connection::giveUp()
{
    // Reading the end of what the server sent marks the connection failed, after which
    // xcb neither waits on it nor sends anything more.
    ::shutdown(xcb_get_file_descriptor(connection_), SHUT_RD);
    while (!xcb_connection_has_error(connection_))
        std::free(xcb_poll_for_event(connection_));
}

} // namespace corvane
