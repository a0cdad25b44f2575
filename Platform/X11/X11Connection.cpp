#include "Platform/X11/X11Connection.hpp"

#include "Platform/X11/DisplaySocket.hpp"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <xcb/xcbext.h>

namespace corvane {
namespace {

// xcb reads the server's setup with no bound. A thread watches the handshake and shuts the
// socket at the deadline, which ends the read; it is joined as the handshake ends, so a
// server that never answers leaves neither a thread nor a socket behind. Takes `socket`.
xcb_connection_t* handshake(int socket, xcb_auth_info_t* authorization, const Deadline& deadline)
{
    // A descriptor of the watcher's own: xcb closes `socket` when the handshake fails, and
    // its number may be another file's by the time the watcher would shut it.
    const int watched = deadline.passed() ? -1 : ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
    try {
        if (watched >= 0) {
            watcher = std::thread([&] {
                std::unique_lock lock(mutex);
                if (!finished.wait_until(lock, deadline.at(), [&] { return done; }))
                    ::shutdown(watched, SHUT_RDWR);
            });
        }
    } catch (const std::system_error&) {
    }
    if (!watcher.joinable()) {
        ::close(socket);
        if (watched >= 0)
            ::close(watched);
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect_to_fd(socket, authorization);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watcher.join();
    ::close(watched);
    return connection;
}

} // namespace

X11Connection::X11Connection(const char* display, const Deadline& deadline)
{
    const auto name = DisplayName::parse(display);
    if (!name)
        return;
    screen_ = name->screen;
    sockets_ = name->localSockets();
    const int socket = name->connect(deadline);
    if (socket < 0)
        return;
    DisplayAuthorization authorization(socket, name->number);
    connection_ = handshake(socket, authorization.get(), deadline);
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
