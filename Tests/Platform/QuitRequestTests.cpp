// A Quit of real apps: Tk and GTK clients under a real X server and session bus, and
// real process trees, asked as the desktop's own Quit asks.
#include "Core/WindowCensus.hpp"
#include "Platform/ProcFS.hpp"
#include "Platform/Quit/RunningApps.hpp"
#include "Platform/X11/X11Windows.hpp"
#include "Tests/Support/FakeTree.hpp"
#include "Tests/Support/PrivateSession.hpp"
#include "Tests/Support/ProcessTree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace corvane;
using RunningApps::ProcApplication;

namespace {

// The time a quit's follow-up sees, moved by the test.
struct TestClock : ContinuousClock {
    Duration time{};
    Duration now() override { return time; }
    void sleep(Duration duration) override { time += duration; }
};

// The app whose processes are the tree's (or those of them in `only`), as a listing reads them.
std::unique_ptr<ProcApplication> appOf(const test::ProcessTree& tree, const std::string& program, QuitSession session,
                                       const std::string& appId = {}, const std::vector<pid_t>& only = {})
{
    auto app = std::make_unique<ProcApplication>("/proc", "/apps/test", ActivationPolicy::regular, program, appId,
                                                 std::move(session));
    for (const pid_t pid : tree.processes()) {
        const auto member = RunningApps::AppMember::read("/proc", pid);
        if (member && (only.empty() || std::count(only.begin(), only.end(), pid)))
            app->add(*member);
    }
    return app;
}

// A quit of a test's own session, given as long as a loaded machine may take.
QuitSession quitIn(const test::PrivateSession& session, std::shared_ptr<TestClock> clock)
{
    return {session.display(), session.busAddress(), std::move(clock), test::hangBound, test::hangBound};
}

// The programs of the process trees: copies of one that says when it runs and when
// SIGTERM reaches it, under the names of the programs it stands for.
class Programs {
public:
    Programs()
    {
        for (const auto name : {"viewer", "tray", "adb", "ide", "updater", "crash", "logger"})
            std::filesystem::copy_file(CORVANE_TEST_IDLE, folder_.path(name));
    }
    std::vector<std::string> environment() const { return {"PATH=" + folder_.path() + ":/usr/bin:/bin"}; }
    std::string path(const std::string& name) const
    {
        if (name == "sh")
            return std::filesystem::canonical("/bin/sh");
        return name.starts_with('/') ? name : folder_.path(name);
    }

private:
    test::FakeTree folder_;
};

struct Tree {
    const char* name;
    // Shell scripts started in turn, each once its programs say they run: how many do.
    std::vector<std::pair<std::string, int>> scripts;
    std::string program;             // the app's, as its entry names it
    std::vector<std::string> asked;  // the programs that hear SIGTERM
    // What outlives what started it and hears SIGTERM at the follow-up.
    std::vector<std::string> followedUp{};
};

// Quits the tree's app as the fix runner does with no display and no bus, polling it
// on a clock that the test moves once the asked programs have ended.
void quitReachesTheApp(const Tree& tree)
{
    SCOPED_TRACE(tree.name);
    const Programs programs;
    test::ProcessTree processes(programs.environment());
    for (const auto& [script, running] : tree.scripts) {
        const pid_t shell = processes.start({"sh", "-c", script});
        for (int i = 0; i < running; ++i)
            ASSERT_TRUE(processes.line().ends_with(" ready")) << "a program of `" << script << "` never said it runs";
        // What a subshell left behind in the background is a reaper's once the shell has gone.
        if (script.ends_with("&)")) {
            ASSERT_EQ(processes.endedBy(shell), "exit 0");
        }
    }
    const auto clock = std::make_shared<TestClock>();
    const auto app = appOf(processes, programs.path(tree.program), {"", "", clock});

    app->terminate();
    std::vector<std::string> said;
    for (std::size_t i = 0; i < tree.asked.size(); ++i)
        said.push_back(processes.line());
    // A logger ends once what it reads from has, before the follow-up's time comes.
    for (const auto& member : app->members()) {
        const auto name = std::filesystem::path(member.executable).filename();
        if (std::count(tree.asked.begin(), tree.asked.end(), name) || name == "logger") {
            EXPECT_TRUE(test::ends(member.pid)) << name;
        }
    }
    // What waited for them goes on waiting, or ends, on its own or at the follow-up.
    app->isTerminated();
    clock->time += RunningApps::QuitRequest::lingering;
    app->isTerminated();
    for (const auto& member : app->members()) {
        const auto name = std::filesystem::path(member.executable).filename().string();
        if (name != "crash" && name != "adb") {
            EXPECT_TRUE(test::ends(member.pid)) << name;
        }
    }
    EXPECT_TRUE(app->isTerminated());

    for (auto& line : processes.rest())
        said.push_back(std::move(line));
    std::multiset<std::string> heard;
    for (const auto& line : said) {
        if (line.ends_with(" term"))
            heard.insert(line.substr(0, line.size() - 5));
    }
    auto expected = std::multiset<std::string>(tree.asked.begin(), tree.asked.end());
    expected.insert(tree.followedUp.begin(), tree.followedUp.end());
    EXPECT_EQ(heard, expected);
}

} // namespace

// Where only a signal can ask, it reaches the app itself, and what only waited for the
// app, or outlived the copy that started it, ends too, so a clean quit reads as done.
TEST(QuitTrees, TheAppIsAskedAndACleanQuitReadsAsDone)
{
    const Tree trees[] = {
        {"a launcher that starts viewer and waits for tray", {{"viewer & tray; true", 2}}, "sh", {"viewer", "tray"}},
        {"a daemon from an earlier run beside a script's app", {{"(adb &)", 1}, {"ide; true", 1}}, "sh", {"ide"}},
        {"a daemon from an earlier run beside a script that execs its app", {{"(adb &)", 1}, {"exec ide", 1}}, "sh",
         {"ide"}},
        {"a launcher that pipes the app into a logger", {{"viewer | logger; true", 2}}, "sh", {"viewer"}},
        {"viewer and its updater, started apart", {{"exec viewer", 1}, {"exec updater", 1}}, "viewer",
         {"viewer", "updater"}},
        {"viewer, its updater and the viewer that starts",
         {{"(viewer & exec updater) & exec viewer", 3}},
         "viewer",
         {"viewer", "viewer"},
         {"updater"}},
        {"a script going on after the app", {{"viewer; sleep 600", 1}}, "sh", {"viewer"}},
    };
    for (const auto& tree : trees)
        quitReachesTheApp(tree);
}

TEST(QuitTrees, WhatASandboxReaperAdoptedIsNotTheApp)
{
    if (std::system("unshare --pid --fork true 2>/dev/null") != 0)
        GTEST_SKIP() << "this kernel or user may not make a PID namespace (unshare --pid --fork)";
    quitReachesTheApp({"a crash handler the sandbox adopted",
                       {{"exec unshare --pid --fork sh -c 'viewer & (crash &); wait'", 2}},
                       "/usr/bin/flatpak",
                       {"viewer"}});
}

namespace {

enum class Then { endsItself, endsAtFollowUp, staysUntilForced };

struct Client {
    const char* name;
    bool windowManager;
    std::size_t windows;
    std::vector<std::string> argv;   // the app's program first, by its path or its name in /usr/bin
    std::string appId;               // its entry's, where the quit may use it
    std::vector<std::string> said;   // once asked
    Then then;
    std::string ending = "exit 0";   // of what the test started
    std::vector<std::string> launcher = {};  // what the app is started through (bwrap, unshare)
    bool proxied = false;            // its bus goes through a D-Bus proxy, as a sandbox's does
    test::Reach reach = test::Reach::unixSocket;  // how it reaches the display
};

const std::string editor = CORVANE_TEST_CLIENTS "/editor.tcl", gtk = CORVANE_TEST_CLIENTS "/gtk-app.py";
const std::string gtkId = "org.corvane.QuitTest";

// Quits the client in a session of its own, as the fix runner does, on a clock the test moves.
void quitsAsTheDesktopAsks(const Client& client)
{
    SCOPED_TRACE(client.name);
    const test::PrivateSession session(client.windowManager, client.reach);
    ASSERT_EQ(session.unavailable(), "");
    auto environment = session.environment();
    environment.push_back("NO_AT_BRIDGE=1");
    test::ProcessTree processes(environment);
    auto argv = client.argv;
    const test::FakeTree folder;
    if (client.proxied) {
        // Started as Flatpak starts it, by a double fork: a reaper takes it in.
        processes.start({"sh", "-c", "xdg-dbus-proxy --fd=1 \"$0\" \"$1\" &", session.busAddress(), folder.path("bus")});
        ASSERT_EQ(processes.take(1), "x") << "the D-Bus proxy never said it listens";
        argv.insert(argv.begin(), {"env", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder.path("bus")});
    }
    argv.insert(argv.begin(), client.launcher.begin(), client.launcher.end());
    const pid_t pid = processes.start(argv);
    ASSERT_TRUE(processes.line().ends_with("ready")) << "the app never said its windows show";
    ASSERT_TRUE(session.manages(client.windows)) << "the window manager never listed the app's windows";
    const auto program = std::filesystem::canonical(client.argv[0].starts_with('/') ? client.argv[0]
                                                                                     : "/usr/bin/" + client.argv[0]);
    const auto clock = std::make_shared<TestClock>();
    const auto app = appOf(processes, program, quitIn(session, clock), client.appId);

    app->terminate();
    for (const auto& line : client.said)
        EXPECT_EQ(processes.line(), line);
    if (client.then != Then::endsItself) {
        app->isTerminated();
        clock->time += RunningApps::QuitRequest::lingering;
        EXPECT_EQ(app->isTerminated(), false);
    }
    if (client.then == Then::staysUntilForced) {
        EXPECT_TRUE(processes.running(pid));
        app->forceTerminate();
    }
    EXPECT_EQ(processes.endedBy(pid), client.ending);
    // A sandbox's first process may end a moment after the launcher; a proxy is left to end on its own.
    for (const auto& member : app->members()) {
        if (!client.proxied) {
            EXPECT_TRUE(test::ends(member.pid)) << member.executable;
        }
    }
    EXPECT_TRUE(app->isTerminated());
}

} // namespace

// Asked through its windows or its quit action, an app ends through its own
// shutdown, or asks about unsaved work and stays; only a copy with no window left
// hears SIGTERM.
TEST(QuitInASession, AnAppIsAskedAsTheDesktopAsks)
{
    if (const test::PrivateSession probe(true); !probe.unavailable().empty())
        GTEST_SKIP() << probe.unavailable();
    const Client clients[] = {
        {"two Tk editor windows, no window manager", false, 2, {"wish", editor, "2", "close"}, {}, {"closed", "closed"},
         Then::endsItself},
        {"two Tk editor windows", true, 2, {"wish", editor, "2", "close"}, {}, {"closed", "closed"}, Then::endsItself},
        {"a Tk editor with unsaved work", true, 1, {"wish", editor, "1", "ask"}, {}, {"asked"}, Then::staysUntilForced,
         "SIGKILL"},
        {"a Tk editor that hides in the tray", false, 1, {"wish", editor, "1", "hide"}, {}, {"hidden"},
         Then::endsAtFollowUp, "SIGTERM"},
        {"a GTK app", true, 1, {"/usr/bin/python3", gtk, gtkId, "1"}, {}, {"quit"}, Then::endsItself},
        {"a GTK app without an X11 window", false, 0, {"/usr/bin/python3", gtk, gtkId, "0"}, gtkId, {"quit"}, Then::endsItself},
        // The bus names the proxy as the owner of the app's names.
        {"a GTK app behind a D-Bus proxy", true, 1, {"/usr/bin/python3", gtk, gtkId, "1"}, {}, {"quit"}, Then::endsItself, "exit 0",
         {}, true},
        {"a GTK app behind a D-Bus proxy without an X11 window", false, 0, {"/usr/bin/python3", gtk, gtkId, "0"}, gtkId, {"quit"},
         Then::endsItself, "exit 0", {}, true},
        {"a windowless copy", false, 0, {CORVANE_TEST_IDLE}, {}, {"corvane_test_idle term"}, Then::endsItself},
    };
    for (const auto& client : clients)
        quitsAsTheDesktopAsks(client);
}

// A display reached over TCP (`ssh -X`) tells no client's pid: a window is the process it
// names on this host, and the app is asked through it, with no signal.
TEST(QuitInASession, OnADisplayReachedOverTCPAnAppIsAskedThroughItsWindows)
{
    if (const test::PrivateSession probe(true, test::Reach::tcp); !probe.unavailable().empty())
        GTEST_SKIP() << probe.unavailable();
    const auto tcp = test::Reach::tcp;
    const Client clients[] = {
        {"a GTK app", true, 1, {"/usr/bin/python3", gtk, gtkId, "1"}, {}, {"quit"}, Then::endsItself, "exit 0", {}, false,
         tcp},
        {"a window of its own", true, 1, {CORVANE_TEST_IDLE, "--window"}, {}, {"corvane_test_idle closed"},
         Then::endsItself, "exit 0", {}, false, tcp},
    };
    for (const auto& client : clients)
        quitsAsTheDesktopAsks(client);
}

// An app of an ordinary user that makes itself non-dumpable, as password managers do, has
// descriptors only root can read, so who holds its window's connection cannot be told:
// the window it names on this host is its own, and it is asked to close through it, with
// no signal. Another such client's window that names an app's pid is not that app's: the
// server tells the client's own pid. (Run by nobody, in a forked copy of the test, when
// run as root.)
TEST(QuitInASession, ANonDumpableAppIsAskedThroughItsWindow)
{
    const test::PrivateSession session(true);
    if (!session.unavailable().empty())
        GTEST_SKIP() << session.unavailable();
    test::FakeTree folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec
                                                    | std::filesystem::perms::others_exec);
    const auto viewer = folder.path("viewer"), intruder = folder.path("intruder");
    std::filesystem::copy_file(CORVANE_TEST_IDLE, viewer);
    std::filesystem::copy_file(CORVANE_TEST_IDLE, intruder);
    const auto said = test::asOrdinaryUser([&]() -> std::string {
        test::ProcessTree processes(session.environment());
        const pid_t shown = processes.start({viewer, "--window", "--non-dumpable"});
        const pid_t hidden = processes.start({viewer});
        if (processes.line() != "viewer ready" || processes.line() != "viewer ready")
            return "the apps never said they run";
        processes.start({intruder, "--window", "--non-dumpable", "--claim", std::to_string(hidden)});
        if (processes.line() != "intruder ready" || !session.manages(2))
            return "the other client's window never showed";
        std::error_code unreadable;
        std::filesystem::directory_iterator("/proc/" + std::to_string(shown) + "/fd", unreadable);
        if (!unreadable)
            return "the app's descriptors could be read";
        std::string heard;
        for (const pid_t app : {shown, hidden}) {
            const auto quit = appOf(processes, viewer, quitIn(session, std::make_shared<TestClock>()), {}, {app});
            quit->terminate();
            const auto line = processes.line();
            heard += line + ", " + (line.starts_with("viewer ") ? processes.endedBy(app) : "not asked") + "; ";
        }
        return heard;
    });
    EXPECT_EQ(said, "viewer closed, exit 0; viewer term, exit 0; ");
}

// A sandbox or unshare started from the entry is followed to the app's windows; the
// quit reads as done once the app and its launcher have ended, never while the app
// still shows a window, and forcing it ends every process of it.
TEST(QuitInASession, ALauncherIsFollowedToTheAppsWindows)
{
    if (const test::PrivateSession probe(true); !probe.unavailable().empty())
        GTEST_SKIP() << probe.unavailable();
    const std::vector<std::string> launchers[] = {{"bwrap", "--dev-bind", "/", "/", "--unshare-pid"},
                                                  {"unshare", "--fork", "--pid"}};
    std::string skipped;
    for (const auto& launcher : launchers) {
        test::ProcessTree probe;
        auto argv = launcher;
        argv.push_back("true");
        if (probe.endedBy(probe.start(argv)) != "exit 0") {
            skipped += " " + launcher[0] + " cannot make a PID namespace here;";
            continue;
        }
        quitsAsTheDesktopAsks({"a Tk editor", true, 1, {"wish", editor, "1", "close"}, {}, {"closed"}, Then::endsItself,
                               "exit 0", launcher});
        quitsAsTheDesktopAsks({"a Tk editor with unsaved work", true, 1, {"wish", editor, "1", "ask"}, {}, {"asked"},
                               Then::staysUntilForced, "SIGKILL", launcher});
    }
    if (skipped.size() > 0)
        GTEST_SKIP() << "skipped:" << skipped;
}

// Neither a display nor a bus that never answers holds a Quit, nor a display another
// client has grabbed: past the asking's deadline a copy is asked as without them.
TEST(QuitInASession, ADisplayOrBusThatNeverAnswersHoldsNoQuit)
{
    const test::SilentSession silent;
    ASSERT_FALSE(silent.display().empty() || silent.busAddress().empty());
    struct Session {
        const char* name;
        std::string display, busAddress;
    };
    std::vector<Session> sessions{
        {"a display that never answers", silent.display(), ""},
        {"a bus that never answers", "", silent.busAddress()},
        {"a display and a bus that never answer", silent.display(), silent.busAddress()},
    };
    const test::PrivateSession grabbed(false);
    xcb_connection_t* grabber = xcb_connect(grabbed.display().c_str(), nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> holder(grabber, xcb_disconnect);
    if (grabbed.unavailable().empty()) {
        xcb_grab_server(grabber);
        std::free(xcb_get_input_focus_reply(grabber, xcb_get_input_focus(grabber), nullptr));
        sessions.push_back({"a display another client grabbed", grabbed.display(), ""});
    }
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.name);
        test::ProcessTree processes;
        const pid_t pid = processes.start({CORVANE_TEST_IDLE});
        ASSERT_EQ(processes.line(), "corvane_test_idle ready");
        // Only a hang reaches this deadline: the servers never answer.
        const QuitSession quit{session.display, session.busAddress, std::make_shared<TestClock>(),
                               std::chrono::milliseconds(200), std::chrono::milliseconds(200)};
        const auto app = appOf(processes, CORVANE_TEST_IDLE, quit, gtkId);
        app->terminate();
        EXPECT_EQ(processes.line(), "corvane_test_idle term");
        EXPECT_EQ(processes.endedBy(pid), "exit 0");
        EXPECT_TRUE(app->isTerminated());
    }
}

// A hung GTK app is asked about its quit action once, however many windows name it, and
// then through its windows, which it leaves open: it gets no signal, and so is offered a
// force quit once the wait runs out.
TEST(QuitInASession, AHungGtkAppIsAskedOnceThenThroughItsWindows)
{
    const test::PrivateSession session(true);
    if (!session.unavailable().empty())
        GTEST_SKIP() << session.unavailable();
    auto environment = session.environment();
    environment.push_back("NO_AT_BRIDGE=1");
    test::ProcessTree processes(environment);
    const pid_t pid = processes.start({"/usr/bin/python3", gtk, gtkId, "20", "hang"});
    ASSERT_EQ(processes.line(), "ready") << "the app never said its windows show";
    ASSERT_TRUE(session.manages(20)) << "the window manager never listed the app's windows";
    const auto clock = std::make_shared<TestClock>();
    auto quit = quitIn(session, clock);
    quit.answerWithin = std::chrono::milliseconds(100);  // the app never answers
    const auto app = appOf(processes, ProcFS::executablePath("/proc", pid).value_or(""), quit);

    app->terminate();
    app->isTerminated();
    clock->time += RunningApps::QuitRequest::lingering;
    EXPECT_FALSE(app->isTerminated());
    app->forceTerminate();
    EXPECT_EQ(processes.endedBy(pid), "SIGKILL");
    const auto said = processes.rest();
    EXPECT_EQ(std::count(said.begin(), said.end(), "described"), 1);
}

// A window is the process's that holds its connection, told by pid and start time as a
// signal is, for the window census as for a Quit. The X server's pid for a client that
// forked, and _NET_WM_PID and WM_CLIENT_MACHINE, which the window writes itself, name a
// copy of the app that holds none of the connection, or only one of the two the server
// has of its pid: a Quit of those copies leaves the windows open.
TEST(QuitInASession, AWindowIsTheProcessHoldingItsConnection)
{
    const test::PrivateSession session(true);
    if (!session.unavailable().empty())
        GTEST_SKIP() << session.unavailable();
    const test::FakeTree folder;
    const auto viewer = folder.path("viewer");
    std::filesystem::copy_file(CORVANE_TEST_IDLE, viewer);
    test::ProcessTree processes(session.environment());
    std::vector<pid_t> copies;
    for (const auto& handoff : {std::vector<std::string>{CORVANE_TEST_HANDOFF, viewer},
                                std::vector<std::string>{CORVANE_TEST_HANDOFF, "--keep-one", viewer}}) {
        copies.push_back(processes.start(handoff));
        ASSERT_EQ(processes.line(), "shown") << "the handed-off window never showed";
        ASSERT_EQ(processes.line(), "viewer ready");
    }
    const pid_t wish = processes.start({"wish", editor, "1", "close"});
    ASSERT_EQ(processes.line(), "ready") << "the editor never said its window shows";
    ASSERT_TRUE(session.manages(3)) << "the window manager never listed every window";

    const char* own = std::getenv("DISPLAY");
    const std::string saved = own ? own : "";
    ::setenv("DISPLAY", session.display().c_str(), 1);
    const auto census = WindowCensus::count(X11Windows::clientWindows(test::hangBound));
    own ? ::setenv("DISPLAY", saved.c_str(), 1) : ::unsetenv("DISPLAY");
    ASSERT_EQ(census, (std::vector<WindowCount>{{"wish8.6", wish, 1}}));

    const auto app = appOf(processes, viewer, quitIn(session, std::make_shared<TestClock>()), {}, copies);
    app->terminate();
    for (const pid_t copy : copies) {
        EXPECT_EQ(processes.line(), "viewer term");
        EXPECT_EQ(processes.endedBy(copy), "exit 0");
    }
    EXPECT_TRUE(app->isTerminated());
    const auto said = processes.rest();
    EXPECT_EQ(std::count(said.begin(), said.end(), "closed"), 0);
}

// A member has ended once /proc shows no process with its pid and start time, whatever
// else names its pid now; only a want of descriptors leaves that unknown.
TEST(QuitRequest, EndedMeansNoProcessWithItsPidAndStartTime)
{
    std::promise<pid_t> started;
    std::promise<void> done;
    std::thread thread([&] {
        started.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
        done.get_future().wait();
    });
    const pid_t tid = started.get_future().get();
    const auto self = ProcFS::stat("/proc", ::getpid());
    ASSERT_TRUE(self);
    struct Case {
        const char* name;
        RunningApps::AppMember member;
        bool outOfDescriptors;
        bool ended;
    } cases[] = {
        {"a running process", {::getpid(), 1, self->startTicks, "x"}, false, false},
        {"a process under another's pid", {::getpid(), 1, self->startTicks + 1, "x"}, false, true},
        {"a pid that names a thread now", {tid, 1, 1, "x"}, false, true},
        {"a pid no process has", {INT32_MAX, 1, 1, "x"}, false, true},
        {"with no descriptor to spare", {::getpid(), 1, self->startTicks + 1, "x"}, true, false},
    };
    for (const auto& c : cases) {
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        if (c.outOfDescriptors)
            ::setrlimit(RLIMIT_NOFILE, &none);
        const bool ended = RunningApps::hasEnded("/proc", c.member);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_EQ(ended, c.ended) << c.name;
    }
    done.set_value();
    thread.join();
}
