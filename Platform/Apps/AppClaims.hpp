#pragma once

#include "Platform/Apps/AppEntries.hpp"
#include "Platform/Apps/DesktopAppIndex.hpp"
#include "Platform/Apps/SharedFolders.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// Builds the index of which app claims which process from what the entries say
// (DesktopAppIndex lists the evidence in order). An entry's own files (its script, else
// its program, and what its launcher script runs in its place) claim
// - by their folder, when that folder is the app's own (AppFolders: its name names the
//   app) and no shared folder nor one holding a shared folder (SharedFolders), and no
//   folder the different programs of several entries lie in (a libexec folder, a
//   runtime's bin). A folder only hidden entries name is no app's: it may hold the
//   session's other programs. Their program is;
// - else by name, in the modes the entries start it in: a plain entry names the
//   app in every mode, as do entries that are all one app's but in the modes entries
//   no app claims name; otherwise each mode is an app of its own. A script claims the
//   processes of the interpreters that run it.
// An entry's D-Bus service program and the sandbox launcher it starts its program
// through claim in their modes too, and the modes a part of the session starts a
// program in are no app's. Its StartupWMClass and id name its windows.
class AppClaims {
public:
    static std::shared_ptr<const DesktopAppIndex> index(const std::vector<AppEntry>& entries,
                                                        const std::vector<StartedProgram>& sessionModes,
                                                        const SharedFolders& sharedFolders);

private:
    using Claimants = std::vector<const AppEntry*>;
    using Modes = std::map<std::vector<std::string>, Claimants>;  // by the options a program is started with
    using ModeApps = std::vector<std::pair<std::vector<std::string>, const DesktopApp*>>;

    AppClaims(const std::vector<AppEntry>& entries, const SharedFolders& sharedFolders);

    // The folder of an entry's app that takes its other programs: its own folder
    // (AppFolders) where that is no shared folder nor one holding one, nor one the files
    // of several entries lie in; empty for none.
    std::string appFolder(const AppEntry& entry) const;
    // Whether a program lies in a folder an app claims.
    bool inAppFolder(const std::string& program) const;
    // The app already made for an entry; nullptr when none is.
    const DesktopApp* made(const AppEntry* entry) const;
    // `named`: the entry that names it, the best of the claimants unless given.
    const DesktopApp& makeApp(const std::string& root, const Claimants& claimants, const AppEntry* named = nullptr);

    void claimFolders();
    ModeApps claimModes(const std::string& file, const Modes& modes);
    void claimPrograms();
    void claimScripts();
    void claimEntriesAndServices();
    void claimSessionModes(const std::vector<StartedProgram>& sessionModes);

    const std::vector<AppEntry>& entries_;
    const SharedFolders& sharedFolders_;
    DesktopAppIndex::Builder index_;
    std::map<std::string, std::set<std::string>> programsIn_;  // entries' own files by folder
    std::map<std::string, Claimants> byFolder_;                // the entries of each app folder
    std::map<std::string, Modes> byProgram_, byScript_;        // the entries of each own file, by mode
    std::map<const AppEntry*, const DesktopApp*> appOf_;
};

} // namespace corvane
