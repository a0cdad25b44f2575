/*
 * Finds and connects the socket of an X display, and the cookie to offer over it, the way xcb does
 * but never waiting past a deadline. DisplayName::parse splits a name with xcb's own parser.
 * connect then tries a local server's abstract socket, then its path, then TCP, each through
 * connectWithin's non-blocking connect and poll. DisplayAuthorization takes the connected socket's
 * peer address to pick the Xauthority entry, owns that entry until destroyed, and get hands xcb a
 * view of it.
 */
#include "Platform/X11/DisplaySocket.hpp"

#include <X11/Xauth.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace corvane {
namespace {

constexpr int firstTCPPort = 6000;  // X_TCP_PORT: display N listens on 6000 + N

// A socket of `family` connected to `address` by `deadline`; -1 with errno set when none.
int connectWithin(int family, const sockaddr* address, socklen_t length, const Deadline& deadline)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Any result other than EINPROGRESS is final: 0 on an immediate connect, else that errno.
    int error = ::connect(fd, address, length) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        pollfd watch{fd, POLLOUT, 0};
        int ready = 0;
        do {
            // Waits for writability until the deadline and retries after a signal; a deadline
            // already passed counts as a timeout without polling at all.
            ready = deadline.passed() ? 0 : ::poll(&watch, 1, deadline.pollTimeout());
        } while (ready < 0 && errno == EINTR);
        socklen_t size = sizeof error;
        // SO_ERROR holds the outcome of the pending connect, so error becomes 0 on success; a
        // timeout or a failed read of it is reported as ETIMEDOUT.
        if (ready <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = ETIMEDOUT;
    }
    if (error == 0)
        return fd;
    ::close(fd);
    // errno is set again after close, so DisplayName::connect can tell ENOENT or ECONNREFUSED from
    // other failures.
    errno = error;
    return -1;
}

int connectUnix(const std::string& path, bool abstract, const Deadline& deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
    // The name must fit in sun_path, for example 1 + 17 bytes for an abstract "/tmp/.X11-unix/X0";
    // the zeroed address already holds the leading NUL.
    if (offset + path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The length stops at the name's last byte, because every byte counted is part of an abstract
    // socket's name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return connectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

int connectTCP(const std::string& host, int number, const Deadline& deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // An empty host means this machine's server; display 1 asks for service "6001", which
    // AI_NUMERICSERV reads as a port number.
    if (::getaddrinfo(host.empty() ? "localhost" : host.c_str(), std::to_string(firstTCPPort + number).c_str(), &hints,
                      &found)
        != 0)
        return -1;
    int fd = -1;
    // Tries each resolved address in turn until one connects, and stops early once the deadline
    // has passed.
    for (const addrinfo* address = found; address && fd < 0 && !deadline.passed(); address = address->ai_next)
        fd = connectWithin(address->ai_family, address->ai_addr, address->ai_addrlen, deadline);
    ::freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

} // namespace

std::optional<DisplayName> DisplayName::parse(const char* display)
{
    char* host = nullptr;
    DisplayName name;
    if (!xcb_parse_display(display, &host, &name.number, &name.screen))
        return std::nullopt;
    name.host = host;
    std::free(host);
    // The port must fit in 16 bits, so the display number can be at most 59535.
    if (name.number < 0 || name.number > 0xffff - firstTCPPort)
        return std::nullopt;
    return name;
}

std::vector<std::string> DisplayName::localSockets() const
{
    if (!local())
        return {};
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return {path, "@" + path};
}

int DisplayName::connect(const Deadline& deadline) const
{
    if (!local())
        return connectTCP(host, number, deadline);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int fd = connectUnix(path, true, deadline);
    // The path is tried only when the abstract name does not exist or refuses; a timeout there is
    // not retried.
    if (fd < 0 && (errno == ENOENT || errno == ECONNREFUSED))
        fd = connectUnix(path, false, deadline);
    // Only a name with no host at all falls back to TCP on this host; "unix" keeps to the unix
    // sockets.
    if (fd < 0 && host.empty())
        fd = connectTCP(host, number, deadline);
    return fd;
}

DisplayAuthorization::DisplayAuthorization(int socket, int number)
{
    // As xcb reads it: the address of a server reached over the network; this host's name
    // for one on this host, over a unix socket or loopback.
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return;
    // Unix sockets and loopback peers stay FamilyLocal and are looked up by this host's name.
    unsigned short family = FamilyLocal;
    const char* address = nullptr;
    std::size_t length = 0;
    if (peer.ss_family == AF_INET6) {
        const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in6)) {
            // An IPv4-mapped IPv6 peer is taken as its last four bytes, the IPv4 address; IPv6
            // loopback stays FamilyLocal.
            address = reinterpret_cast<const char*>(in6.s6_addr) + 12;
            length = 4;
        } else if (!IN6_IS_ADDR_LOOPBACK(&in6)) {
            family = XCB_FAMILY_INTERNET_6;
            address = reinterpret_cast<const char*>(in6.s6_addr);
            length = sizeof in6.s6_addr;
        }
    } else if (peer.ss_family == AF_INET) {
        address = reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in*>(&peer)->sin_addr);
        length = 4;
    } else if (peer.ss_family != AF_UNIX) {
        return;
    }
    if (length == 4) {
        in_addr_t ip = 0;
        std::memcpy(&ip, address, sizeof ip);
        if (ip != htonl(INADDR_LOOPBACK))
            family = XCB_FAMILY_INTERNET;
    }
    char host[256] = {};
    if (family == FamilyLocal) {
        // The zeroed buffer with one byte held back keeps the name NUL-terminated even when it is
        // truncated.
        if (::gethostname(host, sizeof host - 1) != 0)
            return;
        address = host;
        length = std::strlen(host);
    }
    const std::string display = std::to_string(number);
    char cookie[] = "MIT-MAGIC-COOKIE-1";
    char* names[] = {cookie};
    const int lengths[] = {static_cast<int>(sizeof cookie - 1)};
    // Only MIT-MAGIC-COOKIE-1 is asked for, matched by the display number as decimal text, such as
    // "0" for :0.
    entry_ = XauGetBestAuthByAddr(family, static_cast<unsigned short>(length), address,
                                  static_cast<unsigned short>(display.size()), display.c_str(), 1, names, lengths);
    if (entry_)
        info_ = {entry_->name_length, entry_->name, entry_->data_length, entry_->data};
}

DisplayAuthorization::~DisplayAuthorization()
{
    if (entry_)
        XauDisposeAuth(entry_);
}

xcb_auth_info_t* DisplayAuthorization::get()
{
    return entry_ ? &info_ : nullptr;
}

} // namespace corvane
