#pragma once

#include "Core/Date.hpp"
#include "Core/TrustedPath.hpp"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace corvane {

// A file the app keeps of the person's own choices (its settings, its autostart entry):
// what stands at its place, found by TrustedPath's rule, read once and written all at
// once. The folder where the file lies stays open, so a change lands there and nowhere
// else, whatever is renamed on the way meanwhile. What is found is opened without
// blocking and checked as opened, then read from the same descriptor.
class OwnFile {
public:
    using Place = TrustedPath::Place;
    using Found = TrustedPath::Found;

    // At most this many copies set aside at one place are kept, the newest.
    static constexpr int keptAside = 3;

    // Finds `file`. With `makeFolders`, missing folders on the way (not at the end of a
    // link) are made, private to the person, as a write needs.
    static OwnFile find(const std::filesystem::path& file, std::size_t maxBytes, bool makeFolders = false);
    // What `file` holds.
    static Found read(const std::filesystem::path& file, std::size_t maxBytes);

    const Found& found() const { return end_.found; }

    // Replaces the file found with `content` all at once, or creates it where nothing
    // was: a new file beside it, with the old one's permissions, synced, then renamed over
    // it, no link followed. Readers see the old content or the new, never a part. Throws
    // std::system_error when it cannot, leaving the old file as it was and no new one
    // behind; std::errc::resource_unavailable_try_again when the entry there is no
    // longer the one found (someone swapped it meanwhile): find it again.
    void replace(std::string_view content) const;

    // Removes the person's own file found right at the path (no link). Throws
    // std::system_error when it cannot, or when the entry is no longer the one found.
    void remove() const;

    // Renames the entry at the path itself (a link, never what it points at) to
    // "<name>.<reason>-<UTC time as yyyyMMddTHHmmssZ>" in its folder, with "-2", "-3" …
    // added until the name is free: nothing is ever replaced. Then removes the copies set
    // aside there for that reason before the newest `keptAside`, newest by when they were
    // set aside, the one just made always kept (only the person's own, never a folder).
    // Returns the new path; throws std::system_error when it cannot be renamed, or when
    // the way to its folder is itself not the person's.
    std::filesystem::path setAside(std::string_view reason, Date now) const;

    // Removes the new files that replace() left beside the file found when a process
    // ended in the middle of one: only names it gives them, only regular files of the
    // person's, only of processes no longer running.
    void removeLeftovers() const;

private:
    OwnFile() = default;
    // Opens and reads the person's regular file the walk ended at; false when it is
    // no longer what the walk looked at.
    bool take(std::size_t maxBytes);
    // Throws resource_unavailable_try_again unless the entry is still what was found.
    void checkUnchanged() const;
    // Removes what was set aside under `prefix` before the newest keptAside, never `made`.
    void pruneAside(const std::string& prefix, const std::string& made) const;

    TrustedPath::End end_;
    Files::Descriptor file_;  // the file found, as it was read
};

} // namespace corvane
