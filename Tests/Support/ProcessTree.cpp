/*
 * Runs test programs in one process group whose standard outputs all feed a single pipe, and reads
 * that output by line or by byte, never waiting past the hang bound for any one read. The
 * constructor keeps only the pipe's read end, and each start opens a fresh write end that it hands
 * to the program it spawns, so reads see the end of output once every program has gone. The first
 * start picks the group and later starts join it. Kill, the destructor and rest send one SIGKILL
 * to the group, and kill and the destructor reap every started program.
 */
#include "Tests/Support/ProcessTree.hpp"

#include "Platform/ProcFS.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::test {
namespace {

constexpr int bound = std::chrono::milliseconds(hangBound).count();  // as poll(2) takes it

} // namespace

ProcessTree::ProcessTree(std::vector<std::string> environment) : environment_(std::move(environment))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    read_ = ends[0];
    // The tree holds no end to write with, so the pipe reads as ended once no program of it can write.
    ::close(ends[1]);
}

ProcessTree::~ProcessTree()
{
    kill();
    ::close(read_);
}

pid_t ProcessTree::start(const std::vector<std::string>& argv)
{
    // Variables given to the tree override inherited ones of the same name: if PATH=/x is given,
    // an inherited PATH entry matches the prefix "PATH=" and is left out.
    std::vector<std::string> variables = environment_;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view entry(*variable);
        const auto name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment_.begin(), environment_.end(), [&](const auto& own) { return own.starts_with(name); }))
            variables.emplace_back(entry);
    }
    std::vector<char*> args, envp;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    for (const auto& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);

    // A pipe opened through /proc as a named one is: a new end to write with, only for this start.
    const int write = ::open(("/proc/self/fd/" + std::to_string(read_)).c_str(), O_WRONLY | O_CLOEXEC);
    if (write < 0)
        throw std::runtime_error("no pipe to write to");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With group_ at 0, the first program leads a new group numbered by its own pid, and later
    // starts join that group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, group_);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(write);
    // The tree's write end is closed whether or not the spawn worked, so only the programs hold
    // one and the pipe can read as ended.
    if (failed)
        throw std::runtime_error("cannot start " + argv[0]);
    if (group_ == 0)
        group_ = pid;
    started_.push_back(pid);
    return pid;
}

std::string ProcessTree::line()
{
    std::size_t end = buffer_.find('\n');
    // A partial line stays in buffer_ and an empty string comes back, just as for a blank line.
    while (end == std::string::npos && readMore())
        end = buffer_.find('\n');
    if (end == std::string::npos)
        return {};
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}

std::string ProcessTree::take(std::size_t count)
{
    // Returns fewer than count bytes when output ends, fails, or pauses past the bound.
    while (buffer_.size() < count && readMore()) {
    }
    std::string taken = buffer_.substr(0, count);
    buffer_.erase(0, taken.size());
    return taken;
}

bool ProcessTree::readMore()
{
    pollfd watch{read_, POLLIN, 0};
    char chunk[512];
    // Each call waits at most one bound, and it yields false on a timeout, on end of output, or on
    // a read error.
    const ssize_t n = ::poll(&watch, 1, bound) > 0 ? ::read(read_, chunk, sizeof chunk) : 0;
    if (n > 0)
        buffer_.append(chunk, static_cast<std::size_t>(n));
    return n > 0;
}

std::vector<pid_t> ProcessTree::processes() const
{
    std::vector<pid_t> found;
    if (group_ == 0)
        return found;
    for (const int32_t pid : ProcFS::listPids("/proc")) {
        const auto stat = ProcFS::stat("/proc", pid);
        if (::getpgid(pid) == group_ && stat && ProcFS::runningThread("/proc", pid, *stat))
            found.push_back(pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string ProcessTree::endedBy(pid_t started)
{
    // For example, a program killed by signal 9 reads "SIGKILL", and one that exits with 3 reads
    // "exit 3".
    if (!ends(started))
        return "running";
    int status = 0;
    ::waitpid(started, &status, 0);
    std::erase(started_, started);
    if (WIFSIGNALED(status))
        return std::string("SIG") + ::sigabbrev_np(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

bool ProcessTree::running(pid_t started) const
{
    siginfo_t info{};
    // WNOWAIT leaves the exit unreaped for endedBy or kill, and with WNOHANG si_pid stays 0 while
    // the program runs.
    return ::waitid(P_PID, static_cast<id_t>(started), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::vector<std::string> ProcessTree::rest()
{
    kill();
    std::vector<std::string> lines;
    for (auto next = line(); !next.empty(); next = line())
        lines.push_back(std::move(next));
    return lines;
}

void ProcessTree::kill()
{
    // The negative pid signals the whole group, grandchildren included, but only the started
    // programs are children of this process to reap.
    if (group_ != 0)
        ::kill(-group_, SIGKILL);
    // Resetting the group lets the next start open a new group.
    group_ = 0;
    for (const pid_t pid : started_)
        ::waitpid(pid, nullptr, 0);
    started_.clear();
}

bool ends(pid_t pid)
{
    // A pid with no process counts as ended at once; otherwise the pidfd polls ready when the
    // process ends, within the bound.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd watch{fd, POLLIN, 0};
    const bool ended = ::poll(&watch, 1, bound) > 0;
    ::close(fd);
    return ended;
}

std::string asOrdinaryUser(const std::function<std::string()>& body)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        // Only a root process changes identity, and it sets the groups before the user, since
        // after setresuid it could no longer change them.
        const bool became = ::geteuid() != 0
                            || (::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0
                                && ::setresuid(nobody, nobody, nobody) == 0);
        const std::string said = became ? body() : "cannot become nobody";
        [[maybe_unused]] const ssize_t written = ::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    // Closing the parent's write end makes the child the only writer, so reading stops when the
    // child exits.
    std::string said = child < 0 ? "cannot fork" : "";
    char chunk[256];
    for (ssize_t n; (n = ::read(report[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    ::close(report[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return said;
}

} // namespace corvane::test
