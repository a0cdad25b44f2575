/*
 * Reads the keys of one group out of desktop-entry text, and edits entries line by line. parse()
 * keeps the first value of each key in the named group, unescaped, and execArguments() splits an
 * Exec value into words. hidden(), shown() and holdsOnly() work through Lines, which keeps every
 * line as written and marks those inside [Desktop Entry]. Edits therefore touch only main-group
 * lines, and every other line comes back unchanged.
 */
#include "Platform/Apps/DesktopEntry.hpp"

#include "Core/Files.hpp"
#include "Core/Text.hpp"

#include <optional>

namespace corvane::DesktopEntry {

namespace {

// A backslash before s, n, t or r gives that character; before anything else it gives the next
// character alone, so "a\sb" gives "a b" and "\\" gives one backslash. A backslash that ends the
// value is kept.
std::string unescaped(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': result += ' '; break;
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case 'r': result += '\r'; break;
        default: result += value[i]; break;
        }
    }
    return result;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

const std::string_view mainGroup = "[Desktop Entry]";

// The lines of an entry's text and which of them are in its main group.
struct Lines {
    // Blank lines are kept so that text() can rejoin them. Header lines themselves are never
    // marked as main.
    explicit Lines(std::string_view text)
    {
        for (const auto line : Text::splitKeepingEmpty(text, '\n'))
            lines.emplace_back(line);
        inMain.resize(lines.size());
        bool main = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto line = Text::trim(lines[i]);
            if (line.starts_with('[')) {
                main = line == mainGroup;
                // A later repeated [Desktop Entry] makes its lines main again, but header keeps
                // the first.
                if (main && !header)
                    header = i;
            } else {
                inMain[i] = main;
            }
        }
    }

    // The key of a main-group line ("Hidden" of "Hidden = true"), else nothing.
    std::string_view key(std::size_t i) const
    {
        const auto equals = lines[i].find('=');
        return inMain[i] && equals != std::string::npos && equals > 0
                   ? Text::trim(std::string_view(lines[i]).substr(0, equals))
                   : std::string_view();
    }
    std::string_view value(std::size_t i) const
    {
        // Only for a line that has '='. Without one, npos + 1 wraps to 0 and the whole line comes
        // back.
        return Text::trim(std::string_view(lines[i]).substr(lines[i].find('=') + 1));
    }

    // Needs a header. The added lines are marked as main, so key() finds them afterwards.
    void insertAfterHeader(const std::vector<std::string>& added)
    {
        const auto at = static_cast<std::ptrdiff_t>(*header) + 1;
        lines.insert(lines.begin() + at, added.begin(), added.end());
        inMain.insert(inMain.begin() + at, added.size(), true);
    }
    void remove(std::size_t i)
    {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        inMain.erase(inMain.begin() + static_cast<std::ptrdiff_t>(i));
    }

    std::string text() const
    {
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined += (i > 0 ? "\n" : "") + lines[i];
        return joined;
    }

    std::vector<std::string> lines;
    std::vector<bool> inMain;
    std::optional<std::size_t> header;  // of the main group, the first where it is named twice
};

} // namespace

Keys parse(std::string_view text, std::string_view group)
{
    Keys keys;
    bool inMainGroup = false;
    for (const auto line : Text::splitSkippingEmpty(text, '\n')) {
        const auto trimmed = Text::trim(line);
        if (trimmed.empty() || trimmed.starts_with('#'))
            continue;
        if (trimmed.starts_with('[')) {
            // The group is given without brackets: "Desktop Entry" matches only a trimmed line
            // exactly "[Desktop Entry]".
            inMainGroup = trimmed.size() == group.size() + 2 && trimmed.substr(1, group.size()) == group
                          && trimmed.back() == ']';
            continue;
        }
        const auto equals = trimmed.find('=');
        if (!inMainGroup || equals == std::string_view::npos || equals == 0)
            continue;
        const auto key = Text::trim(trimmed.substr(0, equals));
        // Of a repeated key the first value stays; "=x" lines were already skipped.
        if (!key.empty() && !keys.contains(key))
            keys.emplace(key, unescaped(Text::trim(trimmed.substr(equals + 1))));
    }
    return keys;
}

Keys read(const std::filesystem::path& file, std::string_view group)
{
    const auto bytes = Files::read(file, maxBytes);
    // A file that is too large or cannot be read gives no keys, the same as an empty one.
    return bytes ? parse(*bytes, group) : Keys{};
}

std::string value(const Keys& keys, std::string_view key)
{
    const auto found = keys.find(key);
    return found == keys.end() ? std::string() : found->second;
}

bool isTrue(const Keys& keys, std::string_view key)
{
    const auto found = keys.find(key);
    // Only the exact text "true" counts; "True" or "1" is false.
    return found != keys.end() && found->second == "true";
}

std::vector<std::string> execArguments(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;  // something, even an empty pair of quotes, was read
    bool onlyFieldCodes = true;
    const auto finish = [&] {
        // An argument that was nothing but field codes expands to nothing here.
        if (inArgument && !(onlyFieldCodes && current.empty()))
            arguments.push_back(std::move(current));
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (isBlank(c)) {
            finish();
        } else if (c == '"') {
            inArgument = true;
            onlyFieldCodes = false;
            // Text inside quotes joins whatever stands around it, so a"b c"d gives "ab cd". A
            // backslash keeps the next character, and an unclosed quote runs to the end.
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                current += exec[i];
            }
        } else if (c == '%' && i + 1 < exec.size()) {
            inArgument = true;
            // "%f" adds nothing, so "x%f" gives "x" and a lone "%U" gives no argument. "%%x" gives
            // "%x".
            if (exec[++i] == '%') {
                current += '%';
                onlyFieldCodes = false;
            }
        } else {
            inArgument = true;
            onlyFieldCodes = false;
            current += c;
        }
    }
    finish();
    return arguments;
}

std::string hidden(std::string_view text)
{
    Lines entry(text);
    if (!entry.header)
        return std::string(mainGroup) + "\nHidden=true\n";
    bool replaced = false;
    for (std::size_t i = 0; i < entry.lines.size(); ++i) {
        if (entry.key(i) == "Hidden") {
            entry.lines[i] = "Hidden=true";
            replaced = true;
        }
    }
    if (!replaced)
        entry.insertAfterHeader({"Hidden=true"});
    return entry.text();
}

std::string shown(std::string_view text, std::string_view own)
{
    Lines entry(text);
    if (!entry.header)
        return std::string(own);
    // Walks backwards so that remove(i) shifts only lines already visited. All removals lie after
    // the header, so its index stays valid for the insertion below.
    for (std::size_t i = entry.lines.size(); i-- > 0;) {
        const auto key = entry.key(i);
        if (key == "Hidden" && entry.value(i) == "true")
            entry.remove(i);
        else if (key == "X-GNOME-Autostart-enabled" && entry.value(i) == "false")
            entry.lines[i] = std::string(key) + "=true";
    }
    const Lines app(own);
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < app.lines.size(); ++i) {
        const auto key = app.key(i);
        // Only Type, Name and Exec are taken from own. A line of own that holds no key has an
        // empty key and counts as present.
        bool present = key != "Type" && key != "Name" && key != "Exec";
        for (std::size_t j = 0; j < entry.lines.size() && !present; ++j)
            present = entry.key(j) == key;
        if (!present)
            missing.push_back(app.lines[i]);
    }
    entry.insertAfterHeader(missing);
    return entry.text();
}

bool holdsOnly(std::string_view text, const std::function<bool(std::string_view key, const std::string& value)>& expected)
{
    const Lines entry(text);
    for (std::size_t i = 0; i < entry.lines.size(); ++i) {
        // Blank lines and the first header are skipped. Any other line without a main-group key
        // makes the text fail: a comment, a second header, or a line of another group.
        if (Text::trim(entry.lines[i]).empty() || i == entry.header)
            continue;
        const auto key = entry.key(i);
        if (key.empty() || !expected(key, unescaped(entry.value(i))))
            return false;
    }
    // Text that has only blank lines, or no [Desktop Entry] header, fails.
    return entry.header.has_value();
}

} // namespace corvane::DesktopEntry
