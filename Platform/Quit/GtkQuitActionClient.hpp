#pragma once

#include "Platform/Deadline.hpp"

#include <cstdint>
#include <optional>
#include <string>

struct sd_bus;

namespace corvane {

// The client of the "quit" action GTK apps export on one D-Bus session bus: an app of
// GLib's GApplication (every GTK app) exports its actions through org.gtk.Actions, and
// its "quit" is the app menu's Quit, which asks about unsaved work as the app's own
// Quit does. Nothing waits past the deadline it is given, the handshake included: a
// bus that has not answered by then is given up on for good.
class GtkQuitActionClient {
public:
    // `address` as $DBUS_SESSION_BUS_ADDRESS writes it; empty for none. Connects by `deadline`.
    GtkQuitActionClient(const std::string& address, const Deadline& deadline);
    ~GtkQuitActionClient();
    GtkQuitActionClient(const GtkQuitActionClient&) = delete;
    GtkQuitActionClient& operator=(const GtkQuitActionClient&) = delete;

    bool connected() const { return bus_ != nullptr; }
    // The process that owns `name` on the bus; nothing when none does or no answer came by `deadline`.
    std::optional<int32_t> owner(const std::string& name, const Deadline& deadline);
    // Whether the app at `name` and `path` answers by `deadline` that it has a "quit" it
    // lets be activated, with no parameter.
    bool exports(const std::string& name, const std::string& path, const Deadline& deadline);
    // Activates it without waiting for the answer (an app asking about unsaved work
    // answers only once the person has); the request is sent by `deadline`, if at all.
    void activate(const std::string& name, const std::string& path, const Deadline& deadline);

    // The object a GApplication exports its actions on: "/org/gnome/Evince" for "org.gnome.Evince".
    static std::string objectPath(const std::string& appId);

private:
    // Runs the bus until `done` holds; past the deadline, or on a failure, the bus is given up.
    template <class Done>
    void runUntil(Done done, const Deadline& deadline);

    sd_bus* bus_ = nullptr;
};

} // namespace corvane
