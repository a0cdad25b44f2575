/*
 * Builds the user's running applications from /proc and carries out their quits. list reads every
 * process the user owns and gives the whole table to the installed-app lookup at once. It then
 * reads each matched process again as an AppMember and groups the members by bundle or by app
 * root. Each ProcApplication keeps its members and updates its primary one as each is added.
 * terminate hands a copy of the members and a fresh QuitPlan to a QuitRequest, whose follow-ups
 * isTerminated drives; forceTerminate drops that request and sends SIGKILL to every member.
 */
#include "Platform/Quit/RunningApps.hpp"

#include "Core/AppGrouper.hpp"
#include "Core/PropertyList.hpp"
#include "Core/Text.hpp"
#include "Platform/Apps/AppScope.hpp"
#include "Platform/Apps/DesktopAppIndex.hpp"
#include "Platform/ProcFS.hpp"
#include "Platform/ProcProcessSource.hpp"

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace corvane::RunningApps {

namespace {

// How the app presents itself, as its bundle's Info.plist says.
ActivationPolicy readActivationPolicy(const std::string& bundle)
{
    // LSBackgroundOnly wins when both keys are true; a plist that is missing or unreadable gives
    // regular.
    const auto list = PropertyList::read(fs::path(bundle) / "Contents/Info.plist");
    if (list && list->boolean("LSBackgroundOnly").value_or(false))
        return ActivationPolicy::prohibited;
    if (list && list->boolean("LSUIElement").value_or(false))
        return ActivationPolicy::accessory;
    return ActivationPolicy::regular;
}

} // namespace

ProcApplication::ProcApplication(fs::path procRoot, std::string bundle, ActivationPolicy policy, std::string program,
                                 std::string appId, QuitSession session)
    : procRoot_(std::move(procRoot)), bundle_(std::move(bundle)), policy_(policy), program_(std::move(program)),
      appId_(std::move(appId)), session_(std::move(session))
{
}

void ProcApplication::add(AppMember member)
{
    members_.push_back(std::move(member));
    // Members running program_ rank first (false sorts before true), then by start ticks. With
    // program "/usr/bin/viewer", a helper started at 100 and the viewer at 200, the viewer wins:
    // (false, 200) < (true, 100). The strict < keeps the earlier added on a tie, and the first add
    // compares a member with itself.
    const auto rank = [this](const AppMember& m) { return std::pair(m.executable != program_, m.started); };
    if (rank(members_.back()) < rank(members_[primary_]))
        primary_ = members_.size() - 1;
}

std::vector<const AppMember*> ProcApplication::quitTargets() const
{
    std::vector<const AppMember*> targets;
    // The plan is worked out afresh from the current members on each call.
    for (const std::size_t member : QuitPlan::of(members_, program_).targets)
        targets.push_back(&members_[member]);
    return targets;
}

void ProcApplication::terminate()
{
    // A new terminate replaces any earlier request and asks again. The members are copied in, so
    // one added later is not part of this quit.
    request_ = std::make_unique<QuitRequest>(procRoot_, members_, QuitPlan::of(members_, program_), appId_, session_);
}

void ProcApplication::forceTerminate()
{
    // Dropping the request first stops follow-ups, so isTerminated then checks every member.
    request_.reset();
    for (const auto& member : members_)
        signal(procRoot_, member, SIGKILL);
}

bool ProcApplication::isTerminated() const
{
    // followUp may send signals, so this const query also acts on the app.
    if (request_)
        return request_->followUp();
    return std::all_of(members_.begin(), members_.end(),
                       [this](const AppMember& member) { return hasEnded(procRoot_, member); });
}

std::vector<Workspace::Application> list(const fs::path& procRoot, const AppLookup& installed, uint32_t user,
                                         int32_t self, const QuitSession& session)
{
    std::vector<int32_t> pids;
    // A proc root that cannot be listed gives no applications rather than an error.
    try {
        pids = ProcFS::listPids(procRoot);
    } catch (const fs::filesystem_error&) {
        return {};
    }

    // What the lookup is given of each of the user's processes: all of them at once, as a
    // process may be its parent's app's.
    struct Row {
        int32_t pid;
        ProcFS::Stat stat;
        std::string executable, arguments, scope;
    };
    std::vector<Row> rows;
    for (const int32_t pid : pids) {
        const auto stat = ProcFS::stat(procRoot, pid);
        const auto thread = stat ? ProcFS::runningThread(procRoot, pid, *stat) : std::nullopt;
        // A process whose stat or running thread cannot be read is skipped, as is one with another
        // effective user; later reads go through that thread.
        if (!thread || ProcFS::effectiveUID(procRoot, pid) != user)
            continue;
        if (auto executable = ProcFS::executablePath(procRoot, *thread))
            rows.push_back({pid, *stat, std::move(*executable), ProcFS::arguments(procRoot, *thread),
                            AppScope::ofProcess(procRoot, *thread)});
    }
    // Start ticks become seconds for the lookup; the tick rate is read once for the program's
    // lifetime.
    static const double ticks = static_cast<double>(ProcProcessSource::Units::system().ticksPerSecond);
    std::vector<ProcessIdentity> table;
    table.reserve(rows.size());
    for (const auto& row : rows)
        table.push_back({row.pid, row.stat.ppid, static_cast<double>(row.stat.startTicks) / ticks, row.executable,
                         row.arguments, row.scope, row.stat.terminal});
    // owners lines up with rows: owners[i] is rows[i]'s installed app, or null.
    const auto owners = installed.owners(table);

    std::map<std::string, ActivationPolicy> policies;
    std::map<std::string, std::shared_ptr<ProcApplication>> appsByRoot;
    std::vector<Workspace::Application> apps;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int32_t pid = rows[i].pid;
        const auto bundle = AppGrouper::outermostApp(rows[i].executable);
        // A process inside a bundle is never given to an installed app.
        const InstalledApp* app = bundle ? nullptr : owners[i];
        if (pid == self || (!bundle && !app))
            continue;
        // What was read is this process's only if its pid still names it, it still
        // runs, and it is still the user's.
        auto read = AppMember::read(procRoot, pid);
        // Comparing start ticks with the first read catches a pid reused between the two reads.
        if (!read || read->started != rows[i].stat.startTicks || hasEnded(procRoot, *read)
            || ProcFS::effectiveUID(procRoot, pid) != user)
            continue;
        AppMember member = std::move(*read);

        // Each bundled process becomes an application of its own with no program or app id. Each
        // bundle's policy is read once per listing.
        if (bundle) {
            auto policy = policies.find(*bundle);
            if (policy == policies.end())
                policy = policies.emplace(*bundle, readActivationPolicy(*bundle)).first;
            auto application = std::make_shared<ProcApplication>(procRoot, *bundle, policy->second, "", "", session);
            application->add(std::move(member));
            apps.push_back(std::move(application));
            continue;
        }
        // Members are grouped by app root, and apps keeps the order in which each root was first
        // met.
        auto& application = appsByRoot[app->root];
        if (!application) {
            // A part of the session or a terminal program is not an app a person quits.
            const auto policy = app->regular ? ActivationPolicy::regular : ActivationPolicy::prohibited;
            const DesktopApp* entry = installed.index().byRoot(app->root);
            // The app id is the entry file's stem: "org.example.Viewer.desktop" gives
            // "org.example.Viewer".
            application = std::make_shared<ProcApplication>(procRoot, app->root, policy, app->program,
                                                            entry ? entry->entry.stem().string() : "", session);
            apps.push_back(application);
        }
        application->add(std::move(member));
    }
    return apps;
}

} // namespace corvane::RunningApps
