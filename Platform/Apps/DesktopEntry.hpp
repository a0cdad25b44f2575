#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Reading desktop entries (".desktop" files), as the freedesktop.org Desktop Entry
// format writes them, and editing their text.
namespace corvane::DesktopEntry {

// The keys of one group ([Desktop Entry] unless another is named: a D-Bus service
// file's is "D-BUS Service") with their values unescaped ("\s", "\n",
// "\t", "\r", "\\"). Localised keys ("Name[de]") are kept as they stand; of a
// repeated key the first counts.
using Keys = std::map<std::string, std::string, std::less<>>;

// Real entries are a few kibibytes; no larger file is read as one.
inline constexpr std::size_t maxBytes = 256 * 1024;

Keys parse(std::string_view text, std::string_view group = "Desktop Entry");

// parse() of a file; empty when it cannot be read. A file over maxBytes is not read at all.
Keys read(const std::filesystem::path& file, std::string_view group = "Desktop Entry");

// The value of a key, empty when absent.
std::string value(const Keys& keys, std::string_view key);

// A boolean key: true only when it is written "true".
bool isTrue(const Keys& keys, std::string_view key);

// The arguments of an Exec value (as parse() gives it): split at blanks, quotes
// and their backslash escapes removed, field codes ("%U", "%f" …) dropped and "%%"
// read as "%". The first argument is the program.
std::vector<std::string> execArguments(std::string_view exec);

// Editing an entry's text, every line not edited kept as it stands.

// The text with "Hidden=true" in its main group, in place of any "Hidden" line there; a
// text without a main group becomes an entry of that line alone.
std::string hidden(std::string_view text);

// The text switched on: in its main group "Hidden=true" gone,
// "X-GNOME-Autostart-enabled=false" made true, and what an entry needs to start a
// program (its type, name and program) taken from `own` where it has none, after its
// header. `own` itself for a text without a main group.
std::string shown(std::string_view text, std::string_view own);

// Whether the text is a main group of key lines that `expected` all takes (given its
// key and its value unescaped), with nothing else in it but blank lines: no comment, no
// other group, no line that is no key.
bool holdsOnly(std::string_view text, const std::function<bool(std::string_view key, const std::string& value)>& expected);

} // namespace corvane::DesktopEntry
