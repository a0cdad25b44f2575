#include "Core/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace corvane::Files {

int readOpen(int fd, std::string& content, std::size_t maxBytes)
{
    char buffer[8192];
    for (;;) {
        // One byte past the bound is enough to know the file is larger than that.
        const std::size_t left = maxBytes - content.size();
        const ssize_t n = ::read(fd, buffer, left < sizeof buffer ? left + 1 : sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
            if (content.size() > maxBytes)
                return EFBIG;
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

namespace {

// `file` opened when it is a regular file, described in `info`; 0, or the errno of
// the failure. Non-blocking so that opening a pipe does not wait for a writer.
int openRegular(const std::filesystem::path& file, Descriptor& opened, struct stat& info)
{
    opened = Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!opened)
        return errno;
    if (::fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return 0;
}

// Plain reads rather than streams: this runs for several files of every process on
// each tick. Returns 0, or the errno of the failure.
int readInto(const std::filesystem::path& file, std::string& content, std::size_t maxBytes)
{
    Descriptor opened;
    struct stat info {};
    if (const int error = openRegular(file, opened, info); error != 0)
        return error;
    // A file larger than asked for is refused before a byte of it is held. Nothing is
    // reserved from the size either: a sparse file may claim more than memory holds.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return EFBIG;
    return readOpen(opened.get(), content, maxBytes);
}

} // namespace

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& file)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> read(const std::filesystem::path& file, std::size_t maxBytes)
{
    std::string content;
    if (readInto(file, content, maxBytes) != 0)
        return std::nullopt;
    return content;
}

std::string readOrThrow(const std::filesystem::path& file, std::size_t maxBytes)
{
    std::string content;
    if (const int error = readInto(file, content, maxBytes); error != 0)
        throw std::system_error(error, std::generic_category(), file.string());
    return content;
}

std::optional<std::string> readHead(const std::filesystem::path& file, std::size_t maxBytes)
{
    Descriptor opened;
    struct stat info {};
    if (openRegular(file, opened, info) != 0)
        return std::nullopt;
    std::string head;
    // Past the head is no failure: only the head is wanted.
    if (const int error = readOpen(opened.get(), head, maxBytes); error != 0 && error != EFBIG)
        return std::nullopt;
    head.resize(std::min(head.size(), maxBytes));
    return head;
}

} // namespace corvane::Files
