/*
 * Drives Monitor through MonitorHarness one tick at a time: each test sets the harness clock and
 * process table, calls checkNow, then settles so queued work has landed before the monitor's state
 * is read. The fixture's tickAfter bundles those four steps in that order, and tests that need
 * another visibility timing or a clean smoothing history run the steps by hand or on a fresh
 * harness. The checks cover CPU smoothing, folding processes into given apps, footprints by owner,
 * Spotlight's busy time, stuck apps, explanations tied to window visibility, and which change
 * signals a tick emits.
 */
#include "Core/Diagnosis.hpp"
#include "Tests/App/Support/MonitorHarness.hpp"
#include "Tests/App/Support/SignalCounter.hpp"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr auto editorPath = "/usr/bin/editor";
constexpr auto spotlightPath = "/System/Library/Frameworks/CoreServices.framework/mds_stores";

class MonitorTick : public ::testing::Test {
protected:
    // One tick with the given table, `seconds` after the previous one.
    void tickAfter(double seconds, std::vector<ProcessSample> table)
    {
        // The clock moves before the check so this tick's percent is the CPU-time delta over these
        // seconds.
        harness.clock.advance(seconds);
        harness.processes = std::move(table);
        monitor.checkNow();
        // Without settling, work the check queued would not have reached the monitor before the
        // test reads it.
        harness.settle();
    }

    MonitorHarness harness;
    Monitor& monitor = harness.monitor();
};

} // namespace

TEST_F(MonitorTick, SmoothsOverTheLastThreeTicks)
{
    tickAfter(0, {MonitorHarness::process(10, editorPath, 100, 10)});
    ASSERT_EQ(monitor.groups().size(), 1u);
    EXPECT_DOUBLE_EQ(monitor.groups()[0].cpuPercent, 10);  // one sample: the table's own percent
    // 106 − 100 CPU seconds over 30 s is 20 %; the next two ticks give 9 / 30 = 30 % and 12 / 30 =
    // 40 %.
    tickAfter(30, {MonitorHarness::process(10, editorPath, 106, 0)});   // 20 %
    tickAfter(30, {MonitorHarness::process(10, editorPath, 115, 0)});   // 30 %
    // (10 + 20 + 30) / 3 = 20: the first tick's table percent counts as a sample.
    EXPECT_DOUBLE_EQ(monitor.groups()[0].cpuPercent, 20);
    tickAfter(30, {MonitorHarness::process(10, editorPath, 127, 0)});   // 40 %
    EXPECT_DOUBLE_EQ(monitor.groups()[0].cpuPercent, 30);  // ticks 2 to 4
    EXPECT_DOUBLE_EQ(harness.lastTotalCPU, 40);            // signals get this tick's unsmoothed sum
}

TEST_F(MonitorTick, FoldsProcessesIntoTheInstalledAppsItIsGiven)
{
    struct OneApp : InstalledApps {
        InstalledApp app{"/opt/editor", "Editor", "/opt/editor/editor"};
        // Returns one slot per table row, the app for paths under /opt/editor/ and nullptr
        // otherwise, so the result lines up with the table.
        std::vector<const InstalledApp*> owners(const std::vector<ProcessIdentity>& table) const override
        {
            std::vector<const InstalledApp*> owners;
            for (const auto& process : table)
                owners.push_back(process.path.starts_with("/opt/editor/") ? &app : nullptr);
            return owners;
        }
    };
    harness.installedApps = std::make_shared<OneApp>();
    tickAfter(0, {MonitorHarness::process(10, "/opt/editor/editor", 0, 5),
                  MonitorHarness::process(11, "/opt/editor/spell", 0, 5), MonitorHarness::process(12, editorPath, 0)});
    const auto editor = monitor.group(std::string("/opt/editor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->displayName, "Editor");
    // The editor heads the group and /opt/editor/spell is its one helper; pid 12 has no owner and
    // is grouped by its pid.
    EXPECT_EQ(editor->helperCount(), 1);
    EXPECT_TRUE(monitor.group(std::string("pid:12")));
}

TEST_F(MonitorTick, ReadsFootprintsOnlyForTheUsersOwnProcesses)
{
    auto other = MonitorHarness::process(20, "/usr/sbin/daemon", 0);
    other.uid = 0;
    tickAfter(0, {MonitorHarness::process(10, editorPath, 0), other});
    // Process 10 belongs to the user and gets the harness's footprint; the root-owned one falls
    // back to the table's resident size.
    EXPECT_EQ(monitor.usage(10)->memoryBytes, 10 * 1024);
    EXPECT_EQ(monitor.usage(20)->memoryBytes, other.rssBytes);
    EXPECT_FALSE(monitor.usage(30).has_value());
    EXPECT_EQ(monitor.group(std::string("pid:20"))->displayName, "daemon");
    EXPECT_FALSE(monitor.group(std::nullopt).has_value());
    EXPECT_FALSE(monitor.group(std::string("pid:99")).has_value());
}

TEST_F(MonitorTick, TracksSinceWhenSpotlightIsBusy)
{
    // 49.9 % stays below the busy line, while the 50 % tick on the fresh harness crosses it.
    tickAfter(0, {MonitorHarness::process(5, spotlightPath, 100, 49.9)});
    EXPECT_FALSE(monitor.spotlightBusySince().has_value());

    // A fresh monitor, so the 49.9 % sample does not weigh on the smoothing.
    MonitorHarness fresh;
    auto& busy = fresh.monitor();
    const auto tick = [&](double seconds, double cpuTime, double psCPU) {
        fresh.clock.advance(seconds);
        fresh.processes = {MonitorHarness::process(5, spotlightPath, cpuTime, psCPU)};
        busy.checkNow();
        fresh.settle();
    };
    tick(0, 100, 50);
    const Date start = fresh.clock.now();
    EXPECT_EQ(busy.spotlightBusySince(), start);
    tick(30, 115, 0);  // 50 %
    EXPECT_EQ(busy.spotlightBusySince(), start);
    tick(30, 115, 0);  // smoothed 33 %
    // The third sample adds no CPU time, so the smoothed value is (50 + 50 + 0) / 3 and the start
    // time is dropped.
    EXPECT_FALSE(busy.spotlightBusySince().has_value());
}

TEST_F(MonitorTick, KeepsAStuckAppWhileItRunsAndClearsItBeforeTheDiagnosisOnceGone)
{
    monitor.setStuckApp("editor");
    tickAfter(0, {MonitorHarness::process(10, editorPath, 0)});
    EXPECT_EQ(monitor.stuckApp(), "editor");
    ASSERT_FALSE(monitor.result().findings.empty());
    EXPECT_EQ(monitor.result().findings[0].kind, FindingKind::stuckApp);

    // The editor is gone on this tick, so the stuck app is cleared before the findings are built
    // and none of them names it.
    tickAfter(30, {MonitorHarness::process(11, "/usr/bin/shell", 0)});
    EXPECT_FALSE(monitor.stuckApp().has_value());
    for (const auto& finding : monitor.result().findings)
        EXPECT_NE(finding.kind, FindingKind::stuckApp);
}

TEST_F(MonitorTick, ExplainsGroupsOnlyWhileTheWindowIsVisible)
{
    tickAfter(0, {MonitorHarness::process(10, editorPath, 0)});
    EXPECT_TRUE(monitor.explanations().empty());
    // Before any visible tick the catalog answers.
    EXPECT_EQ(monitor.explanation(monitor.groups()[0])->title, "Part of macOS");

    monitor.setWindowVisible(true);
    // Only a check run while visible fills the explanations, keyed by group id.
    monitor.checkNow();
    harness.settle();
    ASSERT_EQ(monitor.explanations().size(), 1u);
    EXPECT_TRUE(monitor.explanations().contains("pid:10"));

    monitor.setWindowVisible(false);
    EXPECT_TRUE(monitor.explanations().empty());
}

TEST_F(MonitorTick, UsesTheVisibilityOfItsStartForExplanationsAndOfItsEndForBackgroundItems)
{
    harness.processes = {MonitorHarness::process(10, editorPath, 0)};
    monitor.checkNow();
    // The check began hidden; showing the window before it ends gives no explanations, but the
    // background-item scan at its end still runs.
    MonitorHarness::deliverQueuedCalls();  // started hidden
    monitor.setWindowVisible(true);
    harness.settle();
    EXPECT_TRUE(monitor.explanations().empty());
    EXPECT_EQ(harness.scans, 1);

    // Started visible, hidden before it ended: the fresh map is stored again, no scan.
    MonitorHarness other;
    auto& shown = other.monitor();
    other.processes = {MonitorHarness::process(10, editorPath, 0)};
    shown.setWindowVisible(true);
    shown.checkNow();
    MonitorHarness::deliverQueuedCalls();
    shown.setWindowVisible(false);
    other.settle();
    EXPECT_EQ(shown.explanations().size(), 1u);
    EXPECT_EQ(other.scans, 0);
}

TEST_F(MonitorTick, PublishesEachChangeOnceAndNothingForAnUnchangedTick)
{
    SignalCounter groups(&monitor, &Monitor::groupsChanged);
    SignalCounter result(&monitor, &Monitor::resultChanged);
    SignalCounter checked(&monitor, &Monitor::lastCheckedChanged);
    SignalCounter history(&monitor, &Monitor::cpuHistoryChanged);
    tickAfter(0, {MonitorHarness::process(10, editorPath, 0)});
    EXPECT_EQ(groups.take(), 1);
    EXPECT_EQ(checked.take(), 1);
    EXPECT_EQ(history.take(), 1);
    // Taken only to reset the count; whether the first tick changes the result is not asserted.
    result.take();

    tickAfter(30, {MonitorHarness::process(10, editorPath, 0)});
    // The table is unchanged, so groups and result stay quiet while the check time and history
    // still notify.
    EXPECT_EQ(groups.count(), 0);
    EXPECT_EQ(result.count(), 0);
    EXPECT_EQ(checked.count(), 1);
    EXPECT_EQ(history.count(), 1);  // the history notifies on every store
    EXPECT_TRUE(monitor.signals().has_value());
    EXPECT_TRUE(monitor.memory().has_value());
}
