#pragma once

#include "Core/InstalledApps.hpp"
#include "Core/StringHash.hpp"
#include "Platform/Apps/AppFolders.hpp"
#include "Platform/Apps/AppPrograms.hpp"
#include "Platform/Apps/AppScope.hpp"
#include "Platform/Apps/AppWindows.hpp"
#include "Platform/Apps/SharedFolders.hpp"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

// One installed desktop application and the desktop entry it was found through.
struct DesktopApp {
    InstalledApp app;
    std::filesystem::path entry;
    // Its session unit names the processes no program claims: the app's own program
    // runs what it is given (a sandbox's launcher, an interpreter), and it is no
    // terminal, whose unit holds whatever a person starts from it.
    bool unitDecides = false;
    // What its processes start is its own: it is an app a person works in and no
    // terminal, whose children run what a person types.
    bool holdsChildren = false;
};

// The installed desktop applications as the entries held them at one moment, and which
// app each process is. Never changes once built, so any thread may read it.
//
// A process is an app's by the evidence the desktop itself uses, strongest first; the
// first that names an app, or names none for certain, decides:
//  1. Its program (ProgramClaims): the program an entry starts, wherever it lies, in the
//     entry's modes; a script through the interpreter running it; what a launcher script
//     execs in its place (LauncherScript); the program a sandbox launcher in Exec starts,
//     and that launcher; a D-Bus service named for the app. A mode the session starts a
//     program in, or an entry no app claims names, is no app's. Where /proc/PID/exe
//     cannot be read, the program the command line names stands in.
//  2. Its session unit or scope, where the session made one for the app (AppScope):
//     only for an app whose unit decides, and never for a process started at a prompt
//     (it has a controlling terminal) nor a shell or multiplexer, which share the unit
//     of the terminal they run in.
//  3. A window it holds that names the app's entry (AppWindows): only for a process not
//     started at a prompt, and where the display's server tells which process made it.
//  4. The app's own folder (AppFolders): a program in it, or below it up to the first
//     shared folder (SharedFolders), unless it is a shell or multiplexer. Lying in any
//     other folder, however near the app's program, is no evidence.
//  5. Its parent's app (AppParents), through any number of generations, where the parent
//     holds its children and the process was not started at a prompt the app shows.
// A process the person started at a prompt or from a job is so an app's only by its
// program, its folder or its parent being the app's. Every member found so may be
// signalled: Quit asks each copy through its windows where it shows any, else by SIGTERM,
// and Force Quit ends every member; each is known by pid and start time, so a signal
// never lands on a process that took its pid since.
class DesktopAppIndex {
public:
    class Builder;

    // The app of each process of `table`, as above, with the windows shown now.
    std::vector<const InstalledApp*> owners(const std::vector<ProcessIdentity>& table,
                                            const std::vector<TopLevelWindow>& windows = {}) const;
    // The app of a desktop entry id: "firefox-esr" for firefox-esr.desktop.
    const DesktopApp* byEntry(std::string_view id) const;
    // The app with this root.
    const DesktopApp* byRoot(std::string_view root) const;

private:

    explicit DesktopAppIndex(SharedFolders sharedFolders) : folders_(std::move(sharedFolders)) {}

    std::deque<DesktopApp> apps_;  // a deque keeps the claims' pointers valid while it grows
    StringMap<const DesktopApp*> roots_;
    ProgramClaims programs_;
    ScopeClaims scopes_;
    WindowClaims windows_;
    FolderClaims folders_;
};

// Makes an index. Every claim names an app this builder added, and a program's claims
// stay in the order the lookup tries them, whatever order they are made in.
class DesktopAppIndex::Builder {
public:
    explicit Builder(SharedFolders sharedFolders);

    // An app, one per root: the app already added with this root, if any.
    const DesktopApp& add(DesktopApp app);
    // The processes whose program lies in `folder`, or on the walk out from their
    // program's folder meet it before any shared folder, are `app`'s.
    void claimFolder(const std::string& folder, const DesktopApp& app);
    // `app` is the app of the entry with this id, of the processes its session unit
    // names where its unit decides, and of the windows naming the entry.
    void claimEntry(const std::string& id, const DesktopApp& app);
    // The windows whose WM_CLASS is `windowClass` are `app`'s.
    void claimWindowClass(const std::string& windowClass, const DesktopApp& app);
    // The claims of programs and scripts, each for an app this builder added.
    void claimMode(const std::string& program, const std::vector<std::string>& options, const DesktopApp& app);
    void claimScript(const std::string& script, const std::vector<std::string>& options, const DesktopApp& app);
    void interpreter(const std::string& program);
    void leave(const std::string& program, const std::vector<std::string>& options);
    void leaveScript(const std::string& script, const std::vector<std::string>& options);
    void name(const std::string& name, const std::string& program);

    std::shared_ptr<const DesktopAppIndex> build() &&;

private:
    const DesktopApp& owned(const DesktopApp& app) const;

    std::shared_ptr<DesktopAppIndex> index_;
};

// An index with the windows shown at one moment: the one answer the process table,
// the app's rows, a Quit and the report all take.
class AppLookup final : public InstalledApps {
public:
    AppLookup(std::shared_ptr<const DesktopAppIndex> index, std::vector<TopLevelWindow> windows = {})
        : index_(std::move(index)), windows_(std::move(windows))
    {
    }

    std::vector<const InstalledApp*> owners(const std::vector<ProcessIdentity>& table) const override
    {
        return index_->owners(table, windows_);
    }
    const DesktopAppIndex& index() const { return *index_; }

private:
    std::shared_ptr<const DesktopAppIndex> index_;
    std::vector<TopLevelWindow> windows_;
};

} // namespace corvane
