#include "Core/TrustedPath.hpp"

#include "Core/AccessList.hpp"
#include "Core/Text.hpp"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvane::TrustedPath {
namespace {

using Files::Descriptor;

std::string reason(int error)
{
    return std::generic_category().message(error);
}

// The names of a path, without the empty ones and ".".
std::vector<std::string> splitPath(std::string_view path)
{
    std::vector<std::string> names;
    for (const auto name : Text::splitSkippingEmpty(path, '/'))
        if (name != ".")
            names.emplace_back(name);
    return names;
}

bool same(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Descriptor duplicate(const Descriptor& fd)
{
    return Descriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
}

std::string kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

// The target of the link opened (O_PATH, not followed) as `fd`; nothing, errno set,
// when it cannot be read.
std::optional<std::string> readLink(int fd)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The kernel's own limit on the links one path may lead through.
constexpr int maxLinks = 40;

// A folder the walk has reached, opened as a path.
struct Folder {
    Descriptor fd;
    struct stat info {};
    std::string path;
    bool othersMayWrite = false;  // someone besides the person and root may write to it

    std::string child(const std::string& name) const { return path == "/" ? "/" + name : path + "/" + name; }
};

// The person running the app, and who may change what is on the way to their files.
class Person {
public:
    // Theirs or root's: root can change anything anyway.
    bool owns(const struct stat& info) const { return info.st_uid == uid_ || info.st_uid == 0; }
    bool ownsFile(const struct stat& info) const { return info.st_uid == uid_; }

    // Opens the folder `name` in `parent` (null: "/") as it was looked at (`seen`, when
    // given) and finds out who may write to it. Nothing, errno set, when it cannot;
    // EAGAIN when it is no longer what was looked at.
    std::optional<Folder> open(const Folder* parent, const std::string& name, const struct stat* seen) const
    {
        Folder folder;
        folder.path = parent ? parent->child(name) : "/";
        const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        folder.fd = Descriptor(parent ? ::openat(parent->fd.get(), name.c_str(), flags) : ::open("/", flags));
        const bool opened = folder.fd && ::fstat(folder.fd.get(), &folder.info) == 0;
        // Gone, or no longer a folder, since it was looked at: swapped meanwhile.
        if ((!opened && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) ||
            (opened && seen && !same(folder.info, *seen))) {
            errno = EAGAIN;
            return std::nullopt;
        }
        if (!opened)
            return std::nullopt;
        const auto others = othersMayWrite(folder.fd.get(), folder.info);
        if (!others)
            return std::nullopt;
        folder.othersMayWrite = *others;
        return folder;
    }

    // Whether someone besides the person and root may write to what `fd` holds open
    // (O_PATH) with the status `info`; nothing, errno set, when that cannot be told.
    std::optional<bool> othersMayWrite(int fd, const struct stat& info) const
    {
        const auto list = AccessList::read(fd);
        if (!list)
            return std::nullopt;
        return access_.othersMayWrite(info, *list);
    }

    // Why `folder` could let someone else change `entry` (nothing yet when null), if it could.
    std::optional<std::string> unsafeFolder(const Folder& folder, const struct stat* entry) const
    {
        if (!owns(folder.info))
            return "the folder " + folder.path + " belongs to someone else";
        if (!folder.othersMayWrite)
            return std::nullopt;
        // In a sticky folder only an entry's owner, the folder's and root may rename it.
        if ((folder.info.st_mode & S_ISVTX) && (!entry || owns(*entry)))
            return std::nullopt;
        return "others can write to the folder " + folder.path;
    }

private:
    uid_t uid_ = ::geteuid();
    const AccessList access_ = AccessList::ofThisUser();
};

// One walk of the path, ended in `end`: a name at a time, from "/".
class Walk {
public:
    explicit Walk(End& end) : end_(end), found_(end.found) {}

    // False when what it opened changed under it.
    bool run(const std::filesystem::path& file, bool makeFolders);

private:
    struct Part {
        std::string name;
        bool atPath = false;    // the entry the path itself names
        bool fromLink = false;  // named by a link's target
    };
    // What a step leaves the walk to do.
    enum class Step { next, ended, changed };

    Step step(const Part& part, bool makeFolders);
    Step missing(const Part& part, const std::string& path, bool makeFolders);
    Step link(const Descriptor& entry, const struct stat& info, const std::string& path);
    Step folder(const Part& part, const struct stat& info, const std::string& path);
    Step file(const Part& part, const Descriptor& entry, const struct stat& info, const std::string& path);

    Step give(Place place, std::string why = {}, int error = 0)
    {
        found_.place = place;
        found_.why = std::move(why);
        found_.error = error;
        return Step::ended;
    }
    Step unavailable(const std::string& what, const std::string& path)
    {
        const int error = errno;
        return give(Place::unavailable, what + " " + path + ": " + reason(error), error);
    }
    // The place ends in the folder reached, under `name`.
    void endIn(const std::string& name, const std::string& path)
    {
        end_.folder = duplicate(folders_.back().fd);
        end_.name = name;
        found_.target = path;
    }
    void atPath(const std::string& name)
    {
        const Folder& here = folders_.back();
        end_.entryFolder = duplicate(here.fd);
        end_.entryName = name;
        end_.entryFolderPath = here.path;
    }

    End& end_;
    Found& found_;
    const Person me_;
    std::deque<Part> rest_;        // the names still to walk
    std::vector<Folder> folders_;  // the folders reached, "/" first
    int links_ = 0;
};

bool Walk::run(const std::filesystem::path& file, bool makeFolders)
{
    for (const auto& name : splitPath(file.string()))
        rest_.push_back({name});
    if (!rest_.empty())
        rest_.back().atPath = true;
    found_.target = file;
    auto root = me_.open(nullptr, "/", nullptr);
    if (!root)
        return unavailable("cannot look at", "/") == Step::ended;
    folders_.push_back(std::move(*root));
    while (!rest_.empty()) {
        const Part part = std::move(rest_.front());
        rest_.pop_front();
        if (part.name == "..") {
            if (folders_.size() > 1)
                folders_.pop_back();
            continue;
        }
        if (const Step done = step(part, makeFolders); done != Step::next)
            return done == Step::ended;
    }
    return give(Place::folder) == Step::ended;  // the path names "/" itself
}

// Looks at the entry `part` names in the folder reached, and goes on as it is.
Walk::Step Walk::step(const Part& part, bool makeFolders)
{
    const Folder& here = folders_.back();
    const std::string path = here.child(part.name);
    Descriptor entry(::openat(here.fd.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry)
        return errno == ENOENT ? missing(part, path, makeFolders) : unavailable("cannot look at", path);
    struct stat info {};
    if (::fstat(entry.get(), &info) != 0)
        return unavailable("cannot look at", path);
    if (auto why = me_.unsafeFolder(here, &info))
        return give(Place::notYours, *why);
    if (part.atPath) {
        atPath(part.name);
        found_.linked = S_ISLNK(info.st_mode);
    }
    if (S_ISLNK(info.st_mode))
        return link(entry, info, path);
    if (S_ISDIR(info.st_mode))
        return folder(part, info, path);
    return file(part, entry, info, path);
}

// What a link leads to may come later (a store mounted after login, a checkout under
// way): only the person's own missing folders are made.
Walk::Step Walk::missing(const Part& part, const std::string& path, bool makeFolders)
{
    if (part.fromLink)
        return give(Place::unavailable, "a link leads to " + path + ", which is not there", ENOENT);
    const Folder& here = folders_.back();
    if (auto why = me_.unsafeFolder(here, nullptr))
        return give(Place::notYours, *why);
    if (rest_.empty()) {
        if (part.atPath)
            atPath(part.name);
        endIn(part.name, path);
        return give(Place::empty);
    }
    if (!makeFolders)
        return give(Place::empty);
    if (::mkdirat(here.fd.get(), part.name.c_str(), 0700) != 0 && errno != EEXIST)
        return unavailable("cannot make the folder", path);
    rest_.push_front(part);
    return Step::next;
}

// The link's target takes its place among the names still to walk.
Walk::Step Walk::link(const Descriptor& entry, const struct stat& info, const std::string& path)
{
    if (!me_.owns(info))
        return give(Place::notYours, "the link " + path + " belongs to someone else");
    if (++links_ > maxLinks)
        return give(Place::notRegular, path + " leads through links in a loop");
    const auto target = readLink(entry.get());
    if (!target)
        return unavailable("cannot read the link", path);
    const auto names = splitPath(*target);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        rest_.push_front({*name, false, true});
    // Even a link to "/" names the root folder as a step.
    if (target->starts_with('/'))
        folders_.resize(1);
    // A link to "." names its own folder.
    return rest_.empty() ? give(Place::folder) : Step::next;
}

// Opened once more as a folder, and checked to be the entry just looked at.
Walk::Step Walk::folder(const Part& part, const struct stat& info, const std::string& path)
{
    if (rest_.empty())
        return give(Place::folder);
    auto opened = me_.open(&folders_.back(), part.name, &info);
    if (!opened)
        return errno == EAGAIN ? Step::changed : unavailable("cannot look at", path);
    folders_.push_back(std::move(*opened));
    return Step::next;
}

// The end of the path: the person's own regular file, which no one else may write to.
Walk::Step Walk::file(const Part& part, const Descriptor& entry, const struct stat& info, const std::string& path)
{
    if (!rest_.empty())
        return give(Place::notRegular, path + " is no folder");
    endIn(part.name, path);
    end_.device = info.st_dev;
    end_.inode = info.st_ino;
    end_.mode = info.st_mode;
    if (!S_ISREG(info.st_mode))
        return give(Place::notRegular, path + " is " + kindOf(info.st_mode));
    if (!me_.ownsFile(info))
        return give(Place::notYours, path + " belongs to someone else");
    const auto others = me_.othersMayWrite(entry.get(), info);
    if (!others)
        return unavailable("cannot look at", path);
    if (*others)
        return give(Place::notYours, "others can write to " + path);
    found_.size = static_cast<std::uintmax_t>(info.st_size);
    return give(Place::file);
}

} // namespace

std::optional<End> walk(const std::filesystem::path& file, bool makeFolders)
{
    End end;
    if (!Walk(end).run(file, makeFolders))
        return std::nullopt;
    return end;
}

} // namespace corvane::TrustedPath
