#include "CorvaneApp/ChoicesFile.hpp"

#include "Tests/App/Support/LogCapture.hpp"
#include "Tests/Support/FakeTree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

using namespace corvane;

namespace {

// The log's pace, on a clock the test moves, for as long as it lives.
class PaceClock {
public:
    PaceClock()
    {
        ChoicesFile::setPaceClock([this] { return now; });
    }
    ~PaceClock() { ChoicesFile::setPaceClock(nullptr); }

    std::chrono::steady_clock::time_point now{};
};

} // namespace

// A writer racing the app puts a pipe in the settings file's place again and again: each
// one is set aside, but the log says so once per file and kind of fault in a while.
TEST(ChoicesFile, SetAsideIsSaidOncePerCauseInAWhile)
{
    PaceClock clock;
    test::FakeTree tree;
    const auto file = tree.path("Corvane.conf");
    const auto other = tree.path("other.conf");
    const auto accept = [](const QByteArray&) { return true; };
    const auto read = [&](const std::string& path) {
        ChoicesFile::read(QString::fromStdString(path), 16, "settings file", accept, "cannot be read");
    };
    const auto pipe = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    test::LogCapture log("settings");
    for (int round = 0; round < 50; ++round) {
        pipe(file);
        read(file);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    EXPECT_EQ(tree.entries("Corvane.conf.unreadable-").size(), static_cast<std::size_t>(OwnFile::keptAside));
    ASSERT_EQ(log.take().size(), 1);

    // Another fault, or another file, is said at once.
    std::ofstream(file) << std::string(17, 'x');
    read(file);
    pipe(other);
    read(other);
    EXPECT_EQ(log.take().size(), 2);

    clock.now += ChoicesFile::quietTime - std::chrono::seconds(1);
    pipe(file);
    read(file);
    EXPECT_TRUE(log.take().isEmpty());
    clock.now += std::chrono::seconds(1);
    pipe(file);
    read(file);
    EXPECT_EQ(log.take().size(), 1);
}
