#include "Platform/X11/X11WindowOwners.hpp"

#include "Core/Numbers.hpp"
#include "Platform/ProcFS.hpp"
#include "Platform/X11/X11Connection.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <map>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_set>
#include <xcb/res.h>

namespace fs = std::filesystem;

namespace corvane {
namespace {

constexpr uint32_t connected = 1;  // TCP_ESTABLISHED, the state of a connected unix socket

// A unix socket's name as sock_diag gives it: a path up to its NUL, or "@" and the
// rest for an abstract one.
std::string socketName(const char* data, std::size_t size)
{
    if (size > 0 && data[0] == '\0')
        return "@" + std::string(data + 1, size - 1);
    return std::string(data, strnlen(data, size));
}

// The client ends of the connections to a server that listens on `names`, by inode.
// The server's end of each connection bears the name of the socket it was accepted on,
// and names its peer: the client's end, in whatever network namespace that one is.
std::unordered_set<uint64_t> clientEnds(const std::vector<std::string>& names)
{
    std::unordered_set<uint64_t> clients;
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return clients;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_UNIX;
    message.request.udiag_states = 1u << connected;
    message.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool more = ::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) > 0;
    alignas(nlmsghdr) char buffer[32768];
    while (more) {
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        const auto size = static_cast<std::size_t>(received);
        for (std::size_t at = 0; more && at + sizeof(nlmsghdr) <= size;) {
            const auto* header = reinterpret_cast<const nlmsghdr*>(buffer + at);
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > size - at)
                break;
            at += NLMSG_ALIGN(header->nlmsg_len);
            more = header->nlmsg_type != NLMSG_DONE && header->nlmsg_type != NLMSG_ERROR;
            if (!more || header->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg)))
                continue;
            const auto* socket = static_cast<const unix_diag_msg*>(NLMSG_DATA(header));
            int length = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
            std::string name;
            uint32_t peer = 0;
            for (auto* attribute = reinterpret_cast<rtattr*>(const_cast<unix_diag_msg*>(socket) + 1);
                 RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
                const auto* data = static_cast<const char*>(RTA_DATA(attribute));
                if (attribute->rta_type == UNIX_DIAG_NAME)
                    name = socketName(data, RTA_PAYLOAD(attribute));
                else if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof peer)
                    std::memcpy(&peer, data, sizeof peer);
            }
            if (peer != 0 && std::find(names.begin(), names.end(), name) != names.end())
                clients.insert(peer);
        }
    }
    ::close(fd);
    return clients;
}

// How many of `ends` the process holds open ("socket:[inode]" among its descriptors);
// nothing when its descriptors cannot be read (another user's process, or a non-dumpable one).
std::optional<std::size_t> heldBy(const fs::path& procRoot, int32_t pid, const std::unordered_set<uint64_t>& ends)
{
    std::unordered_set<uint64_t> held;
    std::error_code error;
    fs::directory_iterator fd(procRoot / Numbers::toText(pid) / "fd", error);
    if (error)
        return std::nullopt;
    for (const fs::directory_iterator end; !error && fd != end; fd.increment(error)) {
        const std::string target = fs::read_symlink(fd->path(), error).string();
        const std::string_view prefix = "socket:[";
        if (error || !target.starts_with(prefix) || !target.ends_with(']'))
            continue;
        const auto inode = Numbers::parseInt<uint64_t>(
            std::string_view(target).substr(prefix.size(), target.size() - prefix.size() - 1));
        if (inode && ends.contains(*inode))
            held.insert(*inode);
    }
    return held.size();
}

// The process under `pid` as a signal is aimed at it, while it runs.
std::optional<WindowOwner> running(const fs::path& procRoot, int32_t pid)
{
    const auto stat = ProcFS::stat(procRoot, pid);
    if (!stat || !ProcFS::runningThread(procRoot, pid, *stat))
        return std::nullopt;
    return WindowOwner{pid, stat->startTicks};
}

// What the connection count says of the process under `pid`.
struct Count {
    bool had = false;  // its descriptors could be read
    std::optional<WindowOwner> owner;  // it holds as many of `ends` as the server has `clients` of its pid
};

Count count(const fs::path& procRoot, int32_t pid, std::size_t clients, const std::unordered_set<uint64_t>& ends)
{
    // Read between two looks at its start time, so the count is that process's.
    const auto before = ProcFS::stat(procRoot, pid);
    const auto thread = before ? ProcFS::runningThread(procRoot, pid, *before) : std::nullopt;
    if (!thread)
        return {true, std::nullopt};
    const auto held = heldBy(procRoot, *thread, ends);
    const auto after = ProcFS::stat(procRoot, pid);
    if (!after || after->startTicks != before->startTicks)
        return {true, std::nullopt};
    if (!held)
        return {};
    return {true, *held < clients ? std::nullopt : std::optional(WindowOwner{pid, before->startTicks})};
}

// The pid a window names as its process on this host: _NET_WM_PID, with WM_CLIENT_MACHINE
// this host's name, as EWMH has it.
class Claims {
public:
    Claims(X11Connection& connection, const std::vector<uint32_t>& windows) : connection_(connection)
    {
        xcb_connection_t* c = connection.get();
        for (const uint32_t window : windows) {
            asked_.push_back({xcb_get_property(c, 0, window, connection.ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1),
                              xcb_get_property(c, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 64)});
        }
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0)
            host_ = host;
    }

    // The i-th window's claim, once the server has answered.
    std::optional<int32_t> of(std::size_t i) const
    {
        xcb_connection_t* c = connection_.get();
        const XcbReply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, asked_[i].first, nullptr));
        const XcbReply<xcb_get_property_reply_t> machine(xcb_get_property_reply(c, asked_[i].second, nullptr));
        if (!pid || !machine || pid->format != 32 || xcb_get_property_value_length(pid.get()) != 4
            || machine->format != 8 || host_.empty())
            return std::nullopt;
        const std::string_view named(static_cast<const char*>(xcb_get_property_value(machine.get())),
                                     static_cast<std::size_t>(xcb_get_property_value_length(machine.get())));
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(pid.get()), sizeof value);
        if (named.substr(0, named.find('\0')) != host_ || value == 0 || value > INT32_MAX)
            return std::nullopt;
        return static_cast<int32_t>(value);
    }

private:
    X11Connection& connection_;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked_;
    std::string host_;
};

} // namespace

X11WindowOwners::X11WindowOwners(X11Connection& connection, const Deadline& deadline, fs::path procRoot)
    : connection_(connection), procRoot_(std::move(procRoot))
{
    xcb_connection_t* c = connection.get();
    if (!connection.ready() || connection.localSockets().empty())
        return;
    xcb_prefetch_extension_data(c, &xcb_res_id);
    if (!connection.answered(deadline))
        return;
    const auto* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (extension == nullptr || !extension->present)
        return;
    const auto cookie = xcb_res_query_version(c, 1, 2);
    connection.answered(deadline);
    const XcbReply<xcb_res_query_version_reply_t> version(xcb_res_query_version_reply(c, cookie, nullptr));
    tellsPids_ = version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

std::map<uint32_t, int32_t> X11WindowOwners::clientPids(const Deadline& deadline)
{
    std::map<uint32_t, int32_t> pidByBase;
    if (!tellsPids_)
        return pidByBase;
    xcb_connection_t* c = connection_.get();
    // Client 0 asks after every client; each answers with the base of its resource ids.
    const xcb_res_client_id_spec_t everyClient{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const auto cookie = xcb_res_query_client_ids(c, 1, &everyClient);
    connection_.answered(deadline);
    const XcbReply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!reply)
        return pidByBase;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0
            || xcb_res_client_id_value_value_length(ids.data) < 1)
            continue;
        const uint32_t pid = *xcb_res_client_id_value_value(ids.data);
        if (pid != 0 && pid <= INT32_MAX)
            pidByBase[ids.data->spec.client] = static_cast<int32_t>(pid);
    }
    return pidByBase;
}

std::vector<std::optional<WindowOwner>> X11WindowOwners::of(const std::vector<uint32_t>& windows,
                                                            const Deadline& deadline)
{
    std::vector<std::optional<WindowOwner>> owners(windows.size());
    if (!connection_.ready() || windows.empty())
        return owners;
    const auto pidByBase = clientPids(deadline);
    std::map<int32_t, std::size_t> clientsByPid;
    for (const auto& client : pidByBase)
        ++clientsByPid[client.second];

    // Every client's ids share the bits above the mask: its base.
    const uint32_t mask = xcb_get_setup(connection_.get())->resource_id_mask;
    std::vector<std::optional<int32_t>> serverPids(windows.size());
    std::map<int32_t, Count> counts;
    std::optional<std::unordered_set<uint64_t>> ends;  // read once, when a window has a client
    std::vector<uint32_t> uncounted;
    std::vector<std::size_t> uncountedAt;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto client = pidByBase.find(windows[i] & ~mask);
        if (client != pidByBase.end()) {
            const int32_t pid = client->second;
            serverPids[i] = pid;
            auto found = counts.find(pid);
            if (found == counts.end()) {
                if (!ends)
                    ends = clientEnds(connection_.localSockets());
                found = counts.emplace(pid, count(procRoot_, pid, clientsByPid[pid], *ends)).first;
            }
            if (found->second.had) {
                owners[i] = found->second.owner;
                continue;
            }
        }
        uncounted.push_back(windows[i]);
        uncountedAt.push_back(i);
    }
    if (uncounted.empty())
        return owners;
    // Where the count cannot be had, the window's own claim, where the server's pid, if it
    // has one, is the same.
    const Claims claims(connection_, uncounted);
    connection_.answered(deadline);
    for (std::size_t u = 0; u < uncounted.size(); ++u) {
        const std::size_t i = uncountedAt[u];
        const auto claimed = claims.of(u);
        if (claimed && (!serverPids[i] || serverPids[i] == claimed)) {
            owners[i] = running(procRoot_, *claimed);
            if (owners[i])
                owners[i]->namedOnly = !serverPids[i];
        }
    }
    return owners;
}

} // namespace corvane
