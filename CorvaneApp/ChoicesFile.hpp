#pragma once

#include "Core/OwnFile.hpp"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The files the app keeps of a person's choices (its settings, its autostart entry) live
// in folders anyone's programs may write to, and people keep them in repositories of
// their own, linked into place. Such a file is the person's own regular file, here or at
// the end of links that only the person and root can change (OwnFile). What is wrong
// with the file itself for good (too large, not the person's, no regular file, content
// that is no such file) is set aside under a new name, never deleted, and the log says
// what was wrong with it and where it went. What is only not there for now (a link to a
// store not mounted yet) or cannot be read for now (a failing disk, no descriptor left)
// stays as it is: the log says so, and nothing is written there until it can be read.
namespace corvane::ChoicesFile {

// Whether the content of a file is what it should hold.
using Accept = std::function<bool(const QByteArray& content)>;

struct Reading {
    // The file's content, when there was a file of the person's that `accept` took.
    std::optional<QByteArray> content;
    // It could not be read for now, and the log said so.
    bool unavailable = false;
};

// What `file` holds when it is the person's own file of at most `maxBytes` and `accept`
// takes it. What is wrong with it for good is set aside first (a folder is left alone),
// `unaccepted` saying in the log why content was not taken. New files that writes left
// beside it when the app was ended in the middle of one are removed. `what` names the
// file in the log ("settings file").
Reading read(const QString& file, std::size_t maxBytes, const char* what, const Accept& accept, const char* unaccepted);

// What to write, made from what the file holds at this moment (null when nothing is
// there). Nothing when `current` is no content the file should hold (it is then set aside
// and this is asked again with null), or, asked with null, when nothing is to be written.
using Make = std::function<std::optional<QByteArray>(const QByteArray* current)>;

// Writes what `make` makes of the file as it is now: all at once over the person's own
// file, wherever links lead (a link stays a link), or as a new file in its place once
// whatever is wrong with what stands there for good is set aside. Made again when the
// file is swapped meanwhile. Throws std::system_error when it cannot be written: a folder
// in its place, a way to it that is not the person's, a link to something not there yet,
// a read-only folder, a full disk.
void write(const QString& file, std::size_t maxBytes, const char* what, const Make& make, const char* unaccepted);

// Sets aside what `own` found at `file`, `why` saying so in the log; false, and logged,
// when it cannot be moved.
bool setAside(const OwnFile& own, const QString& file, const char* what, const std::string& why);

// The log says that a file was set aside, or could not be, once per file and cause (too
// large, not yours, not a regular file, content not taken) in this time: a writer racing
// the app would else have it say so thousands of times a second.
inline constexpr std::chrono::minutes quietTime{10};
// The steady clock that paces it; tests set one of their own (null: the steady clock).
void setPaceClock(std::function<std::chrono::steady_clock::time_point()> clock);

// What is wrong with what was found, when it is no file to take, as the log says it:
// "is too large (…)", "is not yours (…)", "is not a regular file (…)", "is not available
// now (…)".
std::string problem(const OwnFile::Found& found, std::size_t maxBytes);

// A file name as the file system spells it.
std::filesystem::path pathOf(const QString& file);

} // namespace corvane::ChoicesFile
