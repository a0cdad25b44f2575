/*
 * Splits shell text into simple commands and expands each word as far as can be done without
 * running anything, then picks out the program a command runs. One Reader walks the text once with
 * the cursor `at_`. commands() calls read() per command, read() calls readWord(), and readWord()
 * hands quotes and "$" to quoted(), expand() and their helpers, while redirection() and
 * skipHereDocument() pass over what is not a word. Values from standalone assignments build up in
 * the Reader as it goes, so a "$NAME" sees only what was set above it. An unclosed quote,
 * backquote or "$(" sets a flag that makes commands() return nothing; runs() then works on one
 * Command alone.
 */
#include "Platform/Apps/ShellText.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

namespace corvane::ShellText {
namespace {

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where an unquoted word ends.
bool endsWord(char c)
{
    // '#' is absent: read() takes it as a comment only where a word would start, so "a#b" stays
    // one word.
    return isBlank(c) || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<' || c == '>';
}

// Reads a text from start to end, keeping the plain variables it sets.
class Reader {
public:
    Reader(std::string_view text, const Context& context) : text_(text), context_(context) {}

    std::optional<std::vector<Command>> commands()
    {
        std::vector<Command> commands;
        // A single "|" or a bracket marks both sides: read() sets `joined` for the command before
        // it and `joinNext`, which this loop hands to the next command.
        bool joinNext = false;
        while (at_ < text_.size()) {
            Command command;
            command.joined = joinNext;
            joinNext = false;
            command.words = read(command.joined, joinNext);
            // Blank lines, ";;" and lines of only redirections give no words and are dropped,
            // though a `joinNext` they set still reaches the next command.
            if (!command.words.empty())
                commands.push_back(std::move(command));
        }
        // Checked only once the whole text is read, so an unclosed quote near the end discards
        // every command before it too.
        if (broken_)
            return std::nullopt;
        return commands;
    }

private:
    // The words up to the next separator (a line break, ";", "&", "&&", "||", "|" or a
    // bracket), which is passed over, without its redirections; `joined` and `joinNext`
    // say whether a pipe or a bracket joins this command or the next to others. Plain
    // assignments on their own are kept.
    std::vector<Word> read(bool& joined, bool& joinNext)
    {
        std::vector<Word> words;
        bool redirectNext = false;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (isBlank(c)) {
                ++at_;
            } else if (c == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                at_ += 2;
            } else if (c == '#') {
                skipLine();
            } else if (c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')') {
                // "&&" and "||" are taken as one separator; ";;" is taken as two, each ending an
                // empty command.
                const bool doubled = at_ + 1 < text_.size() && text_[at_ + 1] == c && (c == '&' || c == '|');
                at_ += doubled ? 2 : 1;
                // "&&", "||", ";" and "&" leave the commands on each side independent.
                if ((c == '|' && !doubled) || c == '(' || c == ')')
                    joined = joinNext = true;
                // A here-document's body starts on the line after its "<<WORD", so it is skipped
                // only once that line's break is reached.
                if (c == '\n')
                    skipHereDocument();
                break;
            } else if (c == '<' || c == '>') {
                redirectNext = redirection();
            } else {
                Word word = readWord();
                const bool target = redirectNext;
                redirectNext = false;
                // The "<<" target becomes the delimiter with its quotes removed: <<'EOF' waits for
                // a line reading EOF.
                if (target && hereDelimiterPending_) {
                    hereDelimiter_ = word.text;
                    hereDelimiterPending_ = false;
                }
                // "2>": the number belongs to the redirection.
                const bool descriptor = at_ < text_.size() && (text_[at_] == '<' || text_[at_] == '>')
                                        && word.text.find_first_not_of("0123456789") == std::string::npos;
                if (!target && !descriptor)
                    words.push_back(std::move(word));
            }
        }
        // Runs only after the whole command is read, since any later plain word turns its
        // assignments into a command's environment.
        keepAssignments(words);
        return words;
    }

    // Reads a redirection operator; true when a word (its target) follows.
    bool redirection()
    {
        // "<<" and "<<-" start a here-document; the here-string "<<<" does not.
        const bool hereDocument = text_.substr(at_).starts_with("<<") && !text_.substr(at_).starts_with("<<<");
        // Passes over every operator character, so ">>", "<>", "<<-" and "<<<" are each read as
        // one operator.
        while (at_ < text_.size() && (text_[at_] == '<' || text_[at_] == '>' || text_[at_] == '-'))
            ++at_;
        if (at_ < text_.size() && text_[at_] == '&') {
            // ">&2": a descriptor, not a separator.
            ++at_;
            while (at_ < text_.size() && isNameChar(text_[at_]))
                ++at_;
            return false;
        }
        // Set on every redirection, so a pending here-document delimiter is replaced by a plain
        // ">" and its target never becomes one.
        hereDelimiterPending_ = hereDocument;
        return true;
    }

    void skipLine()
    {
        while (at_ < text_.size() && text_[at_] != '\n')
            ++at_;
    }

    // After the line of a "<<WORD", its lines up to the one that is WORD.
    void skipHereDocument()
    {
        // No "<<" on the line just ended: nothing to skip.
        if (hereDelimiter_.empty())
            return;
        while (at_ < text_.size()) {
            auto end = text_.find('\n', at_);
            if (end == std::string_view::npos)
                end = text_.size();
            auto line = text_.substr(at_, end - at_);
            // Leading tabs are removed before comparing, so a delimiter indented with tabs still
            // ends the body.
            while (!line.empty() && line.front() == '\t')
                line.remove_prefix(1);
            // `min` keeps `at_` at the text's end when the last line has no break; a delimiter
            // never found takes the rest of the text.
            at_ = std::min(end + 1, text_.size());
            if (line == hereDelimiter_)
                break;
        }
        // Cleared so the next line break does not skip again.
        hereDelimiter_.clear();
    }

    Word readWord()
    {
        Word word;
        // NAME=value: the value is the word's text.
        if (isNameStart(text_[at_])) {
            std::size_t end = at_;
            while (end < text_.size() && isNameChar(text_[end]))
                ++end;
            if (end < text_.size() && text_[end] == '=') {
                word.assigns = std::string(text_.substr(at_, end - at_));
                at_ = end + 1;
            }
        }
        // Kept so that "~" expands only as the value's first character: "~/bin" and "X=~/bin" both
        // start with the home folder, but "a~b" keeps its "~".
        const std::size_t valueStart = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (endsWord(c))
                break;
            if (c == '\'') {
                // Single quotes take everything literally up to the next quote; without one the
                // rest of the text is taken and the text marked broken.
                const auto close = text_.find('\'', at_ + 1);
                broken_ = broken_ || close == std::string_view::npos;
                const auto end = close == std::string_view::npos ? text_.size() : close;
                word.text.append(text_.substr(at_ + 1, end - at_ - 1));
                at_ = std::min(end + 1, text_.size());
            } else if (c == '"') {
                quoted(word);
            } else if (c == '\\') {
                // An escaped character is kept without its backslash; a backslash before a line
                // break yields nothing.
                if (at_ + 1 < text_.size() && text_[at_ + 1] != '\n')
                    word.text += text_[at_ + 1];
                at_ += 2;
            } else if (c == '$') {
                expand(word, false);
            } else if (c == '`') {
                // Its output is unknown: the word becomes unreadable, though the text before it is
                // still gathered.
                skipPast('`');
                word.readable = false;
            } else if (c == '~' && at_ == valueStart && !context_.home.empty()) {
                word.text += context_.home;
                ++at_;
            } else {
                // An unquoted pattern stands for whatever files it matches.
                if (c == '*' || c == '?' || c == '[')
                    word.readable = false;
                word.text += c;
                ++at_;
            }
        }
        return word;
    }

    void quoted(Word& word)
    {
        // Passes the opening quote.
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_];
            if (c == '\\' && at_ + 1 < text_.size()) {
                const char next = text_[at_ + 1];
                if (next != '\n') {
                    // Inside double quotes a backslash escapes only $, `, " and \: "\$x" reads
                    // "$x", but "\a" keeps its backslash.
                    if (next != '$' && next != '`' && next != '"' && next != '\\')
                        word.text += c;
                    word.text += next;
                }
                at_ += 2;
            } else if (c == '$') {
                expand(word, true);
            } else if (c == '`') {
                skipPast('`');
                word.readable = false;
            } else {
                word.text += c;
                ++at_;
            }
        }
        // Reaching the end with no closing quote marks the text broken.
        broken_ = broken_ || at_ >= text_.size();
        ++at_;
    }

    void skipPast(char close)
    {
        // Searches from one past `at_`, which sits on the opening character.
        const auto end = text_.find(close, at_ + 1);
        broken_ = broken_ || end == std::string_view::npos;
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
    }

    // One "$..." at `at_`.
    void expand(Word& word, bool inQuotes)
    {
        // The dollar's position lets passedArguments() check what comes before it.
        const std::size_t dollar = at_++;
        // A "$" ending the text is taken literally.
        if (at_ >= text_.size()) {
            word.text += '$';
            return;
        }
        const char c = text_[at_];
        std::optional<std::string> value;
        if (c == '{') {
            const auto close = text_.find('}', at_);
            const auto body = text_.substr(at_ + 1, (close == std::string_view::npos ? text_.size() : close) - at_ - 1);
            at_ = close == std::string_view::npos ? text_.size() : close + 1;
            if (body == "@")
                return passedArguments(word, dollar, inQuotes);
            value = parameter(body);
        } else if (c == '(') {
            value = substitution();
        } else if (c == '@') {
            ++at_;
            return passedArguments(word, dollar, inQuotes);
        } else if (isNameStart(c)) {
            const auto end = std::find_if_not(text_.begin() + static_cast<std::ptrdiff_t>(at_), text_.end(), isNameChar);
            const auto name = text_.substr(at_, static_cast<std::size_t>(end - text_.begin()) - at_);
            at_ += name.size();
            value = variable(name);
        } else if (c == '0') {
            ++at_;
            value = parameter("0");
        } else if (isNameChar(c) || std::string_view("*#$?!-").find(c) != std::string_view::npos) {
            ++at_;  // the script's arguments and its state: not known here
        } else {
            word.text += '$';
            return;
        }
        // An unknown value adds nothing to the text and makes the whole word unreadable.
        if (value)
            word.text += *value;
        else
            word.readable = false;
    }

    // "$@" is the script's arguments only as a word of its own: nothing before it in the
    // word, and the word ending after it (and its closing quote).
    void passedArguments(Word& word, std::size_t dollar, bool inQuotes)
    {
        // In quotes the '"' sits just before the dollar, and that quote must have a separator or
        // the text's start before it.
        const std::size_t opening = inQuotes ? dollar - 1 : dollar;
        const bool first = word.text.empty() && word.readable && word.assigns.empty()
                           && (opening == 0 || endsWord(text_[opening - 1]));
        // In quotes, the closing quote must follow "@" directly.
        const bool closed = !inQuotes || (at_ < text_.size() && text_[at_] == '"');
        const std::size_t after = inQuotes ? at_ + 1 : at_;
        // "$@" and ${@} alone pass; "x$@", "$@x" and "$@"x make the word unreadable, as do earlier
        // unreadable parts gathered into it.
        if (first && closed && (after >= text_.size() || endsWord(text_[after])))
            word.passed = true;
        else
            word.readable = false;
    }

    std::optional<std::string> variable(std::string_view name) const
    {
        // The context's home folder wins over any HOME the text sets.
        if (name == "HOME" && !context_.home.empty())
            return context_.home;
        // Only the text's own assignments are consulted, never the environment, so any other name
        // is unknown.
        const auto found = variables_.find(name);
        return found == variables_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    // "${NAME}", "${NAME:-word}" (or "-", ":=", "="), "${0}", "${0%/*}".
    std::optional<std::string> parameter(std::string_view body) const
    {
        if (body == "0" || body == "0%/*") {
            if (context_.script.empty())
                return std::nullopt;
            return body == "0" ? context_.script : std::filesystem::path(context_.script).parent_path().string();
        }
        // "${NAME:-word}" splits into name "NAME" and rest ":-word".
        const auto end = std::find_if_not(body.begin(), body.end(), isNameChar) - body.begin();
        const auto name = body.substr(0, static_cast<std::size_t>(end));
        auto rest = body.substr(name.size());
        // "${1}", "${#x}" and the like are unknown.
        if (name.empty() || !isNameStart(name.front()))
            return std::nullopt;
        if (rest.empty())
            return variable(name);
        // With the colon dropped, ":-" and "-" are handled alike, as are ":=" and "=".
        if (rest.starts_with(':'))
            rest.remove_prefix(1);
        // Other operators ("%", "#", "/" …) need running.
        if (!rest.starts_with('-') && !rest.starts_with('='))
            return std::nullopt;
        // The default is taken as it stands: a variable in it is rare in a launcher.
        const auto set = variable(name);
        const auto fallback = rest.substr(1);
        // A default holding "$", a quote or a backslash is never used: "${A:-x}" gives "x" when A
        // is unset, but "${A:-$B}" then gives nothing.
        if (fallback.find_first_of("$`\"'\\") != std::string_view::npos)
            return set;
        return set ? set : std::optional<std::string>(fallback);
    }

    // "$(...)": only the script's own folder, as launchers find it, can be told.
    std::optional<std::string> substitution()
    {
        // Counts brackets from the opening "(", which makes the depth 1, so `at_` stops on the
        // matching ")" across nested "$(...)".
        int depth = 0;
        const std::size_t open = at_;
        for (; at_ < text_.size(); ++at_) {
            if (text_[at_] == '(')
                ++depth;
            else if (text_[at_] == ')' && --depth == 0)
                break;
        }
        broken_ = broken_ || at_ >= text_.size();
        const auto body = text_.substr(open + 1, at_ - open - 1);
        at_ = std::min(at_ + 1, text_.size());
        // Recognised by words alone: "$(cd "$(dirname "$0")" && pwd)" counts as the script's
        // folder too.
        const bool ofScript = body.find("$0") != std::string_view::npos || body.find("${0}") != std::string_view::npos
                              || body.find("BASH_SOURCE") != std::string_view::npos;
        if (!ofScript || body.find("dirname") == std::string_view::npos)
            return std::nullopt;
        // "readlink" or "realpath" anywhere in the body selects the script with its links
        // followed.
        const bool resolved = body.find("readlink") != std::string_view::npos || body.find("realpath") != std::string_view::npos;
        const auto& script = resolved ? context_.resolvedScript : context_.script;
        if (script.empty())
            return std::nullopt;
        return std::filesystem::path(script).parent_path().string();
    }

    // NAME=value alone, or after export, readonly, local, declare or typeset.
    void keepAssignments(const std::vector<Word>& words)
    {
        std::size_t first = 0;
        static constexpr std::string_view declarers[] = {"export", "readonly", "local", "declare", "typeset"};
        // "export A=1" starts its assignments at the second word.
        const bool declared = !words.empty() && words[0].assigns.empty()
                              && std::find(std::begin(declarers), std::end(declarers), words[0].text) != std::end(declarers);
        if (declared)
            first = 1;
        for (std::size_t i = first; i < words.size(); ++i) {
            // Options such as "-x" are allowed only after a declarer; "A=1 prog" and "export A"
            // keep nothing.
            if (words[i].assigns.empty() && !(declared && words[i].text.starts_with('-')))
                return;  // the assignments are a command's environment, not the script's
        }
        for (std::size_t i = first; i < words.size(); ++i) {
            // `try_emplace` keeps the first value, so a later reassignment is ignored; an
            // unreadable value is never stored, so later uses of that name stay unreadable.
            if (!words[i].assigns.empty() && words[i].readable)
                variables_.try_emplace(words[i].assigns, words[i].text);
        }
    }

    // A view and a reference: the text and the context must outlive the Reader, as they do inside
    // commands().
    std::string_view text_;
    const Context& context_;
    std::size_t at_ = 0;
    // `std::less<>` lets variable() look up a string_view without building a string.
    std::map<std::string, std::string, std::less<>> variables_;
    bool hereDelimiterPending_ = false;
    std::string hereDelimiter_;
    bool broken_ = false;  // a quote or substitution never closed
};

} // namespace

std::optional<std::vector<Command>> commands(std::string_view text, const Context& context)
{
    // A fresh Reader per call, so no variables carry over from one text to another.
    return Reader(text, context).commands();
}

bool isReservedWord(std::string_view word)
{
    constexpr std::string_view reserved[] = {"if",   "then", "else",  "elif",     "fi",     "do",   "done",
                                             "case", "esac", "while", "until",    "for",    "in",   "select",
                                             "time", "!",    "[[",    "function", "coproc", "{",    "}"};
    return std::find(std::begin(reserved), std::end(reserved), word) != std::end(reserved);
}

std::optional<std::vector<std::string>> runs(const Command& command, const std::vector<std::string>& passed, bool* execs)
{
    const auto& words = command.words;
    // Passes leading reserved words ("then prog" starts at "prog"), stopping at an unreadable word
    // or an assignment.
    auto at = std::find_if(words.begin(), words.end(), [](const Word& word) {
        return !word.readable || !word.assigns.empty() || !isReservedWord(word.text);
    });
    // Skips assignments before the program: "A=1 prog" runs "prog".
    while (at != words.end() && !at->assigns.empty())
        ++at;
    const bool exec = at != words.end() && at->readable && at->text == "exec";
    if (execs)
        *execs = exec;
    if (exec) {
        // exec's options are skipped, "-a" with its value: "exec -a name /bin/x arg" gives
        // ["/bin/x", "arg"], and "--" ends the options.
        for (++at; at != words.end() && at->readable && at->text.starts_with('-');) {
            const std::string option = at->text;
            ++at;
            if (option == "--")
                break;
            if (option == "-a" && at != words.end())
                ++at;
        }
    }
    // Nothing when no word is left, the program is unreadable, is "$@", or reads as empty.
    if (at == words.end() || !at->readable || at->passed || at->text.empty())
        return std::nullopt;
    std::vector<std::string> run{at->text};
    for (++at; at != words.end(); ++at) {
        if (at->passed)
            run.insert(run.end(), passed.begin(), passed.end());
        else if (at->readable)  // after the program, NAME=value is an argument like any
            run.push_back(at->assigns.empty() ? at->text : at->assigns + "=" + at->text);
        else
            break;
    }
    return run;
}

} // namespace corvane::ShellText
