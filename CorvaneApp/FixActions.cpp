/*
 * Turns a chosen fix into app behaviour. Some fixes only move the router (explain, reviewTabs).
 * Others run backend calls on the executor, whose results come back on the GUI thread as a toast,
 * a pending confirmation or a stuck-app alert. Fixes with consequences (quit, Spotlight rebuild,
 * restart) are not run at once: perform stores a Confirmation holding the action, which runs only
 * if something later invokes it. A quit goes confirmQuit, then quit on the detached lane, then
 * afterQuit, which may offer a force quit and, if that also leaves the app running, hands the app
 * to the monitor.
 */
#include "CorvaneApp/FixActions.hpp"

#include "Core/ChromiumBrowser.hpp"
#include "Core/Utf8.hpp"
#include "CorvaneApp/Executor.hpp"
#include "CorvaneApp/Logging.hpp"
#include "CorvaneApp/Monitor.hpp"
#include "CorvaneApp/Published.hpp"
#include "CorvaneApp/Router.hpp"

#include <unistd.h>

namespace corvane {
namespace {

// Each confirmation gets a fresh random UUID, so two with the same wording still carry different
// ids.
FixActions::Confirmation makeConfirmation(std::string title, std::string message, std::string confirm,
                                          bool destructive, std::function<void()> action)
{
    return {QUuid::createUuid(), std::move(title), std::move(message), std::move(confirm), destructive,
            std::move(action)};
}

// The outcome as the log shows it: its case name, and failed("<message>") for a failure.
std::string describe(const FixOutcome& outcome)
{
    switch (outcome.kind()) {
    case FixOutcome::Case::failed: return "failed(\"" + outcome.message() + "\")";
    case FixOutcome::Case::done: return "done";
    case FixOutcome::Case::alreadyGone: return "alreadyGone";
    case FixOutcome::Case::stillRunning: return "stillRunning";
    case FixOutcome::Case::cancelled: return "cancelled";
    case FixOutcome::Case::refused: return "refused";
    }
    // Reached only if kind() holds a value outside the listed cases; the log then reads it as
    // done.
    return "done";
}

// The pane as the toast names it.
std::string settingsName(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::spotlight: return "Spotlight";
    case SettingsPane::loginItems: return "Login Items";
    case SettingsPane::displays: return "Displays";
    case SettingsPane::accessibilityDisplay: return "Accessibility";
    case SettingsPane::automation: return "Automation";
    case SettingsPane::battery: return "Battery";
    case SettingsPane::wifi: return "Wi-Fi";
    }
    // Reached only for a pane value outside the listed cases.
    return "System";
}

} // namespace

// A null backend is replaced by the system backend for the user id running the app.
FixActions::FixActions(Monitor& monitor, Router& router, Executor& executor, std::shared_ptr<FixBackend> backend,
                       QObject* parent)
    : QObject(parent), monitor_(monitor), router_(router), executor_(executor),
      backend_(backend ? std::move(backend) : std::make_shared<SystemFixBackend>(::getuid()))
{
}

// Unlike the toast and alert setters, this emits every time, even when the same confirmation is
// set again.
void FixActions::setConfirmation(std::optional<Confirmation> confirmation)
{
    confirmation_ = std::move(confirmation);
    Q_EMIT confirmationChanged();
}

void FixActions::setToast(std::optional<std::string> toast)
{
    // The signal goes out only when store returns true.
    if (store(toast_, std::move(toast)))
        Q_EMIT toastChanged();
}

void FixActions::setStuckAlert(std::optional<std::string> app)
{
    if (store(stuckAlert_, std::move(app)))
        Q_EMIT stuckAlertChanged();
}

void FixActions::perform(FixID fix, const std::optional<ProcessGroup>& group)
{
    switch (fix) {
    case FixID::explain:
        // With no group the expanded row is cleared before the processes screen is shown.
        router_.setExpandedID(group ? std::optional(group->id) : std::nullopt);
        router_.setScreen(Screen::processes);
        return;
    case FixID::openSpotlightSettings: openSettings(SettingsPane::spotlight); return;
    case FixID::openLoginItemsSettings: openSettings(SettingsPane::loginItems); return;
    case FixID::openDisplaySettings: openSettings(SettingsPane::displays); return;
    case FixID::openAccessibilityDisplay: openSettings(SettingsPane::accessibilityDisplay); return;
    case FixID::openBatterySettings: openSettings(SettingsPane::battery); return;
    case FixID::openWiFiSettings: openSettings(SettingsPane::wifi); return;
    case FixID::quitApp:
        // Without a group there is nothing to quit, and nothing happens.
        if (group)
            confirmQuit(*group);
        return;
    case FixID::rebuildSpotlightIndex:
        setConfirmation(makeConfirmation(
            "Rebuild the Spotlight index?",
            "macOS will ask for your password. Search results may be incomplete for a few hours while it rebuilds.",
            "Rebuild", false, [this] {
                // Runs only when the confirmation's action is invoked. The outcome is reported
                // with no app name, so alreadyGone would read "It already quit".
                executor_.run(
                    this, [backend = backend_] { return backend->rebuildSpotlightIndex(); },
                    [this](WorkResult<FixOutcome> outcome) {
                        // A thrown exception becomes failed(message), shown as "Couldn't finish: "
                        // followed by its what().
                        report(outcome ? outcome.value() : FixOutcome::failed(outcome.errorMessage()), std::nullopt);
                    });
            }));
        return;
    case FixID::reviewTabs:
        // A group without an app path, or a path browserFromAppPath yields nothing for, leaves the
        // router as it is.
        if (group && group->appPath) {
            if (const auto browser = browserFromAppPath(*group->appPath))
                router_.setBrowser(browser);
        }
        return;
    case FixID::openFerncourt:
        // No done handler is given, so neither a failure nor an exception shows anything.
        executor_.run(this, [backend = backend_] { backend->openFerncourt(); });
        return;
    case FixID::restartMac: confirmRestart(); return;
    }
}

void FixActions::openSettings(SettingsPane pane)
{
    // A failure names the pane, for example "Couldn't open Wi-Fi settings.".
    openOrSay(
        Executor::Lane::shared, [pane](FixBackend& backend) { return backend.open(pane); },
        "Couldn't open " + settingsName(pane) + " settings.");
}

void FixActions::openGuide(const std::string& url)
{
    // The wait may last as long as the browser it starts, so it holds no shared worker.
    openOrSay(
        Executor::Lane::detached, [url](FixBackend& backend) { return backend.openPage(url); },
        "Couldn't open the guide.");
}

void FixActions::openOrSay(Executor::Lane lane, std::function<bool(FixBackend&)> open, std::string failure)
{
    executor_.run(
        lane, this, [backend = backend_, open = std::move(open)] { return open(*backend); },
        [this, failure = std::move(failure)](WorkResult<bool> opened) {
            // A thrown exception and a false return both show the failure text; success shows
            // nothing.
            if (!opened || !opened.value())
                setToast(failure);
        });
}

void FixActions::confirmQuit(const ProcessGroup& group)
{
    const std::string name = Utf8::nameForDisplay(group.displayName);
    // The first attempt is never forced. The group is captured by value, so the stored action does
    // not depend on the caller's copy.
    setConfirmation(makeConfirmation("Quit " + name + "?", name + " may ask you to save your work first.",
                                     "Quit " + name, false, [this, group] { quit(group, false); }));
}

void FixActions::confirmRestart()
{
    setConfirmation(makeConfirmation(
        "Restart your Mac?", "Save your work first. macOS will ask you to confirm.", "Restart\u2026", false, [this] {
            executor_.run(
                this, [backend = backend_] { return backend->restartMac(); },
                [this](WorkResult<FixOutcome> outcome) {
                    // Only a failure or an exception changes the UI, pointing to the manual route;
                    // done, cancelled and the other cases show nothing.
                    if (!outcome || outcome.value().kind() == FixOutcome::Case::failed)
                        setToast("Choose Apple menu > Restart.");
                });
        }));
}

void FixActions::quit(const ProcessGroup& group, bool force)
{
    // A quit waits for its app up to quitTimeout and more, so it holds no shared worker
    // that other screens wait on.
    executor_.run(
        Executor::Lane::detached, this,
        [backend = backend_, group, force] { return backend->quit(group, force, quitTimeout); },
        [this, group, force](WorkResult<FixOutcome> outcome) {
            // An exception from the backend is turned into a failed outcome, so afterQuit sees
            // every result the same way.
            afterQuit(group, force, outcome ? outcome.value() : FixOutcome::failed(outcome.errorMessage()));
        });
}

void FixActions::afterQuit(const ProcessGroup& group, bool force, const FixOutcome& outcome)
{
    qCInfo(fixesLog, "quit outcome: %s", describe(outcome).c_str());
    const std::string name = Utf8::nameForDisplay(group.displayName);
    // Every outcome except stillRunning is toasted under the app's display name, and the monitor
    // is asked to check at once.
    if (outcome.kind() != FixOutcome::Case::stillRunning) {
        report(outcome, name);
        monitor_.checkNow();
        return;
    }
    // An unforced quit that left the app running offers a destructive force quit, whose action
    // calls quit again with force set.
    if (!force) {
        setConfirmation(makeConfirmation(name + " isn't responding.",
                                         "Force quit it? Unsaved work in " + name + " will be lost.", "Force Quit",
                                         true, [this, group] { quit(group, true); }));
        return;
    }
    // The monitor matches the app by its own name; the alert shows it.
    monitor_.setStuckApp(group.displayName);
    monitor_.checkNow();
    // Reached only after a force quit still left the app running.
    setStuckAlert(name);
}

void FixActions::report(const FixOutcome& outcome, const std::optional<std::string>& app)
{
    switch (outcome.kind()) {
    case FixOutcome::Case::done: setToast("Done"); return;
    // For the app "Mail", alreadyGone reads "Mail already quit"; with no name it reads "It already
    // quit".
    case FixOutcome::Case::alreadyGone: setToast(app.value_or("It") + " already quit"); return;
    case FixOutcome::Case::stillRunning: setToast(app.value_or("It") + " is still running"); return;
    case FixOutcome::Case::cancelled: setToast("Cancelled"); return;
    case FixOutcome::Case::refused:
        setToast(app.value_or("That app") + " is protected, so Corvane won't quit it.");
        return;
    case FixOutcome::Case::failed: setToast("Couldn't finish: " + outcome.message()); return;
    }
}

} // namespace corvane
