#pragma once

#include "Core/Files.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

// The way to a file of the person's, walked so that no one else can lead it anywhere:
// every folder and link on it belongs to the person or to root, and no one else may
// change it. People keep such files in repositories of their own and link them into
// place, so links are followed, by hand, one entry at a time from "/".
//
// A folder others may write to (its mode, or an access ACL with an entry of another
// user's or group's that may write) is passed only when it is sticky and the entry in it
// is the person's or root's. A folder writable by its group counts as the person's own
// when that group is the person's private one (AccessList). The file itself must be the
// person's, and no one else may write to it either.
namespace corvane::TrustedPath {

// What stands at the end of the way.
enum class Place {
    empty,        // nothing: the file may be created
    file,         // the person's own regular file, of at most the bound
    folder,       // a folder, or a link to one: never replaced
    tooLarge,     // the person's own regular file, over the bound
    notYours,     // another user's file, or one others may write to, or a folder or link
                  // on the way to it that is neither the person's nor root's, or that
                  // others may change
    notRegular,   // a pipe, socket or device, links in a loop, a file where a folder
                  // should be
    unavailable,  // not there for now: a link leads to something missing (a store not
                  // mounted yet, a checkout under way), or looking or reading failed
                  // (no permission, a failing disk, no descriptor left)
};

struct Found {
    Place place = Place::empty;
    // For a file, or one too large: where it really lies, every link resolved; a change
    // is written there, so that a link stays a link.
    std::filesystem::path target;
    // For a file: its bytes.
    std::string content;
    // For a file, or one too large: its size in bytes.
    std::uintmax_t size = 0;
    // For what is not yours, not regular or unavailable: what is wrong, and where.
    std::string why;
    // For what is unavailable: the errno behind it (ENOENT for a link to something
    // missing).
    int error = 0;
    // The entry at the path itself is a link.
    bool linked = false;
};

// Where the walk ended, with the folders it ended in held open, so that what is done
// there lands there whatever is renamed on the way meanwhile.
struct End {
    Found found;                     // never tooLarge nor with content: the walk reads nothing
    Files::Descriptor folder;        // where the file lies, or would (a file, or none yet)
    std::string name;
    Files::Descriptor entryFolder;   // where the entry at the path lies, once the way there is sound
    std::string entryName;
    std::string entryFolderPath;
    dev_t device = 0;                // of the file
    ino_t inode = 0;
    mode_t mode = 0;
};

// Walks the absolute path `file`. With `makeFolders`, missing folders on the way (not at
// the end of a link) are made, private to the person. Nothing when what it opened changed
// under it: walk again.
std::optional<End> walk(const std::filesystem::path& file, bool makeFolders);

} // namespace corvane::TrustedPath
