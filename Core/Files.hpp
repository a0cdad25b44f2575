#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Reading whole files: the reader every component uses, /proc and /sys included,
// except the per-process /proc files of the sampling tick, which ProcFS reads with
// fewer calls. (The files the app keeps of a person's choices are OwnFile's.)
namespace corvane::Files {

// No file the app reads whole comes near this; one that someone else planted costs
// at most this much memory when its reader names no tighter bound.
inline constexpr std::size_t defaultMaxBytes = std::size_t{16} << 20;

// The whole content of a regular file of at most `maxBytes` bytes, or nothing when it
// cannot be read. Folders, pipes and devices are refused without blocking: a pipe
// named like a data file must not stall a scan, nor a device fill memory. A larger
// file is refused too, by its reported size without reading it, or after at most
// `maxBytes` + 1 bytes when it reports none (as /proc and /sys files do) or grows.
std::optional<std::string> read(const std::filesystem::path& file, std::size_t maxBytes = defaultMaxBytes);

// As read, but a failure throws std::system_error with the reason.
std::string readOrThrow(const std::filesystem::path& file, std::size_t maxBytes = defaultMaxBytes);

// The first `maxBytes` bytes of a regular file (all of a shorter one), however large
// it is, or nothing when it cannot be read. Refuses what read() refuses, alike without
// blocking: the file is opened once and that descriptor checked, so a pipe put in its
// place after a caller looked at the path holds nothing up.
std::optional<std::string> readHead(const std::filesystem::path& file, std::size_t maxBytes);

// Reads the open regular file `fd` to its end into `content`, refusing it after
// `maxBytes` + 1 bytes (it grew while being read, or reports no size): 0, or the errno of
// the failure (EFBIG for one too large).
int readOpen(int fd, std::string& content, std::size_t maxBytes);

// Writes all of `bytes` to `fd`, going on after a short write; throws std::system_error
// naming `file` when it cannot.
void writeAll(int fd, std::string_view bytes, const std::filesystem::path& file);

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    // Hands the descriptor over, no longer closed here.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace corvane::Files
