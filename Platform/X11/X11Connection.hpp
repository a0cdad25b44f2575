#pragma once

#include "Platform/Deadline.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace corvane {

// An xcb reply, freed with its holder.
struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection to an X display with its EWMH atoms, released together. Nothing on it
// waits past a deadline: connecting and the handshake give up then, leaving nothing
// behind (DisplayName connects the socket as xcb would), and a caller sends its requests,
// waits for them with `answered`, and only then reads the replies. A server that never
// answers (stopped, or grabbed by another client) is given up on at the deadline.
class X11Connection {
public:
    // `display` as $DISPLAY writes it; nullptr for $DISPLAY itself.
    X11Connection(const char* display, const Deadline& deadline);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Connected, with its atoms, to a server that has the screen the display names.
    bool ready() const { return ready_; }
    xcb_connection_t* get() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    int screen() const { return screen_; }
    xcb_window_t root() const { return ewmh_.screens[screen_]->root; }
    // The names of the sockets the server takes this host's clients on ("@" for the
    // abstract one); none for a display reached over the network.
    const std::vector<std::string>& localSockets() const { return sockets_; }

    // Waits until the server has answered every request sent so far, or until
    // `deadline`: true when it has, and reading those replies then waits for nothing.
    // Past the deadline the connection is given up for good: every reply is none from
    // then on, at once, and nothing more is sent.
    bool answered(const Deadline& deadline);

private:
    void giveUp();

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    int screen_ = 0;
    bool atoms_ = false;
    bool ready_ = false;
    std::vector<std::string> sockets_;
};

} // namespace corvane
