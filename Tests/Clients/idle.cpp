// One program of an app in the quit tests, run under the names of the programs it
// stands for: says "<name> ready" once it runs, "<name> term" when SIGTERM asks it to
// quit, and ends then; until then it waits. Run as "logger" it passes on what it reads
// and ends once what it reads from has ended. Its options:
//   --non-dumpable       it makes itself non-dumpable first, as password managers do: to
//                        anyone but root its /proc/PID/fd and exe are then unreadable;
//   --main-thread-exits  its main thread ends (pthread_exit) and another goes on, once it
//                        has used some CPU time: /proc then shows its first thread ended;
//   --window             it shows a window of $DISPLAY that names it as EWMH asks, says
//                        "<name> closed" when the window is asked to close, and ends then;
//   --claim PID          the window names PID instead, as any client may write.
#include "Tests/Clients/ClientWindow.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

std::string name;
bool window = false;
uint32_t claimed = static_cast<uint32_t>(::getpid());

void write(std::string_view text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

void say(const char* what)
{
    write(name + " " + what + "\n");
}

void quit(int)
{
    say("term");
    ::_exit(0);
}

double cpuSeconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The state /proc shows for the first thread.
char firstThreadState()
{
    std::ifstream stat("/proc/" + std::to_string(::getpid()) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

int run()
{
    if (window) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return 1;
        const xcb_atom_t deleteWindow = corvane::test::showWindow(connection, claimed);
        say("ready");
        if (deleteWindow == XCB_ATOM_NONE || !corvane::test::waitFor(connection, XCB_CLIENT_MESSAGE, deleteWindow))
            return 1;
        say("closed");
        return 0;
    }
    say("ready");
    if (name == "logger") {
        char chunk[512];
        for (ssize_t n; (n = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
            write(std::string_view(chunk, static_cast<std::size_t>(n)));
        return 0;
    }
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    const char* slash = std::strrchr(argv[0], '/');
    name = slash ? slash + 1 : argv[0];
    std::signal(SIGTERM, quit);
    bool mainThreadExits = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--non-dumpable")
            ::prctl(PR_SET_DUMPABLE, 0);
        mainThreadExits = mainThreadExits || option == "--main-thread-exits";
        window = window || option == "--window";
        if (option == "--claim" && i + 1 < argc)
            claimed = static_cast<uint32_t>(std::stoul(argv[++i]));
    }
    if (!mainThreadExits)
        return run();
    std::thread([] {
        while (cpuSeconds() < 0.05 || firstThreadState() != 'Z') {
        }
        ::_exit(run());
    }).detach();
    ::pthread_exit(nullptr);
}
