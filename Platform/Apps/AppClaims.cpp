#include "Platform/Apps/AppClaims.hpp"

#include "Platform/Apps/AppFolders.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace corvane {
namespace {

// The entry that names an app claimed by several: a shown one before a hidden one,
// then the shortest name (a suite's own entry over its components': "LibreOffice"
// over "LibreOffice Writer"), then the first in precedence order.
bool preferred(const AppEntry* a, const AppEntry* b)
{
    if (a->displayed != b->displayed)
        return a->displayed;
    return a->name.size() < b->name.size();
}

const AppEntry* best(const std::vector<const AppEntry*>& claimants)
{
    return *std::min_element(claimants.begin(), claimants.end(), preferred);
}

// Among the programs of a shared folder only an app a person starts claims its
// processes: not a part of the session, nor a terminal program.
bool claimsShared(const std::vector<const AppEntry*>& claimants)
{
    return best(claimants)->regular();
}

// The root of an app that is one mode of a shared program: "/usr/bin/x --mode".
std::string modeRoot(std::string root, const std::vector<std::string>& options)
{
    for (const auto& option : options)
        root.append(" ").append(option);
    return root;
}

std::string folderOf(const std::string& file)
{
    return fs::path(file).parent_path().string();
}

// What an entry's own folder may be named for: the app, its entry and its programs.
std::vector<std::string> namesOf(const AppEntry& entry)
{
    std::vector<std::string> names{entry.name, entry.id};
    std::vector<std::string> files{entry.exec.ownFile(), entry.runs.ownFile()};
    files.insert(files.end(), entry.execNames.begin(), entry.execNames.end());
    files.insert(files.end(), entry.runsNames.begin(), entry.runsNames.end());
    for (const auto& file : files) {
        if (!file.empty())
            names.push_back(fs::path(file).filename().string());
    }
    return names;
}

// The programs an entry's processes run (what Exec starts, and what its launcher script
// runs in its place), each with the names a command line gives it.
std::vector<std::pair<const StartedProgram*, const std::vector<std::string>*>> startedBy(const AppEntry& entry)
{
    std::vector<std::pair<const StartedProgram*, const std::vector<std::string>*>> started{{&entry.exec, &entry.execNames}};
    if (!entry.runs.path.empty())
        started.emplace_back(&entry.runs, &entry.runsNames);
    return started;
}

} // namespace

std::shared_ptr<const DesktopAppIndex> AppClaims::index(const std::vector<AppEntry>& entries,
                                                        const std::vector<StartedProgram>& sessionModes,
                                                        const SharedFolders& sharedFolders)
{
    AppClaims claims(entries, sharedFolders);
    claims.claimFolders();
    claims.claimPrograms();
    claims.claimScripts();
    claims.claimEntriesAndServices();
    claims.claimSessionModes(sessionModes);
    return std::move(claims.index_).build();
}

AppClaims::AppClaims(const std::vector<AppEntry>& entries, const SharedFolders& sharedFolders)
    : entries_(entries), sharedFolders_(sharedFolders), index_(sharedFolders)
{
    for (const auto& entry : entries) {
        if (auto file = entry.program().ownFile(); !file.empty())
            programsIn_[folderOf(file)].insert(std::move(file));
    }
    for (const auto& entry : entries) {
        if (const auto folder = appFolder(entry); !folder.empty())
            byFolder_[folder].push_back(&entry);
        for (const auto& [started, names] : startedBy(entry)) {
            if (const auto file = started->ownFile(); !file.empty())
                (started->script.empty() ? byProgram_ : byScript_)[file][started->options].push_back(&entry);
        }
    }
}

std::string AppClaims::appFolder(const AppEntry& entry) const
{
    const auto file = entry.program().ownFile();
    const auto folder = file.empty() ? std::string() : AppFolders::ownFolder(file, namesOf(entry));
    if (folder.empty() || sharedFolders_.holdsOne(folder))
        return {};
    const auto programs = programsIn_.find(folderOf(file));
    return programs == programsIn_.end() || programs->second.size() <= 1 ? folder : std::string();
}

bool AppClaims::inAppFolder(const std::string& program) const
{
    for (auto folder = fs::path(program).parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
        if (byFolder_.contains(folder.string()))
            return true;
    }
    return false;
}

const DesktopApp* AppClaims::made(const AppEntry* entry) const
{
    const auto found = appOf_.find(entry);
    return found == appOf_.end() ? nullptr : found->second;
}

const DesktopApp& AppClaims::makeApp(const std::string& root, const Claimants& claimants, const AppEntry* named)
{
    if (!named)
        named = best(claimants);
    const bool served = !named->service.path.empty();
    const auto& started = served ? named->service : named->program();
    const auto& app = index_.add(DesktopApp{
        {root, named->name, started.path, named->regular(), started.script.empty() ? "" : started.script.front()},
        named->entry,
        named->exec.runsOthers() && !named->terminalEmulator,
        named->regular() && !named->terminalEmulator});
    for (const AppEntry* claimant : claimants)
        appOf_.emplace(claimant, &app);
    return app;
}

void AppClaims::claimFolders()
{
    std::map<std::string, const DesktopApp*> hiddenPrograms;
    for (const auto& [folder, claimants] : byFolder_) {
        if (std::any_of(claimants.begin(), claimants.end(), [](const AppEntry* entry) { return entry->regular(); }))
            index_.claimFolder(folder, makeApp(folder, claimants));
        for (const AppEntry* hidden : claimants) {
            const auto& program = hidden->program();
            if (appOf_.contains(hidden) || !program.script.empty())
                continue;
            auto& app = hiddenPrograms[program.path];
            if (app) {
                appOf_.emplace(hidden, app);
            } else {
                app = &makeApp(program.path, {hidden});
                index_.claimMode(program.path, {}, *app);
            }
        }
    }
}

// A plain entry names the app in every mode. Without one, each mode an app is started
// in is an app of its own, unless they are all one app's: then every mode is that app's
// but those entries no app claims name (a hidden one's). A null app leaves the mode to
// no app. The program's processes in none of these modes are left to its folder.
AppClaims::ModeApps AppClaims::claimModes(const std::string& file, const Modes& modes)
{
    ModeApps claims;
    if (const auto plain = modes.find({}); plain != modes.end()) {
        Claimants all;
        for (const auto& [options, claimants] : modes)
            all.insert(all.end(), claimants.begin(), claimants.end());
        if (claimsShared(plain->second)) {
            const DesktopApp* app = made(plain->second.front());
            claims.emplace_back(std::vector<std::string>{}, app ? app : &makeApp(file, all, best(plain->second)));
        }
        return claims;
    }
    Claimants claiming;
    std::set<const DesktopApp*> apps;  // those made already, null for a mode none is made for
    std::size_t claimingModes = 0;
    for (const auto& [options, claimants] : modes) {
        if (claimsShared(claimants)) {
            claiming.insert(claiming.end(), claimants.begin(), claimants.end());
            apps.insert(made(claimants.front()));
            ++claimingModes;
        }
    }
    if (claimingModes == 0)
        return claims;
    if (claimingModes == 1 || (apps.size() == 1 && *apps.begin())) {
        const DesktopApp* app = *apps.begin();
        if (!app)
            app = &makeApp(file, claiming);
        // Every mode last: the builder drops the claim of a mode that one of every mode covers.
        for (const auto& [options, claimants] : modes)
            claims.emplace_back(options, claimsShared(claimants) ? app : nullptr);
        claims.emplace_back(std::vector<std::string>{}, app);
        return claims;
    }
    for (const auto& [options, claimants] : modes) {
        if (claimsShared(claimants)) {
            const DesktopApp* app = made(claimants.front());
            claims.emplace_back(options, app ? app : &makeApp(modeRoot(file, options), claimants));
        }
    }
    return claims;
}

void AppClaims::claimPrograms()
{
    for (const auto& [path, modes] : byProgram_) {
        if (inAppFolder(path))
            continue;
        for (const auto& [options, app] : claimModes(path, modes)) {
            if (app)
                index_.claimMode(path, options, *app);
            else
                index_.leave(path, options);
        }
    }
}

void AppClaims::claimScripts()
{
    for (const auto& [script, modes] : byScript_) {
        const auto claims = claimModes(script, modes);
        if (claims.empty())
            continue;
        for (const auto& [options, claimants] : modes) {
            for (const AppEntry* claimant : claimants) {
                const auto& started = claimant->exec.ownFile() == script ? claimant->exec : claimant->runs;
                index_.interpreter(started.path);
                for (const auto& name : started.script) {
                    for (const auto& [claimed, app] : claims) {
                        if (app)
                            index_.claimScript(name, claimed, *app);
                        else
                            index_.leaveScript(name, claimed);
                    }
                }
            }
        }
    }
}

// Every entry names an app: one whose program cannot be told apart is still its app
// where a session unit or a window names it. The program the D-Bus service named as a
// regular app starts is that app's in the service's mode, unless an entry claims it so;
// so is the sandbox launcher its entry starts the program through, which waits for it.
// A command line names a program as an entry or its launcher does, or by its file name.
void AppClaims::claimEntriesAndServices()
{
    for (const auto& entry : entries_) {
        const DesktopApp* app = made(&entry);
        if (!app)
            app = &makeApp(entry.id, {&entry});
        index_.claimEntry(entry.id, *app);
        index_.claimWindowClass(entry.windowClass, *app);
        for (const auto& [started, names] : startedBy(entry)) {
            if (!started->script.empty() || !started->launcher.empty() || started->path.empty())
                continue;
            for (const auto& name : *names)
                index_.name(name, started->path);
            index_.name(fs::path(started->path).filename().string(), started->path);
        }
        if (!app->app.regular)
            continue;
        if (!entry.service.path.empty())
            index_.claimMode(entry.service.path, entry.service.options, *app);
        if (!entry.exec.launcher.empty())
            index_.claimMode(entry.exec.launcher, entry.exec.launcherOptions, *app);
    }
}

// A program a part of the session starts with options of its own (a file manager
// drawing the desktop) is no app's in that mode.
void AppClaims::claimSessionModes(const std::vector<StartedProgram>& sessionModes)
{
    for (const auto& mode : sessionModes)
        index_.leave(mode.path, mode.options);
}

} // namespace corvane
