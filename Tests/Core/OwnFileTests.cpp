#include "Core/OwnFile.hpp"

#include "Tests/Support/AclBytes.hpp"
#include "Tests/Support/FakeTree.hpp"
#include "Tests/Support/ReadOnlyFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace corvane;

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;
using test::AclEntry;

// False when the file system keeps no ACLs.
bool setAccessList(const std::string& folder, const std::vector<AclEntry>& entries)
{
    const std::string list = test::aclBytes(entries);
    if (::setxattr(folder.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0)
        return true;
    if (errno == EOPNOTSUPP)
        return false;
    ADD_FAILURE() << "the kernel refused the list: " << std::generic_category().message(errno);
    return true;
}

} // namespace

// What may stand where the app keeps a person's file: only their own regular file within
// the bound, here or wherever their own links lead, is taken; anything else says what is
// wrong with it.
TEST(OwnFile, OnlyThePersonsOwnFileWithinTheBoundIsTaken)
{
    test::FakeTree tree;
    tree.write("kept/plain", "a=1\n");
    tree.write("kept/sixteen", "0123456789abcdef");
    tree.write("kept/seventeen", "0123456789abcdefg");
    const auto sparse = tree.write("kept/sparse", "");
    fs::resize_file(sparse, std::uintmax_t{1} << 30);  // a gibibyte that costs no disk
    tree.write("dotfiles/plain", "b=2\n");
    ::mkfifo(tree.path("kept/pipe").c_str(), 0600);
    ::mkfifo(tree.path("dotfiles/pipe").c_str(), 0600);
    tree.mkdir("kept/folder");
    tree.symlink("kept/to-plain", "plain");
    tree.symlink("kept/to-link-to-plain", tree.path("kept/to-plain"));
    tree.symlink("kept/to-dotfiles", "../dotfiles/plain");
    tree.symlink("kept/to-nothing", tree.path("kept/missing"));
    tree.symlink("kept/through-nothing", tree.path("gone/plain"));
    tree.symlink("kept/to-pipe", tree.path("dotfiles/pipe"));
    tree.symlink("kept/to-null", "/dev/null");
    tree.symlink("kept/to-folder", tree.path("dotfiles"));
    tree.symlink("kept/loop", "loop");
    // Someone else's file: one handed to nobody when the test may do that, else the
    // system's own, which is not the test's.
    const auto theirs = tree.write("dotfiles/theirs", "c=3\n");
    tree.symlink("kept/to-theirs", ::chown(theirs.c_str(), nobody, nobody) == 0 ? theirs : "/etc/passwd");
    // What the person may not read, which is not missing. Root reads anything, unless its
    // thread gives that up, as it does while a read-only folder lives.
    fs::permissions(tree.write("kept/unreadable", "a=1\n"), fs::perms::none);
    const test::ReadOnlyFolder withoutOverride(tree.path("kept"));

    using Place = OwnFile::Place;
    const struct {
        const char* name;
        Place place;
        const char* target = nullptr;  // for a file, relative to the tree
        const char* content = nullptr;
        std::uintmax_t size = 0;
        const char* why = nullptr;  // found in what is said to be wrong
        int error = 0;
    } cases[]{
        {"missing", Place::empty},
        {"plain", Place::file, "kept/plain", "a=1\n", 4},
        {"sixteen", Place::file, "kept/sixteen", "0123456789abcdef", 16},
        {"seventeen", Place::tooLarge, "kept/seventeen", nullptr, 17},
        {"sparse", Place::tooLarge, "kept/sparse", nullptr, std::uintmax_t{1} << 30},
        {"pipe", Place::notRegular, nullptr, nullptr, 0, "is a pipe"},
        {"folder", Place::folder},
        {"to-plain", Place::file, "kept/plain", "a=1\n", 4},
        {"to-link-to-plain", Place::file, "kept/plain", "a=1\n", 4},
        {"to-dotfiles", Place::file, "dotfiles/plain", "b=2\n", 4},
        // Not there for now (a store not mounted yet): never taken for a fault of the file.
        {"to-nothing", Place::unavailable, nullptr, nullptr, 0, "which is not there", ENOENT},
        {"through-nothing", Place::unavailable, nullptr, nullptr, 0, "/gone, which is not there", ENOENT},
        {"to-pipe", Place::notRegular, nullptr, nullptr, 0, "is a pipe"},
        {"to-null", Place::notRegular, nullptr, nullptr, 0, "/dev/null is a device"},
        {"to-folder", Place::folder},
        {"loop", Place::notRegular, nullptr, nullptr, 0, "links in a loop"},
        {"to-theirs", Place::notYours, nullptr, nullptr, 0, "belongs to someone else"},
        {"plain/inside", Place::notRegular, nullptr, nullptr, 0, "is no folder"},
        {"unreadable", Place::unavailable, nullptr, nullptr, 4, "kept/unreadable: Permission denied", EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tree.path(std::string("kept/") + c.name);
        const OwnFile::Found found = OwnFile::read(path, 16);
        EXPECT_EQ(found.place, c.place);
        EXPECT_EQ(found.size, c.size);
        EXPECT_EQ(found.linked, fs::is_symlink(path));
        if (c.target) {
            EXPECT_EQ(found.target, fs::canonical(tree.path(c.target)));
        }
        EXPECT_EQ(found.content, c.content ? c.content : "");
        EXPECT_NE(found.why.find(c.why ? c.why : ""), std::string::npos) << found.why;
        EXPECT_EQ(found.error, c.error);
    }
    EXPECT_EQ(OwnFile::read(sparse, std::size_t{16} << 20).place, Place::tooLarge);  // over the usual bound too
}

// Every folder and link on the way to the file must be one that no one but the person
// and root can change; else another user could lead a write anywhere. A folder others may
// write to is such a way even when it is the person's; a sticky one is not, for entries of
// the person's or root's. So is one whose access ACL lets another user or group write,
// as far as its mask allows. A second user, for the cases that need one, is nobody, whom
// only root can hand things to.
TEST(OwnFile, TheWayToTheFileIsOnlyThroughWhatNoOneElseCanChange)
{
    using enum fs::perms;
    using enum TrustedPath::Place;
    const unsigned rwx = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    const unsigned rx = ACL_READ | ACL_EXECUTE;
    const auto acl = [&](AclEntry named, unsigned group, unsigned mask) {
        return std::vector<AclEntry>{
            {ACL_USER_OBJ, rwx}, named, {ACL_GROUP_OBJ, group}, {ACL_MASK, mask}, {ACL_OTHER, 0}};
    };
    const char* const othersWrite = "others can write to the folder %/shared";
    const struct {
        const char* name;
        fs::perms mode;      // of the folder the link leads through
        const char* given;   // an entry handed to another user or group, as only root may
        uid_t owner;
        gid_t group;
        OwnFile::Place place;
        const char* why = "";  // % for the tree
        std::vector<AclEntry> acl = {};  // the folder's access ACL
    } cases[]{
        {"a folder of one's own", owner_all | others_read, nullptr, 0, 0, file},
        {"a folder anyone may write to", all, nullptr, 0, 0, notYours, "others can write to the folder %/shared"},
        {"a sticky folder anyone may write to", all | sticky_bit, nullptr, 0, 0, file},
        {"their folder", owner_all, "shared", nobody, nobody, notYours, "the folder %/shared belongs to someone else"},
        {"their link on the way", owner_all, "config/Corvane.conf", nobody, nobody, notYours,
         "the link %/config/Corvane.conf belongs to someone else"},
        {"their file in a sticky folder anyone may write to", all | sticky_bit, "shared/Corvane.conf", nobody, nobody,
         notYours, "others can write to the folder %/shared"},
        {"a folder their group may write to", owner_all | group_all, "shared", 0, nobody, notYours,
         "others can write to the folder %/shared"},
        // Root's own group is one of its own: its write permission opens nothing.
        {"a folder the person's own group may write to", owner_all | group_all, "shared", 0, 0, file},
        {"the person's own group's folder whose ACL lets another user write", owner_all | group_all, "shared", 0, 0,
         notYours, othersWrite, acl({ACL_USER, rwx, nobody}, rwx, rwx)},
        {"an ACL that lets another user write", owner_all, nullptr, 0, 0, notYours, othersWrite,
         acl({ACL_USER, rwx, nobody}, rx, rwx)},
        {"an ACL that lets another group write", owner_all, nullptr, 0, 0, notYours, othersWrite,
         acl({ACL_GROUP, rwx, nobody}, rx, rwx)},
        {"an ACL that lets the folder's group write, another's", owner_all, "shared", 0, nobody, notYours, othersWrite,
         acl({ACL_USER, rx, nobody}, rwx, rwx)},
        {"an ACL that lets the folder's group write, the person's own", owner_all, "shared", 0, 0, file, "",
         acl({ACL_USER, rx, nobody}, rwx, rwx)},
        {"an ACL that lets another user read", owner_all, nullptr, 0, 0, file, "", acl({ACL_USER, rx, nobody}, rx, rx)},
        {"an ACL whose mask keeps another user from writing", owner_all, nullptr, 0, 0, file, "",
         acl({ACL_USER, rwx, nobody}, rx, rx)},
        {"an ACL that lets the person write", owner_all, nullptr, 0, 0, file, "",
         acl({ACL_USER, rwx, ::geteuid()}, rx, rwx)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.given && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.name << ": handing things to another user needs root\n";
            continue;
        }
        test::FakeTree tree;
        tree.write("shared/Corvane.conf", "x=1\n");
        tree.symlink("config/Corvane.conf", tree.path("shared/Corvane.conf"));
        fs::permissions(tree.path("shared"), c.mode);
        ASSERT_TRUE(!c.given || ::lchown(tree.path(c.given).c_str(), c.owner, c.group) == 0);
        if (!c.acl.empty() && !setAccessList(tree.path("shared"), c.acl)) {
            std::cout << "[  SKIPPED ] " << c.name << ": the file system keeps no ACLs\n";
            continue;
        }
        const auto found = OwnFile::read(tree.path("config/Corvane.conf"), 1024);
        EXPECT_EQ(found.place, c.place);
        std::string why = c.why;
        if (const auto at = why.find('%'); at != std::string::npos)
            why.replace(at, 1, tree.path());
        EXPECT_EQ(found.why, why);
    }
    // A file others may write to, by its mode or its ACL, is no more the person's own
    // than one in a folder others may write to; it is set aside, kept.
    const std::pair<const char*, std::function<bool(const std::string&)>> writable[]{
        {"by its mode 0666", [](const std::string& file) { return ::chmod(file.c_str(), 0666) == 0; }},
        {"by its mode 0662", [](const std::string& file) { return ::chmod(file.c_str(), 0662) == 0; }},
        {"by its ACL",
         [&](const std::string& file) { return setAccessList(file, acl({ACL_USER, rwx, nobody}, rx, rwx)); }},
    };
    for (const auto& [name, allow] : writable) {
        SCOPED_TRACE(name);
        test::FakeTree tree;
        const auto file = tree.write("config/Corvane.conf", "x=1\n");
        if (!allow(file)) {
            std::cout << "[  SKIPPED ] " << name << ": the file system keeps no ACLs\n";
            continue;
        }
        const auto found = OwnFile::find(file, 1024);
        EXPECT_EQ(found.found().place, OwnFile::Place::notYours);
        EXPECT_EQ(found.found().why, "others can write to " + file);
        const auto aside = found.setAside("unreadable", Date{});
        EXPECT_EQ(tree.read("config/" + aside.filename().string()), "x=1\n");
    }
    // A file right in a settings folder others may write to is not even set aside there.
    test::FakeTree tree;
    fs::permissions(tree.mkdir("shared"), fs::perms::all);
    const auto kept = OwnFile::find(tree.write("shared/Corvane.conf", "x=1\n"), 1024);
    EXPECT_EQ(kept.found().place, OwnFile::Place::notYours);
    EXPECT_THROW(kept.setAside("unreadable", Date{}), std::system_error);
    EXPECT_EQ(tree.read("shared/Corvane.conf"), "x=1\n");
}

// A swap in the person's own folder after the file was found (a dotfiles tool relinking)
// is caught before the replacement lands: the swapped-in link and what it points at stay
// as they are. So is a file that appears where there was none.
TEST(OwnFile, ASwapAfterTheFileWasFoundIsNotWrittenOver)
{
    test::FakeTree tree;
    const auto bashrc = tree.write("home/.bashrc", "export PATH\n");
    const auto dotfile = tree.write("home/dotfiles/corvane.conf", "x=2\n");
    const auto settings = tree.symlink("home/.config/Corvane/Corvane.conf", dotfile);
    auto kept = OwnFile::find(settings, 1024, true);
    ASSERT_EQ(kept.found().place, OwnFile::Place::file);
    fs::remove(dotfile);
    fs::create_symlink(bashrc, dotfile);
    try {
        kept.replace("onboarded=true\n");
        ADD_FAILURE() << "written";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::resource_unavailable_try_again) << error.what();
    }
    EXPECT_EQ(tree.read("home/.bashrc"), "export PATH\n");
    EXPECT_EQ(fs::read_symlink(dotfile), bashrc);
    EXPECT_EQ(tree.entries("", "home/dotfiles"), std::vector<fs::path>{dotfile});  // nothing left beside it

    const auto fresh = tree.path("home/dotfiles/fresh.conf");
    kept = OwnFile::find(fresh, 1024, true);
    ASSERT_EQ(kept.found().place, OwnFile::Place::empty);
    tree.write("home/dotfiles/fresh.conf", "theirs");
    EXPECT_THROW(kept.replace("mine"), std::system_error);
    EXPECT_EQ(tree.read("home/dotfiles/fresh.conf"), "theirs");
}

// A change lands all at once beside the file it replaces, so a link to it stays a link
// and a reader sees the old text or the new; a write that fails leaves the old file and
// no new one. Folders missing on the way are made, private to the person.
TEST(OwnFile, ReplacingWritesBesideTheTargetAllAtOnce)
{
    test::FakeTree tree;
    const auto target = tree.write("dotfiles/Corvane.conf", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    tree.symlink("config/Corvane.conf", target);

    const auto found = OwnFile::find(tree.path("config/Corvane.conf"), 1024, true);
    ASSERT_EQ(found.found().place, OwnFile::Place::file);
    found.replace("new");
    EXPECT_EQ(tree.read("config/Corvane.conf"), "new");
    EXPECT_TRUE(fs::is_symlink(tree.path("config/Corvane.conf")));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(tree.entries("", "dotfiles"), std::vector<fs::path>{target});  // nothing left beside it

    OwnFile::find(tree.path("config/new/deeper/new.conf"), 1024, true).replace("created");
    EXPECT_EQ(tree.read("config/new/deeper/new.conf"), "created");
    EXPECT_EQ(fs::status(tree.path("config/new")).permissions(), fs::perms::owner_all);
    EXPECT_EQ(OwnFile::read(tree.path("config/other/new.conf"), 1024).place, OwnFile::Place::empty);
    EXPECT_FALSE(fs::exists(tree.path("config/other")));  // a read makes no folder

    const auto failsWith = [&](std::errc expected) {
        try {
            OwnFile::find(target, 1024, true).replace("lost");
            ADD_FAILURE() << "written";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), expected) << error.what();
        }
    };
    {
        const test::ReadOnlyFolder store(tree.path("dotfiles"));
        failsWith(std::errc::permission_denied);
    }
    EXPECT_EQ(tree.read("dotfiles/Corvane.conf"), "new");
    EXPECT_EQ(tree.entries("", "dotfiles"), std::vector<fs::path>{target});
}

TEST(OwnFile, SettingAsideRenamesTheEntryItselfAndNeverReplacesOne)
{
    test::FakeTree tree;
    const Date now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 7} + std::chrono::hours(9) +
                     std::chrono::minutes(5) + std::chrono::seconds(3);
    const std::string stamped = tree.path("Corvane.conf.unreadable-20260307T090503Z");
    tree.write("Corvane.conf.unreadable-20260307T090503Z", "earlier");
    tree.write("Corvane.conf", "garbage");
    EXPECT_EQ(OwnFile::find(tree.path("Corvane.conf"), 1024).setAside("unreadable", now), stamped + "-2");
    EXPECT_EQ(tree.read("Corvane.conf.unreadable-20260307T090503Z"), "earlier");
    EXPECT_EQ(tree.read("Corvane.conf.unreadable-20260307T090503Z-2"), "garbage");
    EXPECT_FALSE(fs::exists(tree.path("Corvane.conf")));

    // A link moves as a link: what it points at stays where it is.
    tree.write("target", "kept");
    tree.symlink("Corvane.conf", tree.path("target"));
    EXPECT_EQ(OwnFile::find(tree.path("Corvane.conf"), 1024).setAside("unreadable", now), stamped + "-3");
    EXPECT_TRUE(fs::is_symlink(stamped + "-3"));
    EXPECT_EQ(tree.read("target"), "kept");

    EXPECT_THROW(OwnFile::find(tree.path("Corvane.conf"), 1024).setAside("unreadable", now), std::system_error);
}

// However often something is put in the file's place again (a process of the person's
// racing the app), only the newest few copies set aside there stay: by their time, then
// their count. Nothing else beside them goes.
TEST(OwnFile, OnlyTheNewestCopiesSetAsideStay)
{
    test::FakeTree tree;
    const Date now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 7} + std::chrono::hours(9);
    const std::pair<std::string, bool> entries[]{
        {"Corvane.conf.unreadable-20250101T000000Z", false},
        {"Corvane.conf.unreadable-20260307T085959Z", false},
        {"Corvane.conf.unreadable-20260307T085959Z-2", true},
        {"Corvane.conf.unreadable-20260307T085959Z-10", true},  // by number, not by name
        {"Corvane.conf.unreadable-2026", true},                 // no time: no copy
        {"Corvane.conf.other-20250101T000000Z", true},           // another reason
    };
    for (const auto& [name, stays] : entries)
        tree.write(name, "copy");
    tree.mkdir("Corvane.conf.unreadable-20240101T000000Z");  // a folder is no copy of the app's
    tree.write("Corvane.conf", "garbage");

    const auto aside = OwnFile::find(tree.path("Corvane.conf"), 1024).setAside("unreadable", now);
    EXPECT_EQ(aside, tree.path("Corvane.conf.unreadable-20260307T090000Z"));
    EXPECT_EQ(tree.read("Corvane.conf.unreadable-20260307T090000Z"), "garbage");
    for (const auto& [name, stays] : entries)
        EXPECT_EQ(fs::exists(tree.path(name)), stays) << name;
    EXPECT_TRUE(fs::is_directory(tree.path("Corvane.conf.unreadable-20240101T000000Z")));
}

// Copies set aside while the clock ran ahead carry a later time in their names than
// any made since: the copy set aside now stays all the same, byte for byte.
TEST(OwnFile, TheCopySetAsideNowStaysWhateverTheOthersNamesSay)
{
    test::FakeTree tree;
    for (const char* later : {"20990101T000000Z", "20990101T000000Z-2", "20990102T000000Z"})
        tree.write(std::string("Corvane.conf.unreadable-") + later, "later");
    std::string pasted = "[General]\nlastSpeedTest=";
    pasted.append(70'000, 'x');
    tree.write("Corvane.conf", pasted);
    const auto own = OwnFile::find(tree.path("Corvane.conf"), 64 * 1024);
    ASSERT_EQ(own.found().place, OwnFile::Place::tooLarge);
    const Date now = std::chrono::sys_days{std::chrono::year{2026} / 3 / 7};
    const auto aside = own.setAside("unreadable", now);
    EXPECT_EQ(aside.filename(), "Corvane.conf.unreadable-20260307T000000Z");
    EXPECT_EQ(tree.read(aside.filename().string()), pasted);
    EXPECT_EQ(tree.entries("Corvane.conf.unreadable-").size(), static_cast<std::size_t>(OwnFile::keptAside));
}

// Only the new files of writes whose process has ended, named as the writes name them,
// and only regular files of the person's; everything else beside the settings stays.
TEST(OwnFile, LeftoversOfUnfinishedWritesAreRemoved)
{
    test::FakeTree tree;
    const std::string ended = "4194304";  // no process has this id: pid_max is at most 2^22
    const std::string running = std::to_string(::getpid());
    tree.write("dotfiles/Corvane.conf", "a=1\n");
    tree.symlink("config/Corvane.conf", tree.path("dotfiles/Corvane.conf"));
    const std::pair<std::string, bool> entries[]{
        {"dotfiles/.Corvane.conf." + ended + "-0-123456", false},
        {"dotfiles/.Corvane.conf." + ended + "-17-1", false},
        {"dotfiles/.Corvane.conf." + running + "-0-123456", true},  // a write still under way
        {"dotfiles/.Corvane.conf." + ended + "-x-1", true},
        {"dotfiles/.Corvane.conf." + ended + "-0", true},
        {"dotfiles/.other.conf." + ended + "-0-1", true},
        {"dotfiles/Corvane.conf.lock", true},
        {"dotfiles/Corvane.conf.unreadable-20260307T090503Z", true},
        {"config/.Corvane.conf." + ended + "-0-1", true},  // beside the link, not the file
    };
    for (const auto& [name, stays] : entries)
        tree.write(name, "left");
    tree.mkdir("dotfiles/.Corvane.conf." + ended + "-1-1");  // a folder is nobody's leftover

    OwnFile::find(tree.path("config/Corvane.conf"), 1024).removeLeftovers();
    for (const auto& [name, stays] : entries)
        EXPECT_EQ(fs::exists(tree.path(name)), stays) << name;
    EXPECT_TRUE(fs::is_directory(tree.path("dotfiles/.Corvane.conf." + ended + "-1-1")));
    EXPECT_EQ(tree.read("dotfiles/Corvane.conf"), "a=1\n");
}
