/*
 * Checks, case by case, when AccessList says that someone other than the person and root may
 * write, judging by the mode and owning group of a folder owned by uid 1000 and by the raw bytes
 * of its access ACL. A list that cannot be parsed counts as allowing others to write.
 */
#include "Core/AccessList.hpp"

#include "Tests/Support/AclBytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace corvane;
using test::AclEntry;
using test::aclBytes;

// Who besides the person (1000, whose private group is 1000) and root may write, told
// from a mode and the raw bytes of an access ACL attribute, as the kernel keeps them.
TEST(AccessList, OthersMayWriteByTheModeOrAsFarAsTheListsMaskAllows)
{
    // The predicate decides which groups count as the person's own; only group 1000 does here.
    const AccessList access(1000, [](gid_t group) { return group == 1000; });
    constexpr unsigned rwx = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    constexpr unsigned rx = ACL_READ | ACL_EXECUTE;
    // Builds a full list with one named entry, the owning group's bits, a mask and the other bits
    // (read and execute unless given).
    const auto list = [](AclEntry named, unsigned group, unsigned mask, unsigned other = ACL_READ | ACL_EXECUTE) {
        return aclBytes({{ACL_USER_OBJ, rwx}, named, {ACL_GROUP_OBJ, group}, {ACL_MASK, mask}, {ACL_OTHER, other}});
    };
    const std::string minimal = aclBytes({{ACL_USER_OBJ, rwx}, {ACL_GROUP_OBJ, rx}, {ACL_OTHER, rx}});
    // Altering only the first header byte leaves a list aclBytes would not write. The cases "a cut
    // entry" and "a cut header" likewise drop one byte or keep only two.
    std::string otherVersion = minimal;
    otherVersion[0] = 3;
    const struct {
        const char* name;
        mode_t mode;
        gid_t group;  // the owning group
        std::string list;
        bool othersMayWrite;
    } cases[]{
        {"a folder of one's own", 0755, 100, "", false},
        {"a folder anyone may write to", 0777, 1000, "", true},
        {"a file anyone may write to", 0662, 1000, "", true},
        {"the person's private group may write", 0775, 1000, "", false},
        {"another group may write", 0775, 100, "", true},
        {"an ACL of the mode alone", 0755, 100, minimal, false},
        {"another user may write", 0755, 100, list({ACL_USER, rwx, 2000}, rx, rwx), true},
        {"the mask keeps another user from writing", 0755, 100, list({ACL_USER, rwx, 2000}, rx, rx), false},
        {"the person may write", 0755, 100, list({ACL_USER, rwx, 1000}, rx, rwx), false},
        {"root may write", 0755, 100, list({ACL_USER, rwx, 0}, rx, rwx), false},
        {"the owning group may write", 0755, 100, list({ACL_USER, rx, 2000}, rwx, rwx), true},
        {"the person's private group owns it and may write", 0755, 1000, list({ACL_USER, rx, 2000}, rwx, rwx), false},
        {"another group may write by name", 0755, 1000, list({ACL_GROUP, rwx, 100}, rx, rwx), true},
        {"the private group may write by name", 0755, 100, list({ACL_GROUP, rwx, 1000}, rx, rwx), false},
        {"everyone else may write, which no mask bounds", 0755, 100, list({ACL_USER, rx, 2000}, rx, rx, rwx), true},
        // A list that cannot be read as one is no proof that no one else may write.
        {"another version", 0755, 100, otherVersion, true},
        {"a cut entry", 0755, 100, minimal.substr(0, minimal.size() - 1), true},
        {"a cut header", 0755, 100, minimal.substr(0, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat info {};
        // Cases with an empty list are judged by mode and group alone. For example, 0775 owned by
        // group 100 gives true, while group 1000 gives false, because that group is the person's
        // own.
        info.st_mode = S_IFDIR | c.mode;
        info.st_uid = 1000;
        info.st_gid = c.group;
        // With a list, the mask bounds named entries and the owning group but not other. A named
        // rwx user under an rx mask gives false, while other rwx under an rx mask gives true.
        EXPECT_EQ(access.othersMayWrite(info, c.list), c.othersMayWrite);
    }
}
