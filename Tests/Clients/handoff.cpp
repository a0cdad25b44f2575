// A window whose connection another process holds, for the quit tests:
// `handoff [--keep-one] <program> [arguments]`. It shows a window that names its own pid
// and host as EWMH asks (_NET_WM_PID, WM_CLIENT_MACHINE), says "shown", and forks. The
// child keeps the connection, says "closed" when the window is asked to close and ends
// then. The parent lets the connection go and becomes <program>: the pid the X server
// keeps for the window, and the one the window names, are a process that holds none of
// its connection. With --keep-one the parent first makes a second connection and keeps
// that one: it then holds one of the two the server has of its pid.
#include "Tests/Clients/ClientWindow.hpp"

#include <fcntl.h>
#include <string_view>

using namespace corvane::test;

namespace {

void say(std::string_view line)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
}

} // namespace

int main(int argc, char** argv)
{
    const bool keepOne = argc > 1 && std::string_view(argv[1]) == "--keep-one";
    char** program = argv + (keepOne ? 2 : 1);
    xcb_connection_t* kept = keepOne ? xcb_connect(nullptr, nullptr) : nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (*program == nullptr || xcb_connection_has_error(connection) || (kept && xcb_connection_has_error(kept)))
        return 1;
    const xcb_atom_t deleteWindow = showWindow(connection, static_cast<uint32_t>(::getpid()));
    if (deleteWindow == XCB_ATOM_NONE)
        return 1;
    say("shown\n");
    if (::fork() == 0) {
        if (kept)
            ::close(xcb_get_file_descriptor(kept));
        if (!waitFor(connection, XCB_CLIENT_MESSAGE, deleteWindow))
            return 1;
        say("closed\n");
        return 0;
    }
    ::close(xcb_get_file_descriptor(connection));
    // xcb keeps its connections from programs it starts; the kept one goes on into <program>.
    if (kept)
        ::fcntl(xcb_get_file_descriptor(kept), F_SETFD, 0);
    ::execvp(program[0], program);
    return 1;
}
