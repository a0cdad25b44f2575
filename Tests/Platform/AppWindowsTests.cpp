// A window naming a desktop entry tells whose its process is, under a real X server.
#include "Platform/LinuxWorkspace.hpp"
#include "Platform/Quit/RunningApps.hpp"
#include "Tests/Support/FakeTree.hpp"
#include "Tests/Support/PrivateSession.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace corvane;

namespace {

// This test's processes start as the desktop starts apps, with no terminal: what was
// started at a prompt is never told by its window. ctest runs each test in a process of
// its own, so no other test loses the terminal.
void leaveTheTerminal()
{
    if (const int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC); terminal >= 0) {
        ::ioctl(terminal, TIOCNOTTY);
        ::close(terminal);
    }
}

} // namespace

// A Python GTK app runs the interpreter, which no entry claims, from no folder of its
// own: its window's application id names its entry, so its process is that app's, and
// a Quit of the app asks it through its own quit action.
TEST(AppWindowsInASession, AWindowNamingAnEntryMakesItsProcessTheApps)
{
    const test::PrivateSession session(true);
    if (!session.unavailable().empty())
        GTEST_SKIP() << session.unavailable();
    leaveTheTerminal();
    const std::string id = "org.corvane.WindowTest";
    test::FakeTree apps;
    apps.write("entries/" + id + ".desktop", "[Desktop Entry]\nType=Application\nName=Window Test\nExec=" + id + "\n");
    auto environment = session.environment();
    environment.push_back("NO_AT_BRIDGE=1");
    test::ProcessTree processes(environment);
    const pid_t pid = processes.start({"/usr/bin/python3", CORVANE_TEST_CLIENTS "/gtk-app.py", id, "1"});
    ASSERT_EQ(processes.line(), "ready") << "the app never said its window shows";
    ASSERT_TRUE(session.manages(1)) << "the window manager never listed the app's window";

    const auto listed = [&](const std::string& display) {
        QuitSession quit{display, session.busAddress()};
        quit.askWithin = quit.answerWithin = test::hangBound;
        auto running = LinuxWorkspace("/proc", {apps.path("entries")}, Shell::run, {}, quit).runningApplications();
        std::erase_if(running, [&](const auto& app) { return app->bundleURL() != id; });
        return running;
    };
    EXPECT_TRUE(listed("").empty());  // without its window, nothing tells it
    const auto running = listed(session.display());
    ASSERT_EQ(running.size(), 1u);
    const auto& members = dynamic_cast<const RunningApps::ProcApplication&>(*running[0]).members();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].pid, pid);
    running[0]->terminate();
    EXPECT_EQ(processes.line(), "quit");
    EXPECT_EQ(processes.endedBy(pid), "exit 0");
}
