#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane {

// What a command (a desktop entry's Exec line, a D-Bus service's, an autostart list's
// line) starts: the program its processes run, with the literal options after it.
// A script runs as its interpreter with the script's path among the arguments, so
// for a script the program is its interpreter. A sandbox launcher (bwrap, unshare)
// leads to the program it starts; so do env (after its options and NAME=value
// assignments) and a shell given "-c" (the last simple command of its text), which run
// it in their place, when they name it by an absolute path or by a bare name found on
// the search path. A shell text that cannot be read for sure (a pipe, a substitution, a
// redirection, a compound command) stays the shell.
struct StartedProgram {
    std::string path;                  // resolved; empty when it could not be found
    std::vector<std::string> options;  // for a script, those after the script
    std::vector<std::string> script;   // the script, as found and as resolved; empty for none
    std::string launcher;              // the sandbox launcher starting it, resolved; empty for none
    std::vector<std::string> launcherOptions;  // all it is given, the program among them
    std::string wrapper;  // env or the shell running it in its place, resolved; empty for none

    // The program a command's arguments start, found on `searchPath` and followed
    // through links; a script's interpreter is read from its "#!" line.
    static StartedProgram of(const std::vector<std::string>& arguments,
                             const std::vector<std::filesystem::path>& searchPath);

    // It starts a script, a program that runs what it is given (isRunner; env or a shell
    // leading to the program, which may wait for it or run more first), or a program in a
    // sandbox, which may show it under another path.
    bool runsOthers() const;
    // The file whose processes are its own: the script, else the program; empty for a
    // runner given no script (a bare shell, a launcher) and for what could not be found.
    std::string ownFile() const;
};

} // namespace corvane
