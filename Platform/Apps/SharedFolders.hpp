#pragma once

#include "Core/StringHash.hpp"
#include "Platform/Environment.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvane {

// The folders that hold the programs or folders of many packages, so that none is any
// one app's: a program in one is an app's only by its own path, never by its folder,
// and the walk out from a program's folder to the app folder holding it stops at the
// first it meets. They are:
// 1. the system's bin, sbin, lib, libexec, share and games folders (/usr, /usr/local and
//    their multiarch lib folders), /opt, /snap/bin, Flatpak's exported bin and the
//    temporary folders;
// 2. every folder on PATH;
// 3. a person's own tool folders, whatever PATH says (a desktop session often reads
//    none of the shell start-up files that set it): the home folder, each hidden folder
//    directly in it and that folder's bin (~/.local, ~/.local/bin, ~/.cargo/bin …), and
//    ~/bin;
// 4. the XDG base folders (~/.local/share, ~/.config, ~/.cache … or where XDG_*_HOME puts
//    them, and the runtime folder) and user folders (Desktop, Downloads … where
//    user-dirs.dirs or XDG_*_DIR puts them, and in their usual places);
// 5. A folder holding one of these is no app's own either: ~/.local holds ~/.local/bin.
// A visible folder in the home folder is none of these: an app unpacked there
// (~/Telegram) keeps it.
class SharedFolders {
public:
    SharedFolders() = default;
    // `folders`, and the tool folders (rule 3) of the person whose home folder is `home`
    // (none when it is empty or "/"). Links are followed, as they are for the programs
    // compared with them: /bin is /usr/bin on most systems.
    SharedFolders(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& home);

    // This session's, the system's under `root`: rules 1 to 4 from its environment and
    // the person's user-dirs.dirs.
    static SharedFolders session(const Environment& environment = std::getenv,
                                 const std::filesystem::path& root = "/");

    // Whether `folder` (absolute, without a trailing "/") is one. Allocates nothing:
    // the app lookup asks for the folders of every process on every tick.
    bool contains(std::string_view folder) const;

    // Whether `folder` is one or holds one: then it is no app's own folder.
    bool holdsOne(std::string_view folder) const;

private:
    StringSet folders_;
    std::string home_;  // empty for none
};

} // namespace corvane
