#include "Platform/Apps/AppParents.hpp"

#include "Platform/Apps/DesktopAppIndex.hpp"
#include "Platform/Apps/ProgramKinds.hpp"

#include <unordered_map>

namespace corvane::AppParents {

std::vector<const DesktopApp*> apps(const std::vector<ProcessIdentity>& table, const std::vector<Own>& own)
{
    const std::size_t count = table.size();
    std::unordered_map<int32_t, std::size_t> byPid;
    for (std::size_t i = 0; i < count; ++i)
        byPid.emplace(table[i].pid, i);
    std::vector<const DesktopApp*> result(count, nullptr);
    std::vector<bool> done(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        // The undecided ancestors up to one whose app is known, each the child of the next.
        std::vector<std::size_t> line;
        std::size_t at = i;
        const DesktopApp* app = nullptr;
        // Bounded by the table, as a parent's pid read from /proc is no proof of a tree.
        for (std::size_t step = 0; step <= count; ++step) {
            if (done[at]) {
                app = result[at];
                break;
            }
            if (own[at].decided) {
                app = own[at].app;
                done[at] = true;
                result[at] = app;
                break;
            }
            line.push_back(at);
            const auto parent = byPid.find(table[at].ppid);
            if (parent == byPid.end() || parent->second == at)
                break;
            at = parent->second;
        }
        // Down from the outermost: each takes its parent's app where the parent passes it on.
        std::size_t parent = at;
        for (auto child = line.rbegin(); child != line.rend(); ++child) {
            const auto& process = table[*child];
            const bool inherits = app && *child != parent && app->holdsChildren && !isMultiplexer(process.path)
                                  && (process.terminal == 0 || process.terminal == table[parent].terminal);
            app = inherits ? app : nullptr;
            result[*child] = app;
            done[*child] = true;
            parent = *child;
        }
    }
    return result;
}

} // namespace corvane::AppParents
