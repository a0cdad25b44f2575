#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace corvane {

// Who besides a person and root may write to a file or folder: by its mode, or by its
// access ACL where it has one. A group counts as the person's own only when it is their
// private one, named after them with no one else in it, as systems that give each user a
// group of their own make it (their files are then often writable by it).
class AccessList {
public:
    // For the person `user`, whose private group `privateGroup` tells.
    AccessList(uid_t user, std::function<bool(gid_t)> privateGroup);
    // For the person running the app.
    static AccessList ofThisUser();

    // The bytes of the access ACL attribute of what `fd` holds open, also as a path
    // (O_PATH); empty when it has none; nothing, errno set, when it cannot be read.
    static std::optional<std::string> read(int fd);

    // Whether someone else may write to what has the status `info` and the access ACL
    // `list` (its attribute's bytes; empty: none, the mode tells). A list that cannot be
    // read as one lets anyone write.
    bool othersMayWrite(const struct stat& info, std::string_view list) const;

private:
    bool modeLetsOthersWrite(const struct stat& info) const;
    bool listLetsOthersWrite(std::string_view list, gid_t owningGroup) const;

    uid_t user_;
    std::function<bool(gid_t)> privateGroup_;
};

} // namespace corvane
