/*
 * Talks to GTK apps over one session bus, never waiting past a given deadline. The constructor
 * connects and runs the handshake by hand through runUntil; if that fails or runs out of time, the
 * bus stays null and every later call returns nothing or false at once. owner asks the bus daemon
 * which pid holds a name, exports calls Describe on "quit", and activate sends Activate with no
 * reply wanted. Each one turns the time left into an sd-bus timeout, and once the bus is given up
 * it is never reopened.
 */
#include "Platform/Quit/GtkQuitActionClient.hpp"

#include <algorithm>
#include <optional>
#include <poll.h>
#include <systemd/sd-bus.h>

namespace corvane {
namespace {

constexpr const char* actions = "org.gtk.Actions";

// Holds one message reference and drops it on scope exit, so every early return out of a chain of
// calls frees what was made.
struct Message {
    sd_bus_message* message = nullptr;
    ~Message() { sd_bus_message_unref(message); }
};

struct Error {
    sd_bus_error error{};  // what SD_BUS_ERROR_NULL spells as a C compound literal
    ~Error() { sd_bus_error_free(&error); }
};

// What is left, in the microseconds sd-bus takes; nothing once nothing is, as a call's 0
// would mean sd-bus's own 25 seconds.
std::optional<uint64_t> microsecondsLeft(const Deadline& deadline)
{
    // A deadline already past gives nullopt, so callers skip the call rather than pass 0.
    const auto left = static_cast<uint64_t>(deadline.left().count());
    return left > 0 ? std::optional(left) : std::nullopt;
}

} // namespace

template <class Done>
void GtkQuitActionClient::runUntil(Done done, const Deadline& deadline)
{
    // Each pass handles one pending message. When nothing was pending, it waits at most the time
    // left. For example, with 300 microseconds left it waits up to 300 and then checks `done`
    // again. A failure or a lapsed deadline closes the bus, and sd_bus_close_unref returns null,
    // which also ends the loop.
    while (bus_ && !done()) {
        const int processed = sd_bus_process(bus_, nullptr);
        const auto timeout = microsecondsLeft(deadline);
        if (processed < 0 || !timeout || (processed == 0 && sd_bus_wait(bus_, *timeout) < 0))
            bus_ = sd_bus_close_unref(bus_);
    }
}

GtkQuitActionClient::GtkQuitActionClient(const std::string& address, const Deadline& deadline)
{
    if (address.empty() || sd_bus_new(&bus_) < 0)
        return;
    if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
        bus_ = sd_bus_close_unref(bus_);
        return;
    }
    // sd-bus waits its own 90 seconds for the handshake; here it is run by hand.
    runUntil([this] { return sd_bus_is_ready(bus_) != 0; }, deadline);
    // `done` also counts a negative readiness, which means the connection failed, so that case is
    // told apart here and the bus is dropped.
    if (bus_ && sd_bus_is_ready(bus_) < 0)
        bus_ = sd_bus_close_unref(bus_);
}

GtkQuitActionClient::~GtkQuitActionClient()
{
    sd_bus_close_unref(bus_);
}

std::optional<int32_t> GtkQuitActionClient::owner(const std::string& name, const Deadline& deadline)
{
    Message call, answer;
    Error error;
    uint32_t pid = 0;
    const auto timeout = microsecondsLeft(deadline);
    // The daemon answers with an unsigned pid; 0, or one too large for int32_t, is treated as no
    // owner.
    if (!bus_ || !timeout
        || sd_bus_message_new_method_call(bus_, &call.message, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "GetConnectionUnixProcessID")
               < 0
        || sd_bus_message_append(call.message, "s", name.c_str()) < 0
        || sd_bus_call(bus_, call.message, *timeout, &error.error, &answer.message) < 0
        || sd_bus_message_read(answer.message, "u", &pid) < 0 || pid == 0 || pid > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(pid);
}

bool GtkQuitActionClient::exports(const std::string& name, const std::string& path, const Deadline& deadline)
{
    Message call, answer;
    Error error;
    int enabled = 0;
    const char* parameter = nullptr;
    const auto timeout = microsecondsLeft(deadline);
    // Describe answers (bgav): enabled, the parameter's type signature and the state. An empty
    // signature means "quit" takes no parameter.
    return bus_ && timeout
           && sd_bus_message_new_method_call(bus_, &call.message, name.c_str(), path.c_str(), actions, "Describe") >= 0
           && sd_bus_message_append(call.message, "s", "quit") >= 0
           && sd_bus_call(bus_, call.message, *timeout, &error.error, &answer.message) >= 0
           && sd_bus_message_enter_container(answer.message, 'r', "bgav") > 0
           && sd_bus_message_read(answer.message, "bg", &enabled, &parameter) >= 0 && enabled && parameter
           && *parameter == '\0';
}

void GtkQuitActionClient::activate(const std::string& name, const std::string& path, const Deadline& deadline)
{
    Message call;
    // "quit", an empty parameter array and empty platform data; no reply is expected, so the send
    // only queues it.
    if (bus_ && sd_bus_message_new_method_call(bus_, &call.message, name.c_str(), path.c_str(), actions, "Activate") >= 0
        && sd_bus_message_append(call.message, "sava{sv}", "quit", 0, 0) >= 0
        && sd_bus_message_set_expect_reply(call.message, 0) >= 0 && sd_bus_send(bus_, call.message, nullptr) >= 0)
        // What is queued is written as the bus is run.
        runUntil([this] { return (sd_bus_get_events(bus_) & POLLOUT) == 0; }, deadline);
}

std::string GtkQuitActionClient::objectPath(const std::string& appId)
{
    // Dots become slashes and hyphens underscores, since object path elements allow neither:
    // "org.foo-bar.App" gives "/org/foo_bar/App".
    std::string path = "/" + appId;
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

} // namespace corvane
