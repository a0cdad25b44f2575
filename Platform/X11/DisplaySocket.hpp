#pragma once

#include "Platform/Deadline.hpp"

#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

struct xauth;

namespace corvane {

// An X display as a display name ($DISPLAY's form) names it, and the socket to it
// connected as xcb would connect it, but never waiting past a deadline: xcb's own
// connect waits as long as a server that takes no connections leaves it.
struct DisplayName {
    std::string host;  // empty, or "unix", for this host's server
    int number = 0;
    int screen = 0;

    // nullptr reads $DISPLAY; nothing when the name does not parse.
    static std::optional<DisplayName> parse(const char* display);

    // A server on this host, reached through its unix sockets.
    bool local() const { return host.empty() || host == "unix"; }
    // The names of the sockets a local server takes clients on ("@" for the abstract
    // one); none for a display reached over the network.
    std::vector<std::string> localSockets() const;
    // A socket connected to the server by `deadline` (non-blocking, close-on-exec), as xcb
    // tries them: a local server's abstract socket, then its path, then TCP on this host
    // for a name with no host; else TCP to the host's port 6000 + number. -1 when none.
    int connect(const Deadline& deadline) const;
};

// The authorization xcb would send over a connected socket: the MIT-MAGIC-COOKIE-1 entry of
// $XAUTHORITY (else ~/.Xauthority) for the display, by the address the socket reached.
class DisplayAuthorization {
public:
    DisplayAuthorization(int socket, int number);
    ~DisplayAuthorization();
    DisplayAuthorization(const DisplayAuthorization&) = delete;
    DisplayAuthorization& operator=(const DisplayAuthorization&) = delete;

    // Nothing when no entry is found: the server is then asked with none, as xcb does.
    xcb_auth_info_t* get();

private:
    xauth* entry_ = nullptr;
    xcb_auth_info_t info_{};
};

} // namespace corvane
