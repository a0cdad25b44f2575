/*
 * Tests FixActions through an AppHarness whose fake backend records what each fix asked for and
 * whose manual executor holds queued work until a test calls runAll. The fixture builds one
 * quittable process group for an editor bundle. Its confirm() clears the pending question the way
 * the root view does, then runs its action and the work that action queued, and checksAfterwards
 * counts the ticks the dispatcher asked for. The tests cover settings panes opening off the
 * caller's thread, and quits, rebuilds and restarts that ask first and turn each FixOutcome into
 * toast text. A quit that will not end is offered a force quit and then marked stuck, and on a
 * real thread pool, quits blocked on their apps leave the shared workers free.
 */
#include "CorvaneApp/FixActions.hpp"
#include "Tests/App/Support/AppHarness.hpp"
#include "Tests/App/Support/SignalCounter.hpp"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <latch>

using namespace corvane;
using namespace corvane::test;

namespace {

class FixActionsTest : public ::testing::Test {
protected:
    // Builds a group whose id and appPath are both the bundle path, with one member owned by the
    // harness's uid, and marks it quittable so the quit fix acts on it.
    static ProcessGroup app(const std::string& name, const std::string& bundle)
    {
        ProcessGroup group;
        group.id = bundle;
        group.displayName = name;
        group.appPath = bundle;
        // The member's executable path joins bundle, "/Contents/MacOS/" and name; for the editor
        // that is "/Applications/Editor.app/Contents/MacOS/Editor".
        group.members = {{42, 1, MonitorHarness::uid, "ada", bundle + "/Contents/MacOS/" + name, name, 0, 0}};
        group.quittable = true;
        return group;
    }

    // Confirms the pending question the way the root view does: clear it, run its action.
    void confirm()
    {
        ASSERT_TRUE(fixes.confirmation().has_value());
        // The action is copied out first because setConfirmation(std::nullopt) drops the stored
        // question. Clearing before running also lets the action store a follow-up question, such
        // as the force-quit offer, without it being wiped.
        auto action = fixes.confirmation()->action;
        fixes.setConfirmation(std::nullopt);
        action();
        // The action only queues its work; running it here lets the outcome reach the toast or a
        // new question before the caller checks.
        harness.executor.runAll();
    }

    // The ticks the dispatcher asked for (checkNow queues one each).
    int checksAfterwards()
    {
        // Counts samples across a settle, so a fix that queued one checkNow gives 1.
        const int before = harness.samples;
        harness.settle();
        return harness.samples - before;
    }

    AppHarness h;
    MonitorHarness& harness = h.harness;
    Monitor& monitor = h.monitor;
    Router& router = h.router;
    std::shared_ptr<FakeFixBackend>& backend = h.backend;
    FixActions& fixes = h.actions;
    ProcessGroup editor = app("Editor", "/Applications/Editor.app");
};

} // namespace

TEST_F(FixActionsTest, ExplainExpandsTheRowAndShowsTheProcessesScreen)
{
    SignalCounter screen(&router, &Router::screenChanged);
    // Explaining a group expands its row and switches to the processes screen; explaining nothing
    // then collapses the row without a second screen change, so the counter stays at 1.
    fixes.perform(FixID::explain, editor);
    EXPECT_EQ(router.expandedID(), editor.id);
    EXPECT_EQ(router.screen(), Screen::processes);
    fixes.perform(FixID::explain, std::nullopt);
    EXPECT_FALSE(router.expandedID().has_value());
    EXPECT_EQ(screen.count(), 1);
}

TEST_F(FixActionsTest, SettingsFixesOpenTheirPaneOffTheGUIThreadWithoutAsking)
{
    const std::vector<std::pair<FixID, SettingsPane>> panes{
        {FixID::openSpotlightSettings, SettingsPane::spotlight},
        {FixID::openLoginItemsSettings, SettingsPane::loginItems},
        {FixID::openDisplaySettings, SettingsPane::displays},
        {FixID::openAccessibilityDisplay, SettingsPane::accessibilityDisplay},
        {FixID::openBatterySettings, SettingsPane::battery},
        {FixID::openWiFiSettings, SettingsPane::wifi},
    };
    for (const auto& [fix, pane] : panes)
        fixes.perform(fix, std::nullopt);
    fixes.perform(FixID::openFerncourt, editor);
    // Nothing has opened yet: perform only queued each pane on the executor.
    EXPECT_TRUE(backend->opened.empty());  // nothing blocks the caller
    harness.executor.runAll();
    ASSERT_EQ(backend->opened.size(), panes.size());
    // Panes open in the order the fixes were performed.
    for (std::size_t i = 0; i < panes.size(); ++i)
        EXPECT_EQ(backend->opened[i], panes[i].second);
    EXPECT_EQ(backend->ferncourtOpened, 1);
    EXPECT_FALSE(fixes.confirmation().has_value());
    EXPECT_FALSE(fixes.toast().has_value());
}

TEST_F(FixActionsTest, APaneThatCannotOpenSaysSoInTheToast)
{
    backend->panesOpen = false;
    const std::vector<std::pair<FixID, std::string>> panes{
        {FixID::openSpotlightSettings, "Couldn't open Spotlight settings."},
        {FixID::openLoginItemsSettings, "Couldn't open Login Items settings."},
        {FixID::openDisplaySettings, "Couldn't open Displays settings."},
        {FixID::openAccessibilityDisplay, "Couldn't open Accessibility settings."},
        {FixID::openBatterySettings, "Couldn't open Battery settings."},
        {FixID::openWiFiSettings, "Couldn't open Wi-Fi settings."},
    };
    for (const auto& [fix, text] : panes) {
        fixes.perform(fix, std::nullopt);
        // No toast yet because the failure is known only once the queued open runs and returns
        // false.
        EXPECT_FALSE(fixes.toast().has_value());  // the answer comes from the worker
        harness.executor.runAll();
        EXPECT_EQ(fixes.toast(), text);
        fixes.setToast(std::nullopt);
    }
    // openSettings reports a failed pane in the same way for a pane that no FixID in this list
    // opens.
    fixes.openSettings(SettingsPane::automation);
    harness.executor.runAll();
    EXPECT_EQ(fixes.toast(), "Couldn't open Automation settings.");
    EXPECT_FALSE(fixes.confirmation().has_value());
}

TEST_F(FixActionsTest, QuitAsksFirstAndReportsTheOutcomeThenChecksAtOnce)
{
    // Without a group there is nothing to quit, so no question is stored.
    fixes.perform(FixID::quitApp, std::nullopt);
    EXPECT_FALSE(fixes.confirmation().has_value());

    fixes.perform(FixID::quitApp, editor);
    const auto& question = *fixes.confirmation();
    EXPECT_EQ(question.title, "Quit Editor?");
    EXPECT_EQ(question.message, "Editor may ask you to save your work first.");
    EXPECT_EQ(question.confirm, "Quit Editor");
    EXPECT_FALSE(question.destructive);

    const std::vector<std::pair<FixOutcome, std::string>> outcomes{
        {FixOutcome::done(), "Done"},
        {FixOutcome::alreadyGone(), "Editor already quit"},
        {FixOutcome::refused(), "Editor is protected, so Corvane won't quit it."},
        {FixOutcome::failed("no permission"), "Couldn't finish: no permission"},
    };
    for (const auto& [outcome, text] : outcomes) {
        // The question is stored again each round, and the outcome is set only afterwards, since
        // the backend reads quitOutcomes when the queued quit runs, not when the question is
        // asked.
        fixes.confirmQuit(editor);
        backend->quitOutcomes = {outcome};
        confirm();
        EXPECT_EQ(fixes.toast(), text);
        EXPECT_EQ(checksAfterwards(), 1);
    }
    // Only the last quit is checked: a plain quit of the editor's group with a ten-second wait.
    EXPECT_EQ(backend->quits.back().groupID, editor.id);
    EXPECT_FALSE(backend->quits.back().force);
    EXPECT_EQ(backend->quits.back().timeout, std::chrono::seconds(10));
}

TEST_F(FixActionsTest, AnAppThatWillNotQuitIsOfferedAForceQuitThenMarkedStuck)
{
    fixes.perform(FixID::quitApp, editor);
    // Two outcomes are queued, the first for the plain quit and the second for the force quit that
    // follows.
    backend->quitOutcomes = {FixOutcome::stillRunning(), FixOutcome::stillRunning()};
    const auto firstID = fixes.confirmation()->id;
    confirm();
    ASSERT_TRUE(fixes.confirmation().has_value());
    const auto& force = *fixes.confirmation();
    // The force-quit offer is a new question with its own id, not the first one reused.
    EXPECT_NE(force.id, firstID);
    EXPECT_EQ(force.title, "Editor isn't responding.");
    EXPECT_EQ(force.message, "Force quit it? Unsaved work in Editor will be lost.");
    EXPECT_EQ(force.confirm, "Force Quit");
    EXPECT_TRUE(force.destructive);
    EXPECT_FALSE(fixes.toast().has_value());

    SignalCounter stuck(&monitor, &Monitor::stuckAppChanged);
    confirm();
    EXPECT_TRUE(backend->quits.back().force);
    EXPECT_EQ(monitor.stuckApp(), "Editor");
    EXPECT_EQ(fixes.stuckAlert(), "Editor");
    EXPECT_FALSE(fixes.toast().has_value());
    EXPECT_FALSE(fixes.confirmation().has_value());
    EXPECT_EQ(stuck.count(), 1);
    EXPECT_EQ(checksAfterwards(), 1);
}

TEST_F(FixActionsTest, RebuildAndRestartAskThenRun)
{
    fixes.perform(FixID::rebuildSpotlightIndex, std::nullopt);
    const auto withoutGroup = *fixes.confirmation();
    fixes.perform(FixID::rebuildSpotlightIndex, editor);
    EXPECT_EQ(fixes.confirmation()->title, "Rebuild the Spotlight index?");
    EXPECT_EQ(fixes.confirmation()->message, "macOS will ask for your password. Search results may be incomplete "
                                             "for a few hours while it rebuilds.");
    // The confirm label is the same whether or not a group is given.
    EXPECT_EQ(fixes.confirmation()->confirm, withoutGroup.confirm);
    EXPECT_EQ(fixes.confirmation()->confirm, "Rebuild");
    backend->rebuildOutcome = FixOutcome::failed("mdutil: not found");
    confirm();
    EXPECT_EQ(fixes.toast(), "Couldn't finish: mdutil: not found");
    backend->rebuildOutcome = FixOutcome::stillRunning();
    fixes.perform(FixID::rebuildSpotlightIndex, std::nullopt);
    confirm();
    // With no app named in the outcome, the still-running toast says "It" instead of a name.
    EXPECT_EQ(fixes.toast(), "It is still running");

    fixes.perform(FixID::restartMac, editor);
    EXPECT_EQ(fixes.confirmation()->title, "Restart your Mac?");
    EXPECT_EQ(fixes.confirmation()->message, "Save your work first. macOS will ask you to confirm.");
    EXPECT_EQ(fixes.confirmation()->confirm, "Restart\u2026");
    EXPECT_FALSE(fixes.confirmation()->destructive);
    fixes.setToast(std::nullopt);
    backend->restartOutcome = FixOutcome::cancelled();
    confirm();
    // A cancelled restart leaves no toast at all.
    EXPECT_FALSE(fixes.toast().has_value());
    fixes.confirmRestart();
    backend->restartOutcome = FixOutcome::failed("-1708");
    confirm();
    // A failed restart shows a hint to restart by hand, not the failure text.
    EXPECT_EQ(fixes.toast(), "Choose Apple menu > Restart.");
    EXPECT_EQ(backend->restarts, 2);
}

TEST_F(FixActionsTest, ReviewTabsOpensThePanelOnlyForAChromiumBrowser)
{
    // No group, a group without an app path, and a bundle that is not a Chromium browser all leave
    // the router's browser unset.
    fixes.perform(FixID::reviewTabs, std::nullopt);
    auto lone = editor;
    lone.appPath.reset();
    fixes.perform(FixID::reviewTabs, lone);
    fixes.perform(FixID::reviewTabs, editor);
    EXPECT_FALSE(router.browser().has_value());
    // Only the Edge bundle, built with the same app() helper, opens the tabs panel.
    fixes.perform(FixID::reviewTabs, app("Microsoft Edge", "/Applications/Microsoft Edge.app"));
    EXPECT_EQ(router.browser(), ChromiumBrowser::edge);
}

TEST_F(FixActionsTest, ToastTextsAndTheirNotification)
{
    SignalCounter toast(&fixes, &FixActions::toastChanged);
    fixes.report(FixOutcome::alreadyGone(), std::nullopt);
    EXPECT_EQ(fixes.toast(), "It already quit");
    fixes.report(FixOutcome::alreadyGone(), std::nullopt);
    EXPECT_EQ(toast.count(), 1);  // the same text again does not restart the toast's timer
    fixes.report(FixOutcome::refused(), std::nullopt);
    EXPECT_EQ(fixes.toast(), "That app is protected, so Corvane won't quit it.");
    fixes.report(FixOutcome::cancelled(), "Editor");
    EXPECT_EQ(fixes.toast(), "Cancelled");
    fixes.report(FixOutcome::stillRunning(), "Editor");
    EXPECT_EQ(fixes.toast(), "Editor is still running");

    // Every confirmation store notifies, even an equal one.
    SignalCounter confirmation(&fixes, &FixActions::confirmationChanged);
    // Two clears in a row still notify twice.
    fixes.setConfirmation(std::nullopt);
    fixes.setConfirmation(std::nullopt);
    EXPECT_EQ(confirmation.count(), 2);
}

namespace {

// Quits that wait until the test lets them go, as quits of apps asking about unsaved work do.
struct WaitingBackend final : FixBackend {
    // started reaches zero once all four quits are inside quit(); release holds every one of them
    // until the test counts it down.
    std::latch started{4}, release{1};

    // Each quit blocks on release, standing in for an app that waits on its user.
    FixOutcome quit(const ProcessGroup&, bool, std::chrono::nanoseconds) override
    {
        started.count_down();
        release.wait();
        return FixOutcome::done();
    }
    bool open(SettingsPane) override { return true; }
    void openFerncourt() override {}
    bool openPage(const std::string&) override { return true; }
    FixOutcome rebuildSpotlightIndex() override { return FixOutcome::done(); }
    FixOutcome restartMac() override { return FixOutcome::done(); }
};

} // namespace

// Four quits waiting for their apps at once leave every shared worker to the other
// screens: the Internet screen's check still runs. The deadline only bounds a failing run.
TEST(FixActionsThreads, QuitsWaitingForTheirAppsHoldNoSharedWorker)
{
    AppHarness h;
    ThreadPoolExecutor pool(4);
    const auto backend = std::make_shared<WaitingBackend>();
    FixActions fixes(h.monitor, h.router, pool, backend);
    for (int i = 0; i < 4; ++i) {
        // Each group gets its own path, so the four quits are separate jobs.
        fixes.confirmQuit(testGroup("Editor", 0, 0, 1, "/opt/editor" + std::to_string(i)));
        // The action is run directly; on the real pool it needs no runAll to start.
        fixes.confirmation()->action();
    }
    // The check is queued only once all four quits are blocked, so it can run only if those quits
    // hold no shared worker.
    backend->started.wait();

    QObject screen;
    QEventLoop loop;
    bool checked = false;
    // As the Internet screen reads the link: on the shared workers.
    pool.run(&screen, [] { return true; }, [&](WorkResult<bool>) {
        checked = true;
        loop.quit();
    });
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(checked);
    // Lets the four blocked quits return before the test's objects are destroyed.
    backend->release.count_down();
}
