/*
 * Reads the person's display and bus from the environment, then carries out one Quit of an app.
 * The constructor turns the plan's targets and followers into tracked state and asks at once. ask
 * matches listed windows to targets by walking each window owner's parent chain, activates a bus
 * quit action where a name speaks for a target, else closes that target's windows, and sends
 * SIGTERM to the rest. followUp is then called repeatedly: it checks which targets and followers
 * have gone, lists windows again only while a watched target still waits, and signals whatever has
 * stayed windowless or alone for `lingering`.
 */
#include "Platform/Quit/QuitRequest.hpp"

#include "Platform/Quit/GtkQuitActionClient.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>

namespace fs = std::filesystem;

namespace corvane {

QuitSession QuitSession::fromEnvironment()
{
    // An unset variable reads as an empty string: an empty display keeps TopLevelWindows from
    // connecting, and an empty bus address skips the ask by app id.
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return {variable("DISPLAY"), variable("DBUS_SESSION_BUS_ADDRESS")};
}

namespace RunningApps {

QuitRequest::QuitRequest(fs::path procRoot, std::vector<AppMember> members, QuitPlan plan, const std::string& appId,
                         const QuitSession& session)
    : procRoot_(std::move(procRoot)), members_(std::move(members)), clock_(session.clock),
      askWithin_(session.askWithin), answerWithin_(session.answerWithin)
{
    // Every target starts unwatched and unsignalled; ask marks the ones it reached through windows
    // it saw.
    for (const std::size_t member : plan.targets)
        targets_.push_back({member, false, false, std::nullopt});
    for (auto& follower : plan.followers)
        followers_.push_back({std::move(follower), false, std::nullopt});
    // One deadline covers connecting to the display, listing, and every bus call, so all of them
    // share a single askWithin_. The windows object must exist before ask, which lists through it.
    const Deadline deadline = Deadline::in(askWithin_);
    windows_ = std::make_unique<TopLevelWindows>(session.display, deadline, procRoot_);
    ask(appId, session.busAddress, deadline);
}

std::optional<std::size_t> QuitRequest::targetOf(const TopLevelWindow& window) const
{
    const auto& owner = window.owner;
    // A window matches a member only when pid and start time both agree, so a later process that
    // took the same pid never claims it; a window with no known owner matches nothing.
    const auto member = std::find_if(members_.begin(), members_.end(), [&](const AppMember& m) {
        return owner && m.pid == owner->pid && m.started == owner->started;
    });
    return member == members_.end() ? std::nullopt : targetOf(static_cast<std::size_t>(member - members_.begin()));
}

// Climbs ppid links from the member until it reaches a target. The walk takes at most
// members_.size() + 1 steps, so a cycle of parent pids (A under B, B under A) ends in nothing
// rather than looping. A parent that is not a member also ends it with nothing.
std::optional<std::size_t> QuitRequest::targetOf(std::size_t member) const
{
    // Bounded by the members, as a parent's pid read from /proc is no proof of a tree.
    for (std::size_t step = 0; step <= members_.size(); ++step) {
        const auto target = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.member == member; });
        if (target != targets_.end())
            return static_cast<std::size_t>(target - targets_.begin());
        const int32_t parent = members_[member].ppid;
        // Parents are found by pid alone, since ppid carries no start time.
        const auto found = std::find_if(members_.begin(), members_.end(), [&](const AppMember& m) { return m.pid == parent; });
        if (found == members_.end())
            return std::nullopt;
        member = static_cast<std::size_t>(found - members_.begin());
    }
    return std::nullopt;
}

std::vector<std::size_t> QuitRequest::spokenFor(int32_t pid) const
{
    // The bus tells a pid alone, as it read it when the owner connected.
    const auto member = std::find_if(members_.begin(), members_.end(), [&](const AppMember& m) { return m.pid == pid; });
    // A name owned by a process outside the app speaks for no target.
    if (member == members_.end())
        return {};
    if (const auto target = targetOf(static_cast<std::size_t>(member - members_.begin())))
        return {*target};
    // An owner under no target speaks for every target: with three targets this gives {0, 1, 2}.
    std::vector<std::size_t> every(targets_.size());
    std::iota(every.begin(), every.end(), std::size_t{0});
    return every;
}

void QuitRequest::ask(const std::string& appId, const std::string& busAddress, const Deadline& deadline)
{
    // A display that fails to list counts as showing no windows, so targets then fall to the ask
    // by id or to SIGTERM.
    const auto shown = windows_->list(deadline).value_or(std::vector<TopLevelWindow>{});
    // Keyed by target index, so targets are visited in ascending order.
    std::map<std::size_t, std::vector<const TopLevelWindow*>> windowsOf;
    for (const auto& window : shown) {
        if (const auto target = targetOf(window))
            windowsOf[*target].push_back(&window);
    }
    // The bus is reached only when some name is to be asked, so that one that never
    // answers holds no Quit of an app it could not help with.
    std::optional<GtkQuitActionClient> bus;
    std::map<std::string, std::vector<std::size_t>> activated;  // by name: the targets it spoke for; none when it failed
    // Each name is tried at most once per ask, and later windows naming it reuse the answer. The
    // returned reference stays valid, as std::map nodes never move. An owner that speaks for no
    // target, or a name that does not export the action path, yields an empty list and is never
    // activated.
    const auto activate = [&](const std::string& name, const std::string& path) -> const std::vector<std::size_t>& {
        if (const auto known = activated.find(name); known != activated.end())
            return known->second;
        // A bus or an app that gives no answer leaves time to close the windows instead.
        if (!bus)
            bus.emplace(busAddress, deadline.within(answerWithin_));
        std::vector<std::size_t> spoken;
        // The owner lookup and the activation are bounded by the whole deadline; only the
        // handshake and the export check are held to answerWithin_.
        if (const auto owner = bus->owner(name, deadline)) {
            spoken = spokenFor(*owner);
            if (spoken.empty() || !bus->exports(name, path, deadline.within(answerWithin_)))
                spoken.clear();
            else
                bus->activate(name, path, deadline);
        }
        return activated.emplace(name, std::move(spoken)).first->second;
    };

    std::vector<bool> asked(targets_.size(), false);
    for (const auto& entry : windowsOf) {
        const std::size_t t = entry.first;
        const auto& windows = entry.second;
        // any_of stops at the first window whose name's activation covered this target. A window
        // with no bus name, or whose name spoke only for other targets, does not count.
        const bool viaAction = std::any_of(windows.begin(), windows.end(), [&](const TopLevelWindow* window) {
            if (window->busName.empty() || deadline.passed())
                return false;
            const auto& spoken = activate(window->busName, window->objectPath);
            return std::find(spoken.begin(), spoken.end(), t) != spoken.end();
        });
        // Once the deadline has passed, this target and every later one are neither closed nor
        // marked, and so get SIGTERM below.
        if (!viaAction && deadline.passed())
            break;
        if (!viaAction) {
            for (const TopLevelWindow* window : windows)
                windows_->close(window->id);
        }
        // Watched whether reached by its action or by closing its windows, so followUp can signal
        // it once its windows have gone.
        targets_[t].watched = asked[t] = true;
    }
    // Without X11 windows the app may still show its own (on Wayland), and be reached by its id.
    if (windowsOf.empty() && !appId.empty() && !busAddress.empty() && !deadline.passed()) {
        for (const std::size_t t : activate(appId, GtkQuitActionClient::objectPath(appId)))
            asked[t] = true;
    }
    // Whatever was not reached through an action or its windows gets SIGTERM now. This includes a
    // target with no windows, and every target when neither display nor bus helped.
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        if (!asked[t])
            signal(procRoot_, members_[targets_[t].member], SIGTERM);
    }
}

bool QuitRequest::lingered(std::optional<Duration>& since, bool still, Duration now) const
{
    // The start time lasts only while the condition holds without a break. With lingering at 5 s:
    // windowless at 10 s and 14 s gives false, and at 15 s gives true. A window showing again at
    // 12 s clears the count, so the next windowless poll starts it afresh.
    if (!still) {
        since.reset();
        return false;
    }
    if (!since)
        since = now;
    return now - *since >= lingering;
}

bool QuitRequest::followUp()
{
    // Read once, so every lingering check in this call uses the same instant.
    const Duration now = clock_->now();
    std::vector<bool> ended(targets_.size());
    bool waiting = false;  // for a copy whose windows are watched
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        ended[t] = gone(targets_[t].member);
        waiting = waiting || (targets_[t].watched && !targets_[t].signalled && !ended[t]);
    }
    std::set<std::size_t> withWindows;
    // Nothing is listed unless some watched, unsignalled target still runs; otherwise withWindows
    // stays empty, and the check below cannot hold for any target.
    if (waiting) {
        // Each follow-up listing gets a fresh askWithin_ of its own.
        const auto shown = windows_->list(Deadline::in(askWithin_));
        // A display that no longer answers shows nothing of how the app took the request.
        for (auto& target : targets_)
            target.watched = target.watched && shown.has_value();
        for (const auto& window : shown.value_or(std::vector<TopLevelWindow>{})) {
            if (const auto target = targetOf(window))
                withWindows.insert(*target);
        }
    }
    for (std::size_t t = 0; t < targets_.size(); ++t) {
        auto& target = targets_[t];
        if (target.watched && !target.signalled && !ended[t] && lingered(target.since, !withWindows.contains(t), now)) {
            signal(procRoot_, members_[target.member], SIGTERM);
            target.signalled = true;
        }
    }

    // Done needs every target ended and, below, every follower gone. A signalled target that still
    // runs keeps this false.
    bool allEnded = std::find(ended.begin(), ended.end(), false) == ended.end();
    for (auto& follower : followers_) {
        if (gone(follower.follows.member))
            continue;
        allEnded = false;
        const auto& targets = follower.follows.targets;
        // A follower with no targets counts as alone at once, since all_of over an empty list is
        // true.
        const bool alone = std::all_of(targets.begin(), targets.end(), [&](std::size_t member) { return gone(member); });
        // Each follower is signalled at most once; after that it is only waited for.
        if (!follower.signalled && lingered(follower.since, alone, now)) {
            signal(procRoot_, members_[follower.follows.member], SIGTERM);
            follower.signalled = true;
        }
    }
    return allEnded;
}

} // namespace RunningApps
} // namespace corvane
