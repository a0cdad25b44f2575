#include "Core/AccessList.hpp"

#include "Core/Numbers.hpp"

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>

#include <cerrno>
#include <cstring>
#include <endian.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// Whether `gid` is the private group of the user `uid`: named after them, with no other
// member.
bool isPrivateGroup(uid_t uid, gid_t gid)
{
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser)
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

} // namespace

AccessList::AccessList(uid_t user, std::function<bool(gid_t)> privateGroup)
    : user_(user), privateGroup_(std::move(privateGroup))
{
}

AccessList AccessList::ofThisUser()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Only the group the person runs as can be theirs alone; asked once, when first needed.
    auto known = std::make_shared<std::optional<bool>>();
    return AccessList(uid, [uid, gid, known](gid_t group) {
        if (group != gid)
            return false;
        if (!*known)
            *known = isPrivateGroup(uid, gid);
        return **known;
    });
}

std::optional<std::string> AccessList::read(int fd)
{
    // A descriptor opened as a path has no attributes of its own to ask, so they are
    // asked of it through /proc.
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

bool AccessList::othersMayWrite(const struct stat& info, std::string_view list) const
{
    return list.empty() ? modeLetsOthersWrite(info) : listLetsOthersWrite(list, info.st_gid);
}

bool AccessList::modeLetsOthersWrite(const struct stat& info) const
{
    if (info.st_mode & S_IWOTH)
        return true;
    return (info.st_mode & S_IWGRP) && !privateGroup_(info.st_gid);
}

// The attribute's form: a version, then entries of a tag, the permissions and the user
// or group they are for. The mask bounds what every named entry and the owning group may
// do, but not everyone else.
bool AccessList::listLetsOthersWrite(std::string_view list, gid_t owningGroup) const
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
            others = id != user_ && id != 0;
            break;
        case ACL_GROUP_OBJ:
            others = !privateGroup_(owningGroup);
            break;
        case ACL_GROUP:
            others = !privateGroup_(id);
            break;
        case ACL_OTHER:
            others = true;
            break;
        default:
            break;
        }
        if (others && (permissions & (tag == ACL_OTHER ? ACL_WRITE : mask) & ACL_WRITE))
            return true;
    }
    return false;
}

} // namespace corvane
