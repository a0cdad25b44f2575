/*
 * Decides whether a folder is an app's own by matching its folded name against the app's names,
 * and maps a program back to the app whose claimed folder holds it. ownFolder steps past one
 * generic folder level before asking names; FolderClaims answers by walking out from the program's
 * folder.
 */
#include "Platform/Apps/AppFolders.hpp"

#include "Platform/Apps/ProgramKinds.hpp"

#include <algorithm>
#include <filesystem>

namespace corvane::AppFolders {
namespace {

// Names that say what a folder holds, not whose it is.
constexpr std::string_view generic[] = {"bin", "sbin", "lib", "lib64", "libexec", "program", "programs", "share"};

bool isGeneric(std::string_view word)
{
    return std::find(std::begin(generic), std::end(generic), word) != std::end(generic);
}

bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Its letters and digits, lower case.
std::string folded(std::string_view text)
{
    std::string result;
    for (const char c : text) {
        if (isAlnum(c))
            result += lower(c);
    }
    return result;
}

// Its runs of letters and digits, lower case.
std::vector<std::string> words(std::string_view text)
{
    // Starting with one empty word keeps back() valid, and separators close only non-empty words,
    // so "Google-Chrome 2" gives google, chrome and 2.
    std::vector<std::string> result(1);
    for (const char c : text) {
        if (isAlnum(c))
            result.back() += lower(c);
        else if (!result.back().empty())
            result.emplace_back();
    }
    if (result.back().empty())
        result.pop_back();
    return result;
}

} // namespace

bool names(std::string_view folder, const std::vector<std::string>& names)
{
    const auto own = folded(folder);
    // A folded folder name under two characters, or one that is generic, matches no name.
    if (own.size() < 2 || isGeneric(own))
        return false;
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        if (folded(name) == own)
            return true;
        const auto parts = words(name);
        // A word match needs three characters: folder "chrome" matches "google-chrome", but "qt"
        // matches only a name that folds to "qt".
        return own.size() >= 3 && std::find(parts.begin(), parts.end(), own) != parts.end();
    });
}

std::string ownFolder(const std::string& program, const std::vector<std::string>& names)
{
    auto folder = std::filesystem::path(program).parent_path();
    // Only one generic level is skipped: /usr/lib/libreoffice/program/soffice tests "libreoffice",
    // while /bin/x steps up to the root, which has no filename and so yields empty.
    if (isGeneric(folded(folder.filename().string())))
        folder = folder.parent_path();
    return folder.has_filename() && AppFolders::names(folder.filename().string(), names) ? folder.string()
                                                                                         : std::string();
}

} // namespace corvane::AppFolders

namespace corvane {

void FolderClaims::claim(const std::string& folder, const DesktopApp& app)
{
    folders_.emplace(folder, &app);
}

// A folder is never a program's own path.
const DesktopApp* FolderClaims::of(std::string_view program) const
{
    if (!program.starts_with('/'))
        return nullptr;
    // Tries each prefix from the program's folder outward, leaving out the root: /opt/app/bin/x
    // tries /opt/app/bin, /opt/app, then /opt. The innermost claimed folder wins, and a shared
    // folder met first ends the walk with no app.
    for (auto end = program.rfind('/'); end != std::string_view::npos && end > 0; end = program.rfind('/', end - 1)) {
        const auto folder = program.substr(0, end);
        if (const auto found = folders_.find(folder); found != folders_.end())
            return isShellOrMultiplexer(program) ? nullptr : found->second;
        if (sharedFolders_.contains(folder))
            return nullptr;
    }
    return nullptr;
}

} // namespace corvane
