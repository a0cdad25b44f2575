/*
 * Lists and closes the top-level windows of an X display over xcb. The constructor connects within
 * a deadline, interns the delete and GTK atoms, and sets up the owner lookup. list asks the window
 * manager's root properties for its client list and whether it closes windows; when no live
 * manager answers, it falls back to the root's shown children. It reads every window's protocols,
 * bus name, object path, class and application id in one batch, then resolves owners. close
 * follows the mode the last list chose: the manager's close request, or a WM_DELETE_WINDOW message
 * sent to the window.
 */
#include "Platform/Quit/TopLevelWindows.hpp"

#include "Platform/X11/X11Connection.hpp"

#include <algorithm>
#include <optional>

namespace corvane {
namespace {

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

PropertyReply property(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    return PropertyReply(xcb_get_property_reply(connection, cookie, nullptr));
}

xcb_get_property_cookie_t request(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    // Reads up to 1024 32-bit units (4 KiB) from offset 0 without deleting the property; anything
    // longer is cut off.
    return xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
}

// A property's text (format 8); empty when it has none.
std::string text(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    const auto reply = property(connection, cookie);
    // A missing reply, or a value that is not 8-bit, reads as empty.
    if (!reply || reply->format != 8)
        return {};
    std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // The text stops at the first NUL, so "name\0" gives "name".
    return value.substr(0, value.find('\0'));
}

// The instance and class of a WM_CLASS property ("instance\0class\0"); empty where it has none.
std::pair<std::string, std::string> classes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    const auto reply = property(connection, cookie);
    if (!reply || reply->format != 8)
        return {};
    const std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // "viewer\0Viewer\0" gives ("viewer", "Viewer"); "viewer" with no NUL gives ("viewer", "").
    const auto end = value.find('\0');
    if (end == std::string::npos)
        return {value, {}};
    const auto second = value.substr(end + 1);
    return {value.substr(0, end), second.substr(0, second.find('\0'))};
}

// A property's 32-bit values (atoms, windows, cardinals); empty when it has none.
std::vector<uint32_t> values(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    const auto reply = property(connection, cookie);
    if (!reply || reply->format != 32)
        return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by 4 gives the count of 32-bit items.
    return std::vector<uint32_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

bool holds(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

xcb_atom_t intern(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    // A failed intern gives XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_intern_atom_cookie_t internRequest(xcb_connection_t* connection, std::string_view name)
{
    // only_if_exists is 0, so the server creates the atom if it does not have it yet.
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
}

// What one window is asked for, before any answer is read.
struct Requests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_property_cookie_t protocols, busName, objectPath, classes, applicationId;
};

} // namespace

TopLevelWindows::TopLevelWindows(const std::string& display, const Deadline& deadline, std::filesystem::path procRoot)
{
    // With no display there is no connection, so list returns nothing and close does nothing.
    if (display.empty())
        return;
    connection_ = std::make_unique<X11Connection>(display.c_str(), deadline);
    if (!connection_->ready()) {
        connection_.reset();
        return;
    }
    xcb_connection_t* c = connection_->get();
    // All four interns are sent before any reply is read, and they are read only after
    // answered(deadline).
    const auto deleteWindow = internRequest(c, "WM_DELETE_WINDOW");
    const auto busName = internRequest(c, "_GTK_UNIQUE_BUS_NAME");
    const auto objectPath = internRequest(c, "_GTK_APPLICATION_OBJECT_PATH");
    const auto applicationId = internRequest(c, "_GTK_APPLICATION_ID");
    connection_->answered(deadline);
    atoms_ = {intern(c, deleteWindow), intern(c, busName), intern(c, objectPath), intern(c, applicationId)};
    // owners_ exists only with a live connection; list reaches it only after checking connection_.
    owners_ = std::make_unique<X11WindowOwners>(*connection_, deadline, std::move(procRoot));
}

TopLevelWindows::~TopLevelWindows() = default;

bool TopLevelWindows::managerCloses(std::vector<uint32_t>& clients, const Deadline& deadline)
{
    xcb_connection_t* c = connection_->get();
    xcb_ewmh_connection_t* ewmh = connection_->ewmh();
    const xcb_window_t root = connection_->root();
    // The check window, the client list and the supported list are asked in one round.
    const auto checkCookie = request(c, root, ewmh->_NET_SUPPORTING_WM_CHECK);
    const auto clientsCookie = request(c, root, ewmh->_NET_CLIENT_LIST);
    const auto supportedCookie = request(c, root, ewmh->_NET_SUPPORTED);
    connection_->answered(deadline);
    const auto check = values(c, checkCookie);
    clients = values(c, clientsCookie);
    const bool closes = holds(values(c, supportedCookie), ewmh->_NET_CLOSE_WINDOW);
    // A manager that has ended leaves its properties behind; its check window goes with it.
    bool live = check.size() == 1;
    if (live) {
        const auto ownCheckCookie = request(c, check[0], ewmh->_NET_SUPPORTING_WM_CHECK);
        connection_->answered(deadline);
        live = values(c, ownCheckCookie) == check;
    }
    // A stale manager's client list is dropped, so list falls back to the root's children.
    if (!live)
        clients.clear();
    return live && closes;
}

std::optional<std::vector<TopLevelWindow>> TopLevelWindows::list(const Deadline& deadline)
{
    if (!connection_ || xcb_connection_has_error(connection_->get()))
        return std::nullopt;
    xcb_connection_t* c = connection_->get();
    std::vector<uint32_t> clients;
    managerCloses_ = managerCloses(clients, deadline);
    // An empty client list, even from a live manager, also falls back to the tree.
    const bool managed = !clients.empty();
    if (!managed) {
        const auto cookie = xcb_query_tree(c, connection_->root());
        connection_->answered(deadline);
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
        if (tree)
            clients.assign(xcb_query_tree_children(tree.get()),
                           xcb_query_tree_children(tree.get()) + xcb_query_tree_children_length(tree.get()));
    }

    // Every question is asked before any answer is read, so the round trips overlap.
    std::vector<Requests> requests;
    requests.reserve(clients.size());
    for (const uint32_t window : clients) {
        requests.push_back({window, xcb_get_window_attributes(c, window),
                            request(c, window, connection_->ewmh()->WM_PROTOCOLS), request(c, window, atoms_.busName),
                            request(c, window, atoms_.objectPath), request(c, window, XCB_ATOM_WM_CLASS),
                            request(c, window, atoms_.applicationId)});
    }
    connection_->answered(deadline);
    std::vector<TopLevelWindow> windows;
    std::vector<uint32_t> ids;
    for (const auto& asked : requests) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, asked.attributes, nullptr));
        const bool takesDelete = holds(values(c, asked.protocols), atoms_.deleteWindow);
        auto [instance, windowClass] = classes(c, asked.classes);
        // The owner is left empty here and filled in after one batched lookup.
        TopLevelWindow window{asked.window, std::nullopt, text(c, asked.busName), text(c, asked.objectPath),
                              std::move(instance), std::move(windowClass), text(c, asked.applicationId)};
        // Without a manager, a top-level window is one shown on the root that no
        // manager would pass over (menus and tooltips bypass it).
        const bool shown = managed
                           || (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                               && !attributes->override_redirect);
        // A window is kept only when something can close it: the manager's close request or its
        // own WM_DELETE_WINDOW support. Others are left out, so a copy showing only those counts
        // as windowless.
        if (shown && (managerCloses_ || takesDelete)) {
            windows.push_back(std::move(window));
            ids.push_back(asked.window);
        }
    }
    // ids follows the order of windows, so owners[i] belongs to windows[i].
    const auto owners = owners_->of(ids, deadline);
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i].owner = owners[i];
    // Whatever did not come by the deadline is no listing.
    if (xcb_connection_has_error(c))
        return std::nullopt;
    return windows;
}

void TopLevelWindows::close(uint32_t window)
{
    if (!connection_ || xcb_connection_has_error(connection_->get()))
        return;
    xcb_connection_t* c = connection_->get();
    if (managerCloses_) {
        // The manager route asks the manager through the root to close the window, as a request
        // from an other source.
        xcb_ewmh_request_close_window(connection_->ewmh(), connection_->screen(), window, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = connection_->ewmh()->WM_PROTOCOLS;
        message.data.data32[0] = atoms_.deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the window with no event mask and no propagation, so X delivers it only to the
        // client that created the window.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    // Flushed at once, as no later reply here would carry the request out.
    xcb_flush(c);
}

} // namespace corvane
