/*
 * Asks an X server's RandR extension for its active monitors, the modes each monitor's first
 * output offers and the mode it runs, all within one deadline, then turns that into pixel widths
 * per display. query sends each round of requests for every monitor before waiting once with
 * X11Connection::answered, so the replies are then read without blocking: monitors and screen
 * resources first, then output info, then CRTC info. displays works on the Answer alone and looks
 * each mode id up in its width table.
 */
#include "Platform/X11/RandRDisplays.hpp"

#include "Platform/X11/X11Connection.hpp"

#include <xcb/randr.h>

namespace corvane::RandRDisplays {

namespace {

bool listsMonitors(X11Connection& connection, const Deadline& deadline)
{
    xcb_connection_t* c = connection.get();
    // Prefetching and then waiting on answered lets xcb_get_extension_data return without
    // blocking.
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    if (!connection.answered(deadline))
        return false;
    const auto* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (extension == nullptr || !extension->present)
        return false;
    const auto cookie = xcb_randr_query_version(c, 1, 5);
    // The result is not checked here: after a give-up the reply below is null, and the version
    // test then returns false.
    connection.answered(deadline);
    const XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(c, cookie, nullptr));
    // Listing monitors needs RandR 1.5, so 1.4 is refused and 2.0 is accepted.
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
}

} // namespace

std::optional<Answer> query(const char* display, std::chrono::milliseconds within)
{
    const Deadline deadline = Deadline::in(within);
    X11Connection connection(display, deadline);
    if (!connection.ready() || !listsMonitors(connection, deadline))
        return std::nullopt;
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = connection.root();

    // The third argument asks for active monitors only; both requests go out before the single
    // wait.
    const auto monitorsCookie = xcb_randr_get_monitors(c, root, 1);
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(c, root);
    connection.answered(deadline);
    const XcbReply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr));
    const XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, resourcesCookie, nullptr));
    if (!monitors || !resources)
        return std::nullopt;

    Answer answer;
    const auto* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
    // The screen's whole mode table maps id to width, so later lookups need no further requests.
    for (int i = 0; i < modeCount; ++i)
        answer.modeWidths.emplace(modes[i].id, modes[i].width);

    // Each question is asked for every monitor before any answer is read, so the
    // round trips overlap. A monitor's first output carries its modes.
    const xcb_timestamp_t configuration = resources->config_timestamp;
    // One slot per monitor, nullopt for a monitor with no outputs, keeps the indexes aligned with
    // answer.monitors.
    std::vector<std::optional<xcb_randr_get_output_info_cookie_t>> outputs;
    for (auto monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get()); monitor.rem > 0;
         xcb_randr_monitor_info_next(&monitor)) {
        answer.monitors.emplace_back();
        if (xcb_randr_monitor_info_outputs_length(monitor.data) > 0)
            outputs.push_back(
                xcb_randr_get_output_info(c, xcb_randr_monitor_info_outputs(monitor.data)[0], configuration));
        else
            outputs.push_back(std::nullopt);
    }
    connection.answered(deadline);

    std::vector<std::optional<xcb_randr_get_crtc_info_cookie_t>> crtcs;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // The slot is pushed before any skip, so crtcs[i] stays monitor i's even when its output
        // info is missing.
        crtcs.push_back(std::nullopt);
        if (!outputs[i])
            continue;
        const XcbReply<xcb_randr_get_output_info_reply_t> output(
            xcb_randr_get_output_info_reply(c, *outputs[i], nullptr));
        if (!output)
            continue;
        const auto* ids = xcb_randr_get_output_info_modes(output.get());
        answer.monitors[i].modes.assign(ids, ids + xcb_randr_get_output_info_modes_length(output.get()));
        // An output with no CRTC is not driven, so its monitor gets its modes but no current mode.
        if (output->crtc != XCB_NONE)
            crtcs.back() = xcb_randr_get_crtc_info(c, output->crtc, configuration);
    }
    connection.answered(deadline);

    for (std::size_t i = 0; i < crtcs.size(); ++i) {
        if (!crtcs[i])
            continue;
        const XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(c, *crtcs[i], nullptr));
        // A CRTC whose mode is None leaves currentMode empty.
        if (crtc && crtc->mode != XCB_NONE)
            answer.monitors[i].currentMode = crtc->mode;
    }
    return answer;
}

std::vector<DisplayModes> displays(const Answer& answer, std::size_t limit)
{
    const auto width = [&](uint32_t mode) -> std::optional<int64_t> {
        const auto found = answer.modeWidths.find(mode);
        if (found == answer.modeWidths.end())
            return std::nullopt;
        return found->second;
    };

    std::vector<DisplayModes> displays;
    for (const auto& monitor : answer.monitors) {
        // With a limit of 16 and 20 monitors, only the first 16 become displays; a limit of 0
        // gives none.
        if (displays.size() == limit)
            break;
        DisplayModes display;
        for (const uint32_t mode : monitor.modes) {
            // A monitor whose mode ids are all missing from the table still gets an entry, with no
            // widths.
            if (const auto known = width(mode))
                display.widths.push_back(*known);
        }
        if (monitor.currentMode)
            display.currentWidth = width(*monitor.currentMode);
        displays.push_back(std::move(display));
    }
    return displays;
}

} // namespace corvane::RandRDisplays
