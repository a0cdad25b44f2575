#pragma once

#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>

#include <endian.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane::test {

// One entry of an access ACL.
struct AclEntry {
    unsigned tag;
    unsigned permissions;
    unsigned id = ACL_UNDEFINED_ID;
};

// An access ACL in the form the kernel keeps in the attribute, as setfacl writes it: the
// owner, the named users, the owning group, the named groups, a mask, everyone else.
inline std::string aclBytes(std::vector<AclEntry> entries)
{
    // The kernel takes the entries in the order of their tags.
    std::stable_sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) { return a.tag < b.tag; });
    const posix_acl_xattr_header header{htole32(POSIX_ACL_XATTR_VERSION)};
    std::string list(reinterpret_cast<const char*>(&header), sizeof header);
    for (const auto& entry : entries) {
        const posix_acl_xattr_entry packed{static_cast<__le16>(htole16(entry.tag)),
                                           static_cast<__le16>(htole16(entry.permissions)), htole32(entry.id)};
        list.append(reinterpret_cast<const char*>(&packed), sizeof packed);
    }
    return list;
}

} // namespace corvane::test
