#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace corvane::test {

// How long a test waits for a state a real program or server is to reach: only a hang
// takes this long, however loaded the machine.
constexpr std::chrono::minutes hangBound{5};

// Programs a test starts in a process group of their own, with all they start in
// turn, writing to one pipe the test reads line by line. The group is killed and the
// programs reaped with the tree.
class ProcessTree {
public:
    // `environment`: "NAME=value" entries over this program's, for everything started.
    explicit ProcessTree(std::vector<std::string> environment = {});
    ~ProcessTree();
    ProcessTree(const ProcessTree&) = delete;
    ProcessTree& operator=(const ProcessTree&) = delete;

    // Starts a program (looked up in PATH) in the group; its output joins the tree's.
    // Throws std::runtime_error when it cannot be started.
    pid_t start(const std::vector<std::string>& argv);
    // The next whole line written by any of them; empty once none of them can write
    // any more (every one has ended), or when none comes within a bound only a hang
    // reaches (minutes).
    std::string line();
    // The next `count` bytes written, whole lines or not; fewer when no more come, as for a line.
    std::string take(std::size_t count);
    // The processes of the group now.
    std::vector<pid_t> processes() const;
    // How a started program ended, "SIGTERM" or "exit 0"; "running" when it did not end
    // within the bound.
    std::string endedBy(pid_t started);
    // Whether a started program still runs now.
    bool running(pid_t started) const;
    // Kills the group and returns the lines not read yet.
    std::vector<std::string> rest();

private:
    void kill();
    // Reads what has come into the buffer; false when nothing came within the bound.
    bool readMore();

    std::vector<std::string> environment_;
    int read_ = -1;
    pid_t group_ = 0;
    std::vector<pid_t> started_;
    std::string buffer_;
};

// Whether a process (not necessarily the test's child) ends within a bound only a hang reaches.
bool ends(pid_t pid);

// Runs `body` in a forked copy of the test as an ordinary user (nobody, uid and gid 65534,
// where the test runs as root; else as the test's own user), and returns what it returned,
// or why it could not run. For what only an ordinary user meets: CI runs the tests as root.
std::string asOrdinaryUser(const std::function<std::string()>& body);

} // namespace corvane::test
