#include "Core/TrustedPath.hpp"

#include "Core/Numbers.hpp"
#include "Core/Text.hpp"

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// The access ACL of what `fd` holds open (O_PATH): the bytes of its attribute, empty
// when it has none; nothing, errno set, when it cannot be read. A descriptor opened as a
// path has no attributes of its own to ask, so they are asked of it through /proc.
std::optional<std::string> accessList(int fd)
{
    const std::string path = "/proc/self/fd/" + Numbers::toText(fd);
    const char* const name = "system.posix_acl_access";
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == EOPNOTSUPP ? std::optional<std::string>(std::string()) : std::nullopt;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t n = ::getxattr(path.c_str(), name, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            return list;
        }
        if (errno != ERANGE)  // else it grew meanwhile
            return std::nullopt;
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
        const auto list = accessList(folder.fd.get());
        if (!list)
            return std::nullopt;
        folder.othersMayWrite =
            list->empty() ? modeLetsOthersWrite(folder.info) : listLetsOthersWrite(*list, folder.info);
        return folder;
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
    bool modeLetsOthersWrite(const struct stat& info) const
    {
        if (info.st_mode & S_IWOTH)
            return true;
        return (info.st_mode & S_IWGRP) && !privateGroup(info.st_gid);
    }

    // An access ACL in its attribute's form: a version, then entries of a tag, the
    // permissions and the user or group they are for. The mask bounds what every named
    // entry and the owning group may do. One that cannot be read lets anyone write.
    bool listLetsOthersWrite(std::string_view list, const struct stat& info) const
    {
        posix_acl_xattr_header header{};
        if (list.size() < sizeof header || (list.size() - sizeof header) % sizeof(posix_acl_xattr_entry) != 0)
            return true;
        std::memcpy(&header, list.data(), sizeof header);
        if (le32toh(header.a_version) != POSIX_ACL_XATTR_VERSION)
            return true;
        std::vector<posix_acl_xattr_entry> entries((list.size() - sizeof header) / sizeof(posix_acl_xattr_entry));
        std::memcpy(entries.data(), list.data() + sizeof header, list.size() - sizeof header);
        unsigned mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
        for (const auto& entry : entries)
            if (le16toh(entry.e_tag) == ACL_MASK)
                mask = le16toh(entry.e_perm);
        for (const auto& entry : entries) {
            const unsigned permissions = le16toh(entry.e_perm);
            const auto id = le32toh(entry.e_id);
            const auto tag = le16toh(entry.e_tag);
            bool others = false;
            switch (tag) {
            case ACL_USER:
                others = id != uid_ && id != 0;
                break;
            case ACL_GROUP_OBJ:
                others = !privateGroup(info.st_gid);
                break;
            case ACL_GROUP:
                others = !privateGroup(id);
                break;
            case ACL_OTHER:
                others = true;
                break;
            default:
                break;
            }
            // The mask does not bound everyone else.
            if (others && (permissions & (tag == ACL_OTHER ? ACL_WRITE : mask) & ACL_WRITE))
                return true;
        }
        return false;
    }

    // The group made for the person alone, named after them, as systems that give each
    // user a group of their own do (their folders are then often group-writable).
    bool privateGroup(gid_t gid) const
    {
        if (gid != ::getegid())
            return false;
        if (!private_)
            private_ = lookUpPrivateGroup(gid);
        return *private_;
    }

    bool lookUpPrivateGroup(gid_t gid) const
    {
        std::vector<char> buffer(16384);
        passwd user{};
        passwd* foundUser = nullptr;
        if (::getpwuid_r(uid_, &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser)
            return false;
        const std::string name = user.pw_name;
        group entry{};
        group* foundGroup = nullptr;
        if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &foundGroup) != 0 || !foundGroup ||
            name != entry.gr_name)
            return false;
        for (char** member = entry.gr_mem; *member; ++member)
            if (name != *member)
                return false;
        return true;
    }

    uid_t uid_ = ::geteuid();
    mutable std::optional<bool> private_;
};

// One walk of the path, ended in `end`.
class Walk {
public:
    explicit Walk(End& end) : end_(end), found_(end.found) {}

    bool run(const std::filesystem::path& file, bool makeFolders);

private:
    struct Part {
        std::string name;
        bool atPath = false;    // the entry the path itself names
        bool fromLink = false;  // named by a link's target
    };

    bool give(Place place, std::string why = {}, int error = 0)
    {
        found_.place = place;
        found_.why = std::move(why);
        found_.error = error;
        return true;
    }
    bool unavailable(const std::string& what, const std::string& path)
    {
        const int error = errno;
        return give(Place::unavailable, what + " " + path + ": " + reason(error), error);
    }
    // The place ends in `here`, under `name`.
    void endIn(const Folder& here, const std::string& name, const std::string& path)
    {
        end_.folder = duplicate(here.fd);
        end_.name = name;
        found_.target = path;
    }
    void atPath(const Folder& here, const std::string& name)
    {
        end_.entryFolder = duplicate(here.fd);
        end_.entryName = name;
        end_.entryFolderPath = here.path;
    }

    End& end_;
    Found& found_;
    const Person me_;
};

bool Walk::run(const std::filesystem::path& file, bool makeFolders)
{
    std::deque<Part> rest;
    for (const auto& name : splitPath(file.string()))
        rest.push_back({name});
    if (!rest.empty())
        rest.back().atPath = true;

    found_.target = file;
    std::vector<Folder> folders;
    auto root = me_.open(nullptr, "/", nullptr);
    if (!root)
        return unavailable("cannot look at", "/");
    folders.push_back(std::move(*root));
    int links = 0;
    while (!rest.empty()) {
        const Part part = std::move(rest.front());
        rest.pop_front();
        Folder& here = folders.back();
        if (part.name == "..") {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        const std::string path = here.child(part.name);
        Descriptor entry(::openat(here.fd.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!entry) {
            if (errno != ENOENT)
                return unavailable("cannot look at", path);
            // What a link leads to may come later (a store mounted after login, a
            // checkout under way): only the person's own missing folders are made.
            if (part.fromLink)
                return give(Place::unavailable, "a link leads to " + path + ", which is not there", ENOENT);
            if (auto why = me_.unsafeFolder(here, nullptr))
                return give(Place::notYours, *why);
            if (rest.empty()) {
                if (part.atPath)
                    atPath(here, part.name);
                endIn(here, part.name, path);
                return give(Place::empty);
            }
            if (!makeFolders)
                return give(Place::empty);
            if (::mkdirat(here.fd.get(), part.name.c_str(), 0700) != 0 && errno != EEXIST)
                return unavailable("cannot make the folder", path);
            rest.push_front(part);
            continue;
        }
        if (::fstat(entry.get(), &info) != 0)
            return unavailable("cannot look at", path);
        if (auto why = me_.unsafeFolder(here, &info))
            return give(Place::notYours, *why);
        if (part.atPath) {
            atPath(here, part.name);
            found_.linked = S_ISLNK(info.st_mode);
        }
        if (S_ISLNK(info.st_mode)) {
            if (!me_.owns(info))
                return give(Place::notYours, "the link " + path + " belongs to someone else");
            if (++links > maxLinks)
                return give(Place::notRegular, path + " leads through links in a loop");
            const auto target = readLink(entry.get());
            if (!target)
                return unavailable("cannot read the link", path);
            const auto names = splitPath(*target);
            for (auto name = names.rbegin(); name != names.rend(); ++name)
                rest.push_front({*name, false, true});
            // Even a link to "/" names the root folder as a step.
            if (target->starts_with('/')) {
                folders.resize(1);
                if (rest.empty())
                    return give(Place::folder);
            } else if (rest.empty()) {
                return give(Place::folder);  // a link to "." names its own folder
            }
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            if (rest.empty())
                return give(Place::folder);
            // Opened once more as a folder, and checked to be the entry just looked at.
            auto folder = me_.open(&here, part.name, &info);
            if (!folder && errno == EAGAIN)
                return false;
            if (!folder)
                return unavailable("cannot look at", path);
            folders.push_back(std::move(*folder));
            continue;
        }
        if (!rest.empty())
            return give(Place::notRegular, path + " is no folder");
        endIn(here, part.name, path);
        end_.device = info.st_dev;
        end_.inode = info.st_ino;
        end_.mode = info.st_mode;
        if (!S_ISREG(info.st_mode))
            return give(Place::notRegular, path + " is " + kindOf(info.st_mode));
        if (!me_.ownsFile(info))
            return give(Place::notYours, path + " belongs to someone else");
        found_.size = static_cast<std::uintmax_t>(info.st_size);
        return give(Place::file);
    }
    return give(Place::folder);  // the path names "/" itself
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
