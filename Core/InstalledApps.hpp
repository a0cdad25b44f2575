#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// An installed application outside any ".app" bundle, as the desktop knows it.
struct InstalledApp {
    // The group key: the folder the app's program lies in when the app has one of
    // its own, else that program (with the options of the one mode of it the app
    // is), else its entry's id.
    std::string root;
    std::string name;     // what the user calls it
    std::string program;  // the program the app starts; empty when it could not be found
    // An app a person starts and works in, in a window of its own: listed among the
    // desktop's applications, not a part of the session the desktop keeps hidden (a
    // window manager, a shell), nor a program that runs in a terminal.
    bool regular = true;
    // The script `program` runs, as found where the entry names it: the kernel names its
    // processes after it. Empty for none.
    std::string script{};

    bool operator==(const InstalledApp&) const = default;
};

// What tells one process's app: the program it runs, how and where it was started,
// and the session unit it runs in.
struct ProcessIdentity {
    int32_t pid = 0;
    int32_t ppid = 0;
    double startTime = 0;        // seconds after boot: with the pid, what names the process
    // The executable; where it cannot be read, what the command line says it is: an
    // absolute argv[0], else a bare one that the kernel's name for it begins, else that name.
    std::string_view path;
    // The command line's leading arguments, argv[0] first, each ended by a NUL, as
    // /proc/PID/cmdline holds them (cut after a few); empty when unknown.
    std::string_view arguments;
    std::string_view scope;      // the entry id its session unit names; empty when none does
    // Its controlling terminal's device number; 0 for none. One it does not share with
    // its parent was given it at a prompt.
    int32_t terminal = 0;

    // The arguments after argv[0].
    std::vector<std::string_view> options() const;
};

// Which installed application each process belongs to.
class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // The app of each process of one table, in the table's order: nullptr where no app
    // claims it. A process's parent is looked for in the same table, so give it whole.
    // Answers stay valid as long as this object lives.
    virtual std::vector<const InstalledApp*> owners(const std::vector<ProcessIdentity>& table) const = 0;
};

} // namespace corvane
