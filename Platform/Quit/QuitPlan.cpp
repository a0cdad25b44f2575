#include "Platform/Quit/QuitPlan.hpp"

#include "Core/Text.hpp"
#include "Platform/Apps/ProgramKinds.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

namespace corvane::RunningApps {
namespace {

// Programs that start the app's program, wait for it and pass no signal on: a sandbox
// (Flatpak's bwrap, unshare, whose end takes the sandbox down with it), LibreOffice's
// splash launcher, and a shell running an app's script that does not exec its program.
bool onlyWaits(std::string_view program)
{
    return isShell(program) || isSandboxLauncher(program) || Text::lastPathComponent(program) == "oosplash";
}

// A process a copy leads to, and the members that only wait that it was reached through.
struct Reached {
    std::size_t member;
    std::vector<std::size_t> through;  // outermost first
};

class Tree {
public:
    explicit Tree(const std::vector<AppMember>& members) : members_(members)
    {
        for (std::size_t i = 0; i < members.size(); ++i)
            byPid_.emplace(members[i].pid, i);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (const auto parent = parentOf(i))
                children_[*parent].push_back(i);
            else
                copies_.push_back(i);
        }
    }

    const std::vector<std::size_t>& copies() const { return copies_; }

    std::optional<std::size_t> parentOf(std::size_t member) const
    {
        const auto found = byPid_.find(members_[member].ppid);
        if (found == byPid_.end() || found->second == member)
            return std::nullopt;
        return found->second;
    }

    bool waits(std::size_t member) const
    {
        return onlyWaits(members_[member].executable) && children_.contains(member);
    }

    // What a copy leads to: itself, or through what only waits, every member child.
    std::vector<Reached> reach(std::size_t copy) const
    {
        std::vector<Reached> reached;
        std::vector<Reached> pending{{copy, {}}};
        // Bounded by the members, as a parent's pid read from /proc is no proof of a tree.
        for (std::size_t steps = 0; !pending.empty() && steps < members_.size(); ++steps) {
            Reached next = std::move(pending.back());
            pending.pop_back();
            if (!waits(next.member)) {
                reached.push_back(std::move(next));
                continue;
            }
            auto through = next.through;
            through.push_back(next.member);
            for (const std::size_t child : children_.at(next.member))
                pending.push_back({child, through});
        }
        return reached;
    }

    // Earlier started first, the lower pid on a tie.
    bool earlier(std::size_t a, std::size_t b) const
    {
        return std::pair(members_[a].started, members_[a].pid) < std::pair(members_[b].started, members_[b].pid);
    }

private:
    const std::vector<AppMember>& members_;
    std::unordered_map<int32_t, std::size_t> byPid_;
    std::map<std::size_t, std::vector<std::size_t>> children_;
    std::vector<std::size_t> copies_;
};

} // namespace

QuitPlan QuitPlan::of(const std::vector<AppMember>& members, const std::string& program)
{
    const Tree tree(members);
    std::vector<std::vector<Reached>> reached;
    for (const std::size_t copy : tree.copies())
        reached.push_back(tree.reach(copy));
    if (reached.empty())
        return {};
    const auto runs = [&](std::size_t member, const std::string& path) { return members[member].executable == path; };

    bool entryProgramRuns = false;
    for (const auto& leads : reached)
        entryProgramRuns = entryProgramRuns || std::any_of(leads.begin(), leads.end(), [&](const Reached& r) {
                               return runs(r.member, program);
                           });
    std::string appProgram = program;
    if (!entryProgramRuns) {
        const bool everyCopyAdopted = std::all_of(tree.copies().begin(), tree.copies().end(),
                                                  [&](std::size_t copy) { return members[copy].adopted; });
        const auto decides = [&](std::size_t copy) { return everyCopyAdopted || !members[copy].adopted; };
        const auto before = [&](std::size_t a, std::size_t b) {
            return tree.waits(a) != tree.waits(b) ? tree.waits(a) : tree.earlier(a, b);
        };
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < reached.size(); ++i) {
            if (decides(tree.copies()[i]) && (!first || before(tree.copies()[i], tree.copies()[*first])))
                first = i;
        }
        const auto earliest = std::min_element(reached[*first].begin(), reached[*first].end(),
                                               [&](const Reached& a, const Reached& b) { return tree.earlier(a.member, b.member); });
        appProgram = members[earliest->member].executable;
    }

    std::vector<bool> asked(members.size(), false);
    std::map<std::size_t, std::vector<std::size_t>> followed;  // by follower: the targets it follows
    for (const auto& leads : reached) {
        std::vector<std::size_t> apps;
        for (const auto& lead : leads) {
            if (runs(lead.member, appProgram))
                apps.push_back(lead.member);
        }
        for (const auto& lead : leads) {
            const bool besideTheApp = !apps.empty() && !lead.through.empty() && !members[lead.through.back()].reaps;
            const bool startedApart = lead.through.empty() && !members[lead.member].adopted;
            if (!runs(lead.member, appProgram) && !besideTheApp && !startedApart)
                continue;
            std::vector<std::size_t> feeding;
            for (const std::size_t app : apps) {
                if (members[app].writesTo(members[lead.member].input))
                    feeding.push_back(app);
            }
            if (!runs(lead.member, appProgram) && !feeding.empty()) {
                followed[lead.member] = std::move(feeding);
                continue;
            }
            asked[lead.member] = true;
            for (const std::size_t wrapper : lead.through)
                followed[wrapper].push_back(lead.member);
        }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto parent = tree.parentOf(i);
        if (runs(i, appProgram) && parent && !runs(*parent, appProgram))
            asked[i] = true;
    }

    // Rule 7: each member under a target that is neither asked nor already a follower
    // follows the nearest target above it.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (asked[i] || followed.contains(i))
            continue;
        auto parent = tree.parentOf(i);
        // Bounded by the members, as a parent's pid read from /proc is no proof of a tree.
        for (std::size_t steps = 0; parent && !asked[*parent] && steps < members.size(); ++steps)
            parent = tree.parentOf(*parent);
        if (parent && asked[*parent])
            followed[i].push_back(*parent);
    }

    QuitPlan plan;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (asked[i])
            plan.targets.push_back(i);
    }
    for (auto& [follower, targets] : followed) {
        std::sort(targets.begin(), targets.end());
        plan.followers.push_back({follower, std::move(targets)});
    }
    return plan;
}

} // namespace corvane::RunningApps
