#include "Platform/Apps/AppPrograms.hpp"

#include "Platform/Apps/ProgramKinds.hpp"

#include <algorithm>

namespace corvane {
namespace {

// Whether a process's options begin with a mode's.
bool startsWith(const std::vector<std::string_view>& options, const std::vector<std::string>& mode)
{
    return mode.size() <= options.size() && std::equal(mode.begin(), mode.end(), options.begin());
}

} // namespace

const ProgramClaims::Claim* ProgramClaims::matching(const Claims& claims, const std::vector<std::string_view>& options)
{
    const auto found = std::find_if(claims.begin(), claims.end(),
                                    [&](const Claim& claim) { return startsWith(options, claim.options); });
    return found == claims.end() ? nullptr : &*found;
}

// This runs for every process on every tick: a process whose program no entry names
// costs a few lookups and no allocation.
std::string_view ProgramClaims::named(std::string_view path) const
{
    // Only a process whose exe could not be read shows a path no program has: a bare
    // name, or a link's.
    const auto named = names_.find(path);
    return named == names_.end() || named->second.empty() ? path : std::string_view(named->second);
}

const ProgramClaims::Claim* ProgramClaims::of(const ProcessIdentity& process) const
{
    const std::string_view program = process.path;
    // The arguments are split only for the few processes whose program an entry names.
    if (interpreters_.contains(program)) {
        auto options = process.options();
        if (const auto script = scriptArgument(program, options); script != options.end()) {
            if (const auto found = scripts_.find(*script); found != scripts_.end()) {
                options.erase(options.begin(), script + 1);
                if (const Claim* claim = matching(found->second, options))
                    return claim;
            }
        }
    }
    const auto found = programs_.find(program);
    return found == programs_.end() ? nullptr : matching(found->second, process.options());
}

void ProgramClaims::claimMode(const std::string& program, const std::vector<std::string>& options,
                              const DesktopApp& app)
{
    insert(programs_[program], {options, Claim::By::app, &app});
}

void ProgramClaims::claimScript(const std::string& script, const std::vector<std::string>& options,
                                const DesktopApp& app)
{
    insert(scripts_[script], {options, Claim::By::app, &app});
}

void ProgramClaims::interpreter(const std::string& program)
{
    interpreters_.insert(program);
}

void ProgramClaims::leave(const std::string& program, const std::vector<std::string>& options)
{
    insert(programs_[program], {options, Claim::By::none, nullptr});
}

void ProgramClaims::leaveScript(const std::string& script, const std::vector<std::string>& options)
{
    insert(scripts_[script], {options, Claim::By::none, nullptr});
}

void ProgramClaims::name(const std::string& name, const std::string& program)
{
    if (name.empty() || program.empty() || name == program)
        return;
    const auto [named, added] = names_.emplace(name, program);
    if (!added && named->second != program)
        named->second.clear();
}

// Longest options first, so that the first match is the longest; of equal ones no
// app's first, then the earliest app's.
void ProgramClaims::insert(Claims& claims, Claim claim)
{
    const auto known = std::any_of(claims.begin(), claims.end(), [&](const Claim& other) {
        return other.by == Claim::By::app && (other.options.empty() || other.options == claim.options);
    });
    if (claim.by == Claim::By::app && known)
        return;
    const auto size = claim.options.size();
    const auto at = claim.by == Claim::By::none
                        ? std::find_if(claims.begin(), claims.end(), [&](const Claim& c) { return c.options.size() <= size; })
                        : std::find_if(claims.begin(), claims.end(), [&](const Claim& c) { return c.options.size() < size; });
    claims.insert(at, std::move(claim));
}

} // namespace corvane
