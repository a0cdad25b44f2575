#pragma once

#include "Tests/Support/FakeTree.hpp"
#include "Tests/Support/ProcessTree.hpp"

#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// How clients reach a session's X server: its unix sockets (":N"), or TCP on this host
// ("127.0.0.1:N"), as over `ssh -X`.
enum class Reach { unixSocket, tcp };

// A desktop session of a test's own: an X server (Xvfb) on a display no one else
// uses, a window manager (openbox) where asked, and a session bus (dbus-daemon).
class PrivateSession {
public:
    explicit PrivateSession(bool windowManager, Reach reach = Reach::unixSocket);

    // Why the session could not start; empty when it runs.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& display() const { return display_; }
    const std::string& busAddress() const { return busAddress_; }
    // Whether the window manager comes to list `count` windows within the hang bound: a
    // client sees its window shown a moment before. True at once without a manager.
    bool manages(std::size_t count) const;
    // DISPLAY and DBUS_SESSION_BUS_ADDRESS, for what a test starts in it.
    std::vector<std::string> environment() const;

private:
    std::string startServer(Reach reach);
    std::string startBus();
    std::string startManager();

    std::unique_ptr<ProcessTree> server_, bus_, manager_;
    std::string display_, busAddress_, unavailable_;
};

// A display and a session bus that take every connection and never answer, as a
// stopped server does: the kernel takes each connection in, and nothing reads or
// writes on it. Closing them ends whatever still waits on them.
class SilentSession {
public:
    SilentSession();
    ~SilentSession();
    SilentSession(const SilentSession&) = delete;
    SilentSession& operator=(const SilentSession&) = delete;

    // Empty where no socket could be made.
    const std::string& display() const { return display_; }
    // The same over TCP on this host ("127.0.0.1:N").
    const std::string& tcpDisplay() const { return tcpDisplay_; }
    const std::string& busAddress() const { return busAddress_; }

private:
    FakeTree folder_;
    int displaySocket_ = -1, tcpSocket_ = -1, busSocket_ = -1;
    std::string display_, tcpDisplay_, busAddress_;
};

} // namespace corvane::test
