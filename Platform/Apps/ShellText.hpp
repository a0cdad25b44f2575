#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a shell's text (a script, a "-c" command text) as the shell splits it, without
// running any of it: what a command runs can be told where its words are plain.
namespace corvane::ShellText {

// One word of a command, its quoting removed.
struct Word {
    std::string text;          // what it reads as; for NAME=value, the value
    bool readable = true;      // every part of it can be told without running the text
    bool passed = false;       // "$@" alone: the arguments the text is given
    std::string assigns{};     // NAME, for a word NAME=value
};

// One simple command: its words (without its redirections), each expanded as far as the
// text tells.
struct Command {
    std::vector<Word> words;
    // A pipe, or the brackets of a subshell, join it to others: it is not all that runs.
    bool joined = false;
};

// What the text's own variables cannot tell: $0, the script's folder and $HOME.
struct Context {
    std::string script;          // $0, the script as it was started; empty where unknown
    std::string resolvedScript;  // that script with its links followed
    std::string home;            // $HOME; empty where unknown
};

// The simple commands of `text` in order, split at line breaks, ";", "&", "&&", "||",
// "|" and brackets, comments and here-documents left out. A word is read through its
// quotes and escapes, "~", the variables the text set to such words before it ("NAME=x"
// alone, or after export, readonly, local, declare, typeset; the first value counts: a
// default is set before what overrides it), "${NAME:-word}", and from `context` "$0",
// "${0%/*}", "$HOME" and the script's folder as "$(dirname "$0")" or
// "$(dirname "$(readlink -f "$0")")" give it. Anything else that needs running (another
// expansion, a substitution, a pattern) leaves the word unreadable. Nothing for a text
// the shell itself would refuse: an unclosed quote.
std::optional<std::vector<Command>> commands(std::string_view text, const Context& context = {});

// Whether a command's first word makes it part of a compound one: if, then, while, do, {…
bool isReservedWord(std::string_view word);

// What a command runs: its program and arguments, after the reserved words it follows
// (a branch's "then"), its assignments, and "exec" with exec's own options ("-a NAME",
// "-c", "-l"); the arguments end before the first that cannot be read, and "$@" stands
// for `passed`. Nothing where it runs no program or its program cannot be read. `execs`
// tells whether "exec" runs it in the shell's place.
std::optional<std::vector<std::string>> runs(const Command& command, const std::vector<std::string>& passed = {},
                                             bool* execs = nullptr);

} // namespace corvane::ShellText
