#pragma once

#include "Core/StringHash.hpp"
#include "Platform/Apps/SharedFolders.hpp"

#include <string>
#include <string_view>
#include <vector>

// Which folder is an app's own: the folder of the program its entry finally runs (after
// a launcher script's `exec`), or of its launcher script where that cannot be read, when
// the folder's name names the app or its program: ~/Telegram, /usr/lib/thunderbird,
// ~/code/ide. A folder named for what it holds ("bin", "lib", "program") stands for the
// one holding it: /usr/lib/libreoffice/program is LibreOffice's /usr/lib/libreoffice.
// Lying in a folder is no evidence by itself: ~/projects and ~/code hold a person's own
// work beside the launchers they keep there.
namespace corvane::AppFolders {

// The folder of `program` taken as an app's own when its name names one of `names`
// (names), else empty.
std::string ownFolder(const std::string& program, const std::vector<std::string>& names);

// Whether a folder called `folder` names one of `names` (an app's name, its entry id, the
// file names of its programs): its letters and digits, without case, are those of a
// name, or of a word of one ("chrome" of "google-chrome"; words of three letters or more
// that say more than what a folder holds).
bool names(std::string_view folder, const std::vector<std::string>& names);

} // namespace corvane::AppFolders

namespace corvane {

struct DesktopApp;

// The apps' own folders, and the app whose folder holds a program: the innermost one met
// walking out from the program's folder before any shared folder. A shell or a
// multiplexer an app brings along runs what a person types into it, so it is no member.
class FolderClaims {
public:
    explicit FolderClaims(SharedFolders sharedFolders) : sharedFolders_(std::move(sharedFolders)) {}

    void claim(const std::string& folder, const DesktopApp& app);
    // The app whose folder holds `program`; nullptr for none.
    const DesktopApp* of(std::string_view program) const;

private:
    SharedFolders sharedFolders_;
    StringMap<const DesktopApp*> folders_;
};

} // namespace corvane
