#include "Platform/Apps/AppParents.hpp"

#include "Platform/Apps/DesktopAppIndex.hpp"
#include "Platform/Apps/ProgramKinds.hpp"

#include <unordered_map>

namespace corvane::AppParents {

std::vector<const DesktopApp*> apps(const std::vector<ProcessIdentity>& table, const std::vector<Own>& own)
{
    const std::size_t count = table.size();
    std::vector<const DesktopApp*> result(count, nullptr);
    // The processes whose children are their app's, by pid: few, on a tick of thousands.
    struct Holder {
        const DesktopApp* app;
        int32_t terminal;
    };
    std::unordered_map<int32_t, Holder> holders;
    std::vector<std::size_t> open;  // undecided, their parent's app not known yet
    for (std::size_t i = 0; i < count; ++i) {
        result[i] = own[i].app;
        if (own[i].app && own[i].app->holdsChildren)
            holders.emplace(table[i].pid, Holder{own[i].app, table[i].terminal});
        else if (!own[i].decided)
            open.push_back(i);
    }
    // A generation a round: each round takes the children of the last one's members.
    for (bool grew = !holders.empty(); grew;) {
        grew = false;
        std::erase_if(open, [&](std::size_t i) {
            const auto& process = table[i];
            const auto parent = holders.find(process.ppid);
            if (parent == holders.end() || process.ppid == process.pid)
                return false;
            const bool inherits = !isMultiplexer(process.path)
                                  && (process.terminal == 0 || process.terminal == parent->second.terminal);
            if (inherits) {
                result[i] = parent->second.app;
                holders.emplace(process.pid, Holder{parent->second.app, process.terminal});
                grew = true;
            }
            return true;
        });
    }
    return result;
}

} // namespace corvane::AppParents
