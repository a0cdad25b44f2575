/*
 * Exercises the pipeline that turns process samples into groups the person may quit.
 * CPUMeter::usage turns two snapshots into per-process usage, and AppGrouper::group folds that
 * usage into ProcessGroup values keyed by outer bundle, installed app, owner or lone pid. It also
 * sums their CPU and memory and sorts the groups. SafetyGate::canQuit decides quittability from
 * uid, path, name and one flag. An optional InstalledApps, faked here, lets groups form around
 * installed apps that are not bundles.
 */
#include "Core/AppGrouper.hpp"
#include "Core/CPUMeter.hpp"
#include "Core/SafetyGate.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// The sample has uid 501 and 4096 bytes resident. cpuTime is cumulative CPU seconds, and psCPU is
// the table's own percentage, which CPUMeter keeps when growth cannot be measured.
ProcessSample sample(int32_t pid, const std::string& path, double cpuTime, double psCPU = 7)
{
    return ProcessSample{pid, 1, 501, "me", cpuTime, 4096, psCPU, path};
}

// The name is the last path component, so "/usr/libexec/foo" becomes "foo"; a path without a slash
// stays whole.
ProcessUsage usage(int32_t pid, const std::string& path, double cpu, uint32_t uid = 501, int64_t memory = 100)
{
    const auto slash = path.rfind('/');
    return ProcessUsage{pid, 1, uid, "me", path, slash == std::string::npos ? path : path.substr(slash + 1), cpu, memory};
}

// No footprint is ever found, so memory stays the sample's resident size.
const auto noFootprint = [](int32_t) -> std::optional<int64_t> { return std::nullopt; };

} // namespace

TEST(CPUMeter, MeasuresFromTheGrowthOfCpuTime)
{
    const Date t0{};
    const Snapshot before{t0, {sample(10, "/bin/a", 4.0), sample(11, "/bin/b", 9.0), sample(12, "/bin/c", 1.0)}};
    const Snapshot after{t0 + 3s, {sample(10, "/bin/a", 5.5), sample(11, "/bin/b", 8.0),
                                   sample(12, "/bin/reused", 2.0), sample(13, "/bin/new", 1.0)}};
    // Results follow the order of the later snapshot, pairing entries by pid and path. CPU percent
    // is growth over elapsed time, so 1.5 s over 3 s gives 50.
    const auto result = CPUMeter::usage(before, after, noFootprint);
    ASSERT_EQ(result.size(), 4u);
    EXPECT_DOUBLE_EQ(result[0].cpuPercent, 50);  // 1.5 s over 3 s
    EXPECT_DOUBLE_EQ(result[1].cpuPercent, 7);   // time went down: table's figure
    EXPECT_DOUBLE_EQ(result[2].cpuPercent, 7);   // pid reused by another program
    EXPECT_DOUBLE_EQ(result[3].cpuPercent, 7);   // first sample
    EXPECT_EQ(result[0].memoryBytes, 4096);
    EXPECT_EQ(result[2].name, "reused");
}

TEST(CPUMeter, KeepsTableFigureWithoutPreviousOrWhenClockStood)
{
    const Snapshot now{Date{} + 5s, {sample(1, "/bin/a", 10, 3)}};
    EXPECT_DOUBLE_EQ(CPUMeter::usage(std::nullopt, now, noFootprint)[0].cpuPercent, 3);
    // Both snapshots are taken at the same instant, so 9 s of growth over 0 s elapsed cannot be
    // divided and the table's 3 stays.
    const Snapshot same{Date{} + 5s, {sample(1, "/bin/a", 1, 3)}};
    EXPECT_DOUBLE_EQ(CPUMeter::usage(same, now, noFootprint)[0].cpuPercent, 3);
}

TEST(CPUMeter, FootprintReplacesResidentSizeWhereRead)
{
    const Snapshot now{Date{}, {sample(1, "/bin/a", 0), sample(2, "/bin/b", 0)}};
    // Only pid 1 has a footprint, so pid 2 keeps its resident 4096.
    const auto result = CPUMeter::usage(std::nullopt, now, [](int32_t pid) -> std::optional<int64_t> {
        return pid == 1 ? std::optional<int64_t>(99) : std::nullopt;
    });
    EXPECT_EQ(result[0].memoryBytes, 99);
    EXPECT_EQ(result[1].memoryBytes, 4096);
}

TEST(AppGrouper, OutermostBundle)
{
    // The outermost .app on the path wins even when a helper bundle is nested inside it. A path
    // outside any bundle gives nullopt.
    EXPECT_EQ(AppGrouper::outermostApp("/Applications/Foo.app/Contents/Frameworks/Foo Helper.app/Contents/MacOS/Foo Helper"),
              "/Applications/Foo.app");
    EXPECT_EQ(AppGrouper::outermostApp("/Applications/Foo.app"), "/Applications/Foo.app");
    EXPECT_EQ(AppGrouper::outermostApp("/usr/libexec/foo"), std::nullopt);
}

TEST(AppGrouper, BrowserHelpersFoldIntoOneGroup)
{
    const std::string app = "/Applications/Google Chrome.app";
    // All three processes lie in one outer bundle, so they form one group whose id and path are
    // the bundle and whose name drops ".app".
    const auto groups = AppGrouper::group(
        {
            usage(20, app + "/Contents/Frameworks/Helper.app/Contents/MacOS/Google Chrome Helper", 30),
            usage(21, app + "/Contents/MacOS/Google Chrome", 10),
            usage(22, app + "/Contents/Frameworks/Helper.app/Contents/MacOS/Google Chrome Helper", 5),
        },
        501);
    ASSERT_EQ(groups.size(), 1u);
    const auto& g = groups[0];
    EXPECT_EQ(g.id, app);
    EXPECT_EQ(g.appPath, app);
    EXPECT_EQ(g.displayName, "Google Chrome");
    EXPECT_EQ(g.helperCount(), 2);
    // Pid 21, the bundle's own executable, is primary even though helper 20 is busier. With three
    // members, that leaves two helpers. CPU is 30+10+5 and memory is 3×100.
    EXPECT_EQ(g.primary().pid, 21);
    EXPECT_DOUBLE_EQ(g.cpuPercent, 45);
    EXPECT_EQ(g.memoryBytes, 300);
    EXPECT_TRUE(g.quittable);
}

TEST(AppGrouper, LoneProcessAndQuitRules)
{
    // The four groups are a bare program, two bundles under /System, and an app run by uid 0. None
    // of them may be quit.
    const auto groups = AppGrouper::group(
        {
            usage(77, "/usr/libexec/foo", 1),
            usage(80, "/System/Applications/Mail.app/Contents/MacOS/Mail", 1),
            usage(81, "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder", 1),
            usage(82, "/Applications/Other.app/Contents/MacOS/Other", 1, 0),
        },
        501);
    ASSERT_EQ(groups.size(), 4u);
    for (const auto& g : groups)
        EXPECT_FALSE(g.quittable) << g.id;
    // A process outside any bundle gets the id "pid:<pid>", its file name as display name, and no
    // app path.
    const auto lone = std::find_if(groups.begin(), groups.end(), [](auto& g) { return g.id == "pid:77"; });
    ASSERT_NE(lone, groups.end());
    EXPECT_EQ(lone->displayName, "foo");
    EXPECT_FALSE(lone->appPath);
}

TEST(AppGrouper, GroupMemoryStopsAtTheLargestCount)
{
    // Summing two values of max−1 would overflow int64, so the group total is clamped at the
    // maximum.
    const int64_t huge = std::numeric_limits<int64_t>::max() - 1;
    const auto groups = AppGrouper::group({usage(1, "/Applications/A.app/Contents/MacOS/A", 0, 501, huge),
                                           usage(2, "/Applications/A.app/Contents/MacOS/B", 0, 501, huge)},
                                          501);
    EXPECT_EQ(groups.at(0).memoryBytes, std::numeric_limits<int64_t>::max());
}

TEST(AppGrouper, OrdersByCpuThenByCharacterCodes)
{
    // Busy leads at 50. Among the ties at 5, byte order puts uppercase 'Z' (90) before 'a' (97)
    // and 'm', so case is not folded.
    const auto groups = AppGrouper::group(
        {
            usage(1, "/Applications/mail.app/Contents/MacOS/mail", 5),
            usage(2, "/Applications/app.app/Contents/MacOS/app", 5),
            usage(3, "/Applications/Zoom.app/Contents/MacOS/Zoom", 5),
            usage(4, "/Applications/Busy.app/Contents/MacOS/Busy", 50),
        },
        501);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].displayName, "Busy");
    EXPECT_EQ(groups[1].displayName, "Zoom");
    EXPECT_EQ(groups[2].displayName, "app");
    EXPECT_EQ(groups[3].displayName, "mail");
}

TEST(ProcessGroup, PrimaryFallsBackToBusiestAndEmptyIsSafe)
{
    ProcessGroup g;
    g.appPath = "/Applications/X.app";
    // Pids 2 and 3 tie at 9% CPU, and pid 2, whose path is under Contents/MacOS, is taken as
    // primary.
    g.members = {usage(1, "/Applications/X.app/Contents/Helpers/a", 5),
                 usage(2, "/Applications/X.app/Contents/MacOS/sub/b", 9),
                 usage(3, "/Applications/X.app/Contents/Helpers/c", 9)};
    EXPECT_EQ(g.primary().pid, 2);
    // An empty group returns a default ProcessUsage and zero helpers instead of failing.
    EXPECT_EQ(ProcessGroup{}.primary(), ProcessUsage{});
    EXPECT_EQ(ProcessGroup{}.helperCount(), 0);
}

TEST(SafetyGate, RefusesInOrder)
{
    // Arguments are the process uid, the session uid, the executable path, the name and a flag.
    // Each refused call changes exactly one argument from the accepted first call: the flag, uid
    // 0, the name Dock, the executable named Corvane, or a path outside a bundle.
    EXPECT_TRUE(SafetyGate::canQuit(501, 501, "/Applications/A.app/Contents/MacOS/A", "A", true));
    EXPECT_FALSE(SafetyGate::canQuit(501, 501, "/Applications/A.app/Contents/MacOS/A", "A", false));
    EXPECT_FALSE(SafetyGate::canQuit(0, 501, "/Applications/A.app/Contents/MacOS/A", "A", true));
    EXPECT_FALSE(SafetyGate::canQuit(501, 501, "/Applications/A.app/Contents/MacOS/A", "Dock", true));
    EXPECT_FALSE(SafetyGate::canQuit(501, 501, "/Applications/A.app/Contents/MacOS/Corvane", "A", true));
    EXPECT_FALSE(SafetyGate::canQuit(501, 501, "/usr/bin/A", "A", true));
    EXPECT_EQ(SafetyGate::denyNames().size(), 9u);
}

namespace {

// Installed apps by root, claiming the paths under it or, for a program root, that path.
struct FakeInstalledApps : InstalledApps {
    std::vector<InstalledApp> apps;
    // Each process is claimed by the first app whose root equals its scope or its path, or is a
    // prefix of its path followed by "/". So "/opt/browserx" is not claimed by "/opt/browser".
    // Unclaimed processes get nullptr, and the pointers stay valid only while apps is unchanged.
    std::vector<const InstalledApp*> owners(const std::vector<ProcessIdentity>& table) const override
    {
        std::vector<const InstalledApp*> owners(table.size(), nullptr);
        for (std::size_t i = 0; i < table.size(); ++i) {
            for (const auto& app : apps) {
                const auto& process = table[i];
                if (process.scope == app.root || process.path == app.root || process.path.starts_with(app.root + "/")) {
                    owners[i] = &app;
                    break;
                }
            }
        }
        return owners;
    }
};

// Sets the start time and the app scope, which FakeInstalledApps can match by id instead of path.
ProcessUsage started(ProcessUsage process, double startTime, std::string scope = {})
{
    process.startTime = startTime;
    process.appScope = std::move(scope);
    return process;
}

} // namespace

TEST(AppGrouper, ProcessesOfAnInstalledAppFoldIntoItAndBundlesStayBundles)
{
    FakeInstalledApps installed;
    installed.apps = {{"/opt/browser", "Browser", "/opt/browser/browser"},
                      {"org.example.Notes", "Notes", ""},
                      {"/opt/bundled", "Bundled", "/opt/bundled/x"}};
    // Pid 11 is primary because it runs the app's program and started before 10, while crashpad
    // started even earlier but runs another program. CPU is 40+5+50. Notes is claimed by scope,
    // and grep stands alone. The bundled Tool.app lies under /opt/bundled yet stays its own bundle
    // group. Groups are ordered by CPU: 95, 7, 2, 1.
    const auto groups = AppGrouper::group(
        {
            started(usage(10, "/opt/browser/browser", 40), 30),       // a busy helper running the program
            started(usage(11, "/opt/browser/browser", 5), 20),        // the main process, started first
            started(usage(12, "/opt/browser/crashpad", 50), 10),
            started(usage(20, "/app/bin/notes", 3), 1, "org.example.Notes"),
            started(usage(21, "/app/bin/notes-helper", 4), 2, "org.example.Notes"),
            usage(30, "/opt/bundled/Tool.app/Contents/MacOS/Tool", 1),
            usage(40, "/usr/bin/grep", 2),
        },
        501, &installed);
    ASSERT_EQ(groups.size(), 4u);
    const auto& browser = groups[0];
    EXPECT_EQ(browser.id, "/opt/browser");
    EXPECT_EQ(browser.appPath, "/opt/browser");
    EXPECT_EQ(browser.displayName, "Browser");
    EXPECT_EQ(browser.helperCount(), 2);
    EXPECT_DOUBLE_EQ(browser.cpuPercent, 95);
    EXPECT_EQ(browser.primary().pid, 11);
    EXPECT_TRUE(browser.quittable);
    // Without a member running the program, the busiest is the primary.
    const auto& notes = groups[1];
    EXPECT_EQ(notes.id, "org.example.Notes");
    // Notes names no program, so the busier member, 21 at 4 versus 3, is primary.
    EXPECT_EQ(notes.primary().pid, 21);
    EXPECT_EQ(groups[2].id, "pid:40");
    EXPECT_EQ(groups[3].id, "/opt/bundled/Tool.app");
    EXPECT_EQ(groups[3].displayName, "Tool");
}

TEST(AppGrouper, AnInstalledAppIsQuittableWhereverItLiesUnlessTheSessionOwnsIt)
{
    FakeInstalledApps installed;
    installed.apps = {{"/usr/lib/firefox-esr", "Firefox ESR", "/usr/lib/firefox-esr/firefox-esr"},
                      {"/home/me/apps/corvane", "Corvane", "/home/me/apps/corvane/corvane"},
                      {"/opt/editor", "Editor", "/opt/editor/editor"},
                      {"/usr/bin/openbox", "Openbox", "/usr/bin/openbox", false}};
    // Pid 3 runs as uid 0. Openbox's app is marked by the false fourth field. Groups come out in
    // CPU order, 4 to 1, matching the index checks below.
    const auto groups = AppGrouper::group({usage(1, "/usr/lib/firefox-esr/firefox-esr", 4),
                                           usage(2, "/home/me/apps/corvane/corvane", 3),
                                           usage(3, "/opt/editor/editor", 2, 0),
                                           usage(4, "/usr/bin/openbox", 1)},
                                          501, &installed);
    ASSERT_EQ(groups.size(), 4u);
    // A packaged app under /usr is the user's to quit, as one in /Applications is.
    EXPECT_TRUE(groups[0].quittable);
    // A denied name, another user's app, and one the desktop keeps out of its list.
    EXPECT_FALSE(groups[1].quittable);
    EXPECT_FALSE(groups[2].quittable);
    EXPECT_FALSE(groups[3].quittable);
}

TEST(AppGrouper, AnotherUsersCopyOfAnAppIsAGroupOfItsOwn)
{
    FakeInstalledApps installed;
    installed.apps = {{"/usr/lib/firefox-esr", "Firefox ESR", "/usr/lib/firefox-esr/firefox-esr"}};
    const auto firefox = "/usr/lib/firefox-esr/firefox-esr";
    // Pids 5 and 6 of uid 1001 run the same program as the person's 20 and 21. They form a
    // separate group whose id is prefixed "uid:1001:" and which keeps the app's display name.
    const auto groups = AppGrouper::group({started(usage(5, firefox, 1, 1001), 10),  // theirs, started first
                                           started(usage(6, firefox, 2, 1001), 11),
                                           started(usage(20, firefox, 80), 50),
                                           started(usage(21, firefox, 10), 51),
                                           usage(30, "/opt/Tool.app/Contents/MacOS/Tool", 1, 1001)},
                                          501, &installed);
    ASSERT_EQ(groups.size(), 3u);
    const auto& mine = groups[0];
    EXPECT_EQ(mine.id, "/usr/lib/firefox-esr");
    // Both of the person's processes run the program, and 20 started first (50 against 51). The
    // group sums 80+10.
    EXPECT_EQ(mine.primary().pid, 20);
    EXPECT_DOUBLE_EQ(mine.cpuPercent, 90);
    EXPECT_TRUE(mine.quittable);
    const auto& theirs = groups[1];
    EXPECT_EQ(theirs.id, "uid:1001:/usr/lib/firefox-esr");
    EXPECT_EQ(theirs.displayName, "Firefox ESR");
    EXPECT_EQ(theirs.helperCount(), 1);
    EXPECT_FALSE(theirs.quittable);
    // Another user's bundle also gets the uid prefix, and it sorts last at 1% CPU.
    EXPECT_EQ(groups[2].id, "uid:1001:/opt/Tool.app");
    EXPECT_FALSE(groups[2].quittable);
}
