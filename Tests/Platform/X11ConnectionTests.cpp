// Connecting to an X display as xcb would, without ever waiting past a deadline.
#include "Platform/Quit/QuitRequest.hpp"
#include "Platform/X11/X11Connection.hpp"
#include "Tests/Support/FakeTree.hpp"
#include "Tests/Support/PrivateSession.hpp"
#include "Tests/Support/ProcessTree.hpp"

#include <gtest/gtest.h>

#include <X11/Xauth.h>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iterator>

using namespace corvane;

namespace {

std::ptrdiff_t entries(const char* folder)
{
    const std::filesystem::directory_iterator listing(folder);
    return std::distance(begin(listing), end(listing));
}

// An authority file whose one cookie is for every display of every host.
void writeCookie(const std::string& file, std::string cookie)
{
    char name[] = "MIT-MAGIC-COOKIE-1", none[] = "";
    Xauth entry{FamilyWild, 0, none, 0, none, sizeof name - 1, name, static_cast<unsigned short>(cookie.size()),
                cookie.data()};
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(XauWriteAuth(out, &entry), 1);
    std::fclose(out);
}

} // namespace

// However many Quits ask a display that takes connections and never answers, over its
// unix socket or TCP, each gives up at its deadline and leaves neither a thread nor a
// socket behind.
TEST(X11Connection, QuitsOfADisplayThatNeverAnswersLeaveNothingBehind)
{
    const test::SilentSession silent;
    ASSERT_FALSE(silent.display().empty() || silent.tcpDisplay().empty());
    // A member no signal reaches: no process has its pid.
    const std::vector<RunningApps::AppMember> members{{INT32_MAX, 1, 1, "/usr/bin/viewer"}};
    const auto threads = entries("/proc/self/task"), descriptors = entries("/proc/self/fd");
    for (const auto& display : {silent.display(), silent.tcpDisplay()}) {
        for (int quit = 0; quit < 100; ++quit) {
            const QuitSession session{display, "", std::make_shared<LinuxContinuousClock>(),
                                      std::chrono::milliseconds(5), std::chrono::milliseconds(5)};
            RunningApps::QuitRequest("/proc", members, {{0}, {}}, "", session);
        }
    }
    EXPECT_LE(entries("/proc/self/task"), threads + 1);
    EXPECT_LE(entries("/proc/self/fd"), descriptors + 1);
}

// A display that asks for a cookie is reached with the one XAUTHORITY holds for it, over
// its unix socket and over TCP, and refuses a connection without one.
TEST(X11ConnectionInASession, TheCookieXAuthorityHoldsIsSent)
{
    const test::FakeTree folder;
    const auto cookie = folder.path("cookie"), other = folder.path("other");
    writeCookie(cookie, "0123456789abcdef");
    writeCookie(other, "fedcba9876543210");
    test::ProcessTree server;
    try {
        server.start({"Xvfb", "-displayfd", "1", "-listen", "tcp", "-auth", cookie, "-screen", "0", "320x200x24"});
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no X server: Xvfb cannot be started (./scripts/install-deps.sh installs it)";
    }
    const auto number = server.line();
    ASSERT_FALSE(number.empty()) << "the X server (Xvfb) did not start";
    const char* own = std::getenv("XAUTHORITY");
    const std::string saved = own ? own : "";
    for (const auto& display : {":" + number, "127.0.0.1:" + number}) {
        for (const auto& [file, reached] : {std::pair{cookie, true}, std::pair{other, false}}) {
            ::setenv("XAUTHORITY", file.c_str(), 1);
            EXPECT_EQ(X11Connection(display.c_str(), Deadline::in(test::hangBound)).ready(), reached)
                << display << (reached ? " with its cookie" : " with another cookie");
        }
    }
    own ? ::setenv("XAUTHORITY", saved.c_str(), 1) : ::unsetenv("XAUTHORITY");
}
