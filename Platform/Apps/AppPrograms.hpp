#pragma once

#include "Core/InstalledApps.hpp"
#include "Core/StringHash.hpp"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct DesktopApp;

// Which app a process's own program names: the script an interpreter runs, else its
// program, in the modes (the literal options it is started with) the entries start it
// in. Where /proc/PID/exe cannot be read (a process that made itself non-dumpable), the
// program its command line names stands in, as an entry or a launcher script names it.
class ProgramClaims {
public:
    // Whose the processes of a program started with these options are: an app's, or,
    // in a mode a part of the session starts the program in or an entry no app claims
    // names, no app's.
    struct Claim {
        enum class By { app, none };
        std::vector<std::string> options;
        By by = By::app;
        const DesktopApp* app = nullptr;  // the claiming app, with By::app
    };

    // The program a process's path names: itself, or where its exe could not be read, the
    // program its command line names as an entry or a launcher script does.
    std::string_view named(std::string_view path) const;
    // The claim, of the longest options the process's begin with; nullptr when none is
    // made for its program (its path as named() gives it), or none of its modes match.
    const Claim* of(const ProcessIdentity& process) const;

    // The processes of `program` whose options begin with `options` are `app`'s, unless
    // the program is claimed in that mode or in every mode already.
    void claimMode(const std::string& program, const std::vector<std::string>& options, const DesktopApp& app);
    // As claimMode, for the processes of the interpreters given by interpreter() that
    // run the script `script` with options after it.
    void claimScript(const std::string& script, const std::vector<std::string>& options, const DesktopApp& app);
    void interpreter(const std::string& program);
    // The processes of `program` whose options begin with `options` are no app's, unless
    // an app claims a longer mode of it.
    void leave(const std::string& program, const std::vector<std::string>& options);
    // As leave, for the processes of interpreters running the script `script`.
    void leaveScript(const std::string& script, const std::vector<std::string>& options);
    // A command line naming `name` (a bare name, or a path through links, as an entry or a
    // launcher wrote it) runs `program`; a name two programs go by names neither.
    void name(const std::string& name, const std::string& program);

private:
    template <typename Value>
    using Map = StringMap<Value>;
    using Claims = std::vector<Claim>;  // longest options first; no app's first among equals

    static const Claim* matching(const Claims& claims, const std::vector<std::string_view>& options);
    static void insert(Claims& claims, Claim claim);

    Map<Claims> programs_;
    Map<Claims> scripts_;                              // a script, as found and as resolved
    std::set<std::string, std::less<>> interpreters_;  // what the scripts run with
    Map<std::string> names_;                           // empty for a name of several programs
};

} // namespace corvane
