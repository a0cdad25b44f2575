/*
 * Decides each process's app by the evidence order the header gives: windows are keyed by owner,
 * each process is tried against its program, unit, windows and folder into an Own, AppParents
 * passes apps down to children, and the results become InstalledApp pointers. Builder fills the
 * one index it holds, checks each claim names an app it added, and build() hands it out as const.
 */
#include "Platform/Apps/DesktopAppIndex.hpp"

#include "Platform/Apps/AppParents.hpp"
#include "Platform/Apps/ProgramKinds.hpp"
#include "Platform/ProcProcessSource.hpp"

#include <map>
#include <stdexcept>

namespace corvane {

// This runs for every process on every tick: a process whose program no entry names
// costs a few lookups and no allocation.
std::vector<const InstalledApp*> DesktopAppIndex::owners(const std::vector<ProcessIdentity>& table,
                                                         const std::vector<TopLevelWindow>& windows) const
{
    // A window's owner as the process table names it: by pid and start time in seconds.
    static const double ticks = static_cast<double>(ProcProcessSource::Units::system().ticksPerSecond);
    // Keyed by pid and start time, so a process that later takes a window owner's pid does not
    // match. started is in clock ticks: 250 at 100 per second gives 2.5 seconds, compared exactly
    // with the table's startTime below.
    std::map<std::pair<int32_t, double>, const DesktopApp*> held;
    // A window that only names its process itself makes no member: the client may say anything.
    for (const auto& window : windows) {
        if (window.owner->namedOnly)
            continue;
        if (const DesktopApp* app = windows_.of(window))
            held.emplace(std::pair(window.owner->pid, static_cast<double>(window.owner->started) / ticks), app);
    }
    std::vector<AppParents::Own> own(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A copy, so later lookups use the named program while the table given to AppParents stays
        // as it is.
        ProcessIdentity process = table[i];
        process.path = programs_.named(process.path);
        if (const ProgramClaims::Claim* claim = programs_.of(process)) {
            // A claim decides either way: By::none marks the process decided with no app, so
            // AppParents never gives it its parent's app.
            own[i] = {true, claim->by == ProgramClaims::Claim::By::app ? claim->app : nullptr};
            continue;
        }
        const DesktopApp* app = scopes_.of(process);
        // Window evidence counts only for a process with no controlling terminal that is no shell
        // or multiplexer.
        if (!app && process.terminal == 0 && !isShellOrMultiplexer(process.path)) {
            const auto window = held.find({process.pid, process.startTime});
            app = window == held.end() ? nullptr : window->second;
        }
        if (!app)
            app = folders_.of(process.path);
        // Only a found app decides; a process with none stays open to take its parent's app.
        own[i] = {app != nullptr, app};
    }
    const auto apps = AppParents::apps(table, own);
    std::vector<const InstalledApp*> owners(table.size(), nullptr);
    for (std::size_t i = 0; i < table.size(); ++i)
        owners[i] = apps[i] ? &apps[i]->app : nullptr;
    return owners;
}

const DesktopApp* DesktopAppIndex::byEntry(std::string_view id) const
{
    return scopes_.entry(id);
}

const DesktopApp* DesktopAppIndex::byRoot(std::string_view root) const
{
    const auto found = roots_.find(root);
    return found == roots_.end() ? nullptr : found->second;
}

DesktopAppIndex::Builder::Builder(SharedFolders sharedFolders)
    : index_(new DesktopAppIndex(std::move(sharedFolders)))
{
}

const DesktopApp& DesktopAppIndex::Builder::add(DesktopApp app)
{
    // A second app with a known root is dropped and the first returned.
    if (const DesktopApp* known = index_->byRoot(app.app.root))
        return *known;
    const auto& added = index_->apps_.emplace_back(std::move(app));
    index_->roots_.emplace(added.app.root, &added);
    return added;
}

// A claim naming an app of another index would dangle once that index is gone.
const DesktopApp& DesktopAppIndex::Builder::owned(const DesktopApp& app) const
{
    // Compares addresses, so a copy of an added app, or an app of another index with the same
    // root, throws.
    if (index_->byRoot(app.app.root) != &app)
        throw std::invalid_argument("claim for an app the index does not hold: " + app.app.root);
    return app;
}

void DesktopAppIndex::Builder::claimFolder(const std::string& folder, const DesktopApp& app)
{
    index_->folders_.claim(folder, owned(app));
}

void DesktopAppIndex::Builder::claimEntry(const std::string& id, const DesktopApp& app)
{
    index_->scopes_.claim(id, owned(app));
    // owned(app) on the line above has already checked this app.
    index_->windows_.claimEntry(id, app);
}

void DesktopAppIndex::Builder::claimWindowClass(const std::string& windowClass, const DesktopApp& app)
{
    index_->windows_.claimClass(windowClass, owned(app));
}

void DesktopAppIndex::Builder::claimMode(const std::string& program, const std::vector<std::string>& options,
                                         const DesktopApp& app)
{
    index_->programs_.claimMode(program, options, owned(app));
}

void DesktopAppIndex::Builder::claimScript(const std::string& script, const std::vector<std::string>& options,
                                           const DesktopApp& app)
{
    index_->programs_.claimScript(script, options, owned(app));
}

void DesktopAppIndex::Builder::interpreter(const std::string& program)
{
    index_->programs_.interpreter(program);
}

void DesktopAppIndex::Builder::leave(const std::string& program, const std::vector<std::string>& options)
{
    index_->programs_.leave(program, options);
}

void DesktopAppIndex::Builder::leaveScript(const std::string& script, const std::vector<std::string>& options)
{
    index_->programs_.leaveScript(script, options);
}

void DesktopAppIndex::Builder::name(const std::string& name, const std::string& program)
{
    index_->programs_.name(name, program);
}

std::shared_ptr<const DesktopAppIndex> DesktopAppIndex::Builder::build() &&
{
    // Moves the index out; after this the builder holds none.
    return std::move(index_);
}

} // namespace corvane
