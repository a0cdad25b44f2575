#include "Core/OwnFile.hpp"

#include "Core/Numbers.hpp"
#include "Core/Text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using Files::Descriptor;

[[noreturn]] void throwError(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// A name for a new file beside `name` that no one else is likely to have taken; the
// file is created exclusively all the same.
std::string temporaryName(const std::string& name)
{
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "." + name + "." + Numbers::toText(::getpid()) + "-" + Numbers::toText(counter++) + "-" +
           Numbers::toText(static_cast<unsigned long long>(now));
}

// The process that is writing, or was, the new file `entry` beside `name`: one named as
// temporaryName names them.
std::optional<pid_t> writerOf(std::string_view entry, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    if (!entry.starts_with(prefix))
        return std::nullopt;
    const auto parts = Text::splitKeepingEmpty(entry.substr(prefix.size()), '-');
    if (parts.size() != 3 || !Numbers::parseInt<unsigned>(parts[1]) ||
        !Numbers::parseInt<unsigned long long>(parts[2]))
        return std::nullopt;
    return Numbers::parseInt<pid_t>(parts[0]);
}

// yyyyMMddTHHmmssZ
std::string stamp(Date now)
{
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(now - day)};
    const auto two = [](auto value) { return Numbers::toText(static_cast<unsigned>(value), 2); };
    return Numbers::toText(static_cast<int>(date.year()), 4) + two(date.month()) + two(date.day()) + "T" +
           two(time.hours().count()) + two(time.minutes().count()) + two(time.seconds().count()) + "Z";
}

// Where a copy set aside as `entry` stands among those named `prefix`: its stamp, then
// its count ("-2", "-3" …; none is the first); nothing for any other name.
std::optional<std::pair<std::string_view, unsigned>> asideOrder(std::string_view entry, std::string_view prefix)
{
    if (!entry.starts_with(prefix))
        return std::nullopt;
    entry.remove_prefix(prefix.size());
    constexpr std::size_t stampSize = 16;
    if (entry.size() < stampSize || entry[8] != 'T' || entry[15] != 'Z' ||
        !Numbers::parseInt<unsigned>(entry.substr(0, 8)) || !Numbers::parseInt<unsigned>(entry.substr(9, 6)))
        return std::nullopt;
    const auto stamped = entry.substr(0, stampSize);
    entry.remove_prefix(stampSize);
    if (entry.empty())
        return std::pair{stamped, 1u};
    const auto count = entry.starts_with('-') ? Numbers::parseInt<unsigned>(entry.substr(1)) : std::nullopt;
    if (!count)
        return std::nullopt;
    return std::pair{stamped, *count};
}

// Renames `from` to `to` in one folder without replacing an entry; EEXIST when `to` is
// taken.
int renameNoReplace(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name, then the old one dropped. A link
    // fails on a taken name as the rename would, and names a link itself, not its target.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return errno;
    return ::unlinkat(folder, from.c_str(), 0) == 0 ? 0 : errno;
}

// Each entry of the folder held open as `folder` that is the person's and no folder,
// with its name and what it is; nothing when the folder cannot be listed.
void forEachOwnEntry(const Descriptor& folder,
                     const std::function<void(int folder, const char* name, const struct stat& info)>& each)
{
    const int listed = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(entries)) {
        struct stat info {};
        if (::fstatat(::dirfd(entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
            info.st_uid == me)
            each(::dirfd(entries), entry->d_name, info);
    }
    ::closedir(entries);
}

} // namespace

OwnFile OwnFile::find(const std::filesystem::path& file, std::size_t maxBytes, bool makeFolders)
{
    std::error_code failed;
    auto absolute = std::filesystem::absolute(file, failed);
    if (failed)
        absolute = file;
    // A walk that meets an entry swapped under it starts over; one that keeps meeting
    // that takes nothing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        OwnFile own;
        auto end = TrustedPath::walk(absolute, makeFolders);
        if (!end)
            continue;
        own.end_ = std::move(*end);
        if (own.end_.found.place != Place::file || own.take(maxBytes))
            return own;
    }
    OwnFile changing;
    changing.end_.found.place = Place::unavailable;
    changing.end_.found.target = absolute;
    changing.end_.found.why = absolute.string() + " keeps changing while it is looked at";
    changing.end_.found.error = EAGAIN;
    return changing;
}

OwnFile::Found OwnFile::read(const std::filesystem::path& file, std::size_t maxBytes)
{
    return find(file, maxBytes).found();
}

bool OwnFile::take(std::size_t maxBytes)
{
    Found& found = end_.found;
    const auto give = [&](Place place, std::string why = {}, int error = 0) {
        found.place = place;
        found.why = std::move(why);
        found.error = error;
        return true;
    };
    // Nothing is read of a file over the bound, nor reserved from its size: a sparse
    // file may claim more than memory holds.
    if (found.size > maxBytes)
        return give(Place::tooLarge);
    // No controlling terminal and no waiting, should the entry turn into a device or a
    // pipe now; what was opened must be what was looked at.
    Descriptor opened(::openat(end_.folder.get(), end_.name.c_str(),
                               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!opened && errno != ELOOP) {
        const int error = errno;
        return give(Place::unavailable, "cannot open " + found.target.string() + ": " +
                                            std::generic_category().message(error), error);
    }
    struct stat info {};
    if (!opened || ::fstat(opened.get(), &info) != 0 || info.st_dev != end_.device || info.st_ino != end_.inode)
        return false;
    if (const int error = Files::readOpen(opened.get(), found.content, maxBytes); error == EFBIG) {
        found.size = std::max<std::uintmax_t>(found.content.size(), static_cast<std::uintmax_t>(info.st_size));
        found.content.clear();
        return give(Place::tooLarge);
    } else if (error != 0) {
        found.content.clear();
        return give(Place::unavailable, "cannot read " + found.target.string() + ": " +
                                            std::generic_category().message(error), error);
    }
    found.size = found.content.size();
    // Held open, the file keeps its inode number: no other file can take it on and
    // pass for it when the entry is checked before a change replaces it.
    file_ = std::move(opened);
    return true;
}

void OwnFile::checkUnchanged() const
{
    struct stat now {};
    const bool present = ::fstatat(end_.folder.get(), end_.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    const bool unchanged = found().place == Place::empty
                               ? !present && errno == ENOENT
                               : present && now.st_dev == end_.device && now.st_ino == end_.inode;
    if (!unchanged)
        throwError(EAGAIN, found().target.string() + " changed while it was being written");
}

void OwnFile::replace(std::string_view content) const
{
    const std::string& target = found().target.string();
    if ((found().place != Place::file && found().place != Place::empty) || !end_.folder)
        throwError(EINVAL, "nothing to write at " + target);
    const int folder = end_.folder.get();
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryName(end_.name);
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            throwError(errno, "cannot create a file beside " + target);
    }
    Descriptor created(fd);
    try {
        if (found().place == Place::file && ::fchmod(created.get(), end_.mode & 07777) != 0)
            throwError(errno, "cannot keep the permissions of " + target);
        Files::writeAll(created.get(), content, target);
        if (::fsync(created.get()) != 0)
            throwError(errno, "cannot sync " + target);
        if (::close(created.release()) != 0)
            throwError(errno, "cannot write " + target);
        checkUnchanged();
        // Over the very file found, or where nothing is yet: never over something that
        // appeared meanwhile.
        const int error = found().place == Place::file
                              ? (::renameat(folder, temporary.c_str(), folder, end_.name.c_str()) == 0 ? 0 : errno)
                              : renameNoReplace(folder, temporary, end_.name);
        if (error == EEXIST)
            throwError(EAGAIN, target + " appeared while it was being written");
        if (error != 0)
            throwError(error, "cannot replace " + target);
    } catch (...) {
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
    // The new name lasts a crash too; a folder that cannot be synced loses nothing now.
    const Descriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced)
        ::fsync(synced.get());
}

void OwnFile::remove() const
{
    if (found().place != Place::file || found().linked || !end_.entryFolder)
        throwError(EINVAL, "no file of the person's stands right at " + found().target.string());
    checkUnchanged();
    if (::unlinkat(end_.entryFolder.get(), end_.entryName.c_str(), 0) != 0)
        throwError(errno, "cannot remove " + found().target.string());
}

std::filesystem::path OwnFile::setAside(std::string_view reason, Date now) const
{
    if (!end_.entryFolder)
        throwError(EPERM, "the way to " + (found().why.empty() ? found().target.string() : found().why) +
                              " is not the person's own");
    const std::string prefix = end_.entryName + "." + std::string(reason) + "-";
    const std::string base = prefix + stamp(now);
    for (int attempt = 1;; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + Numbers::toText(attempt);
        const int error = renameNoReplace(end_.entryFolder.get(), end_.entryName, aside);
        if (error == 0) {
            pruneAside(prefix, aside);
            return std::filesystem::path(end_.entryFolderPath) / aside;
        }
        if (error != EEXIST || attempt >= 1000)
            throwError(error, "cannot set aside " + end_.entryFolderPath + "/" + end_.entryName);
    }
}

void OwnFile::pruneAside(const std::string& prefix, const std::string& made) const
{
    // By when each was set aside: a rename changes the entry's change time, which no one
    // but the kernel sets; the time in a name may be far off (a clock running ahead, set
    // back since). The stamp and count in the name only order copies of one moment.
    struct Copy {
        std::tuple<std::int64_t, long, std::string, unsigned> when;
        std::string name;
    };
    std::vector<Copy> copies;
    forEachOwnEntry(end_.entryFolder, [&](int, const char* name, const struct stat& info) {
        if (const auto order = asideOrder(name, prefix); order && name != made) {
            const auto& changed = info.st_ctim;
            copies.push_back({{changed.tv_sec, changed.tv_nsec, std::string(order->first), order->second}, name});
        }
    });
    // The copy just made is always one of those kept.
    const auto others = static_cast<std::size_t>(keptAside - 1);
    if (copies.size() <= others)
        return;
    std::sort(copies.begin(), copies.end(),
              [](const Copy& a, const Copy& b) { return std::tie(a.when, a.name) < std::tie(b.when, b.name); });
    copies.resize(copies.size() - others);
    for (const Copy& copy : copies)
        ::unlinkat(end_.entryFolder.get(), copy.name.c_str(), 0);
}

void OwnFile::removeLeftovers() const
{
    if ((found().place != Place::file && found().place != Place::empty) || !end_.folder)
        return;
    forEachOwnEntry(end_.folder, [&](int folder, const char* name, const struct stat& info) {
        const auto pid = writerOf(name, end_.name);
        // A writer that still runs may be about to rename its file into place.
        if (S_ISREG(info.st_mode) && pid && *pid != ::getpid() && ::kill(*pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(folder, name, 0);
    });
}

} // namespace corvane
