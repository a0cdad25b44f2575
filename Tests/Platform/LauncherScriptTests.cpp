// What a launcher script runs in its place, read without running it, and which folder
// is an app's own.
#include "Platform/Apps/AppFolders.hpp"
#include "Platform/Apps/LauncherScript.hpp"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using Commands = std::vector<std::vector<std::string>>;

Commands execs(std::string_view text)
{
    const ShellText::Context context{"/usr/bin/app", "/opt/app/bin/app-launcher", "/home/me"};
    return LauncherScript::execCommands(text, context, {"--file", "a b"});
}

} // namespace

TEST(LauncherScript, TheExecsOfAScriptAreReadWithTheVariablesItSets)
{
    const std::pair<std::string_view, Commands> cases[] = {
        // Debian's mail client: variables built of variables, quoted apart and together.
        {"#!/bin/bash\nMOZ_APP_NAME=thunderbird\nMOZ_LIBDIR=/usr/lib/${MOZ_APP_NAME}\n"
         "MOZ_APP_LAUNCHER=$(command -v \"$0\")\n"
         "if [ \"${DEBUG}\" = \"\" ]; then\n    exec \"${MOZ_LIBDIR}\"/\"${MOZ_APP_NAME}\" \"${TB_ARGS[@]}\"\nfi\n",
         {{"/usr/lib/thunderbird/thunderbird"}}},
        // "$@" stands for what the script is given; arguments end at one that cannot be read.
        {"exec /opt/x/x --safe \"$@\" $EXTRA --late", {{"/opt/x/x", "--safe", "--file", "a b"}}},
        {"JAVA=java\nif [ -x \"$DIR/jre\" ]; then JAVA=\"$DIR/jre\"; fi\nexec $JAVA -jar \"$APPDIR/x.jar\"",
         {{"java", "-jar"}}},
        // The script's own folder, as launchers find it; $HOME and ~.
        {"HERE=\"$(dirname \"$(readlink -f \"${0}\")\")\"\nexec -a \"$0\" \"$HERE/chrome\" \"$@\"",
         {{"/opt/app/bin/chrome", "--file", "a b"}}},
        {"exec \"$(dirname \"$0\")/real\" && exec ${0%/*}/other", {{"/usr/bin/real"}, {"/usr/bin/other"}}},
        {"export APPDIR=$HOME/app; exec ~/app/run \"${APPDIR:-/opt}\" ${UNSET:-/default}",
         {{"/home/me/app/run", "/home/me/app", "/default"}}},
        // A default set first counts, not the override a branch may make.
        {"export A=/opt/first\nA=/opt/second\nexec $A", {{"/opt/first"}}},
        // Not an exec: a command that waits, a comment, text in a here-document, exec's
        // own redirections and descriptors.
        {"/opt/x/x \"$@\"\n# exec /opt/comment\ncat <<EOF\nexec /opt/heredoc\nEOF\nexec 2>/dev/null\n"
         "exec 3>&1 /opt/x/y 2>&1",
         {{"/opt/x/y"}}},
        {"exec `which x`; exec $(which x); exec \"$UNKNOWN/x\"; exec *.sh", {}},
        // What the shell itself would refuse is no command at all.
        {"exec /opt/x/x 'unclosed", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(execs(text), expected) << text;
}

// A folder is an app's own only where its name names the app or its program; a person's
// work folder holding a launcher or a program of an app is not.
TEST(AppFolders, AFolderIsAnAppsWhereItsNameNamesTheAppOrItsProgram)
{
    using Names = std::vector<std::string>;
    const std::tuple<std::string, Names, std::string> cases[] = {
        {"/home/me/Telegram/Telegram", {"Telegram Desktop", "org.telegram.desktop"}, "/home/me/Telegram"},
        {"/usr/lib/thunderbird/thunderbird-bin", {"Thunderbird", "thunderbird", "thunderbird"}, "/usr/lib/thunderbird"},
        {"/opt/google/chrome/chrome", {"Google Chrome", "google-chrome", "google-chrome-stable"}, "/opt/google/chrome"},
        {"/home/me/code/ide/ide", {"IDE", "ide", "ide.sh", "ide"}, "/home/me/code/ide"},
        {"/usr/lib/libreoffice/program/soffice", {"LibreOffice", "libreoffice-startcenter"}, "/usr/lib/libreoffice"},
        {"/opt/firefox-esr/bin/firefox", {"Firefox ESR", "firefox-esr"}, "/opt/firefox-esr"},
        // Work folders: near the app's program, but named for none of it.
        {"/home/me/projects/viewer", {"Proj Viewer", "proj-viewer", "viewer"}, ""},
        {"/home/me/code/ide.sh", {"IDE", "ide", "ide.sh"}, ""},
        {"/home/me/src/bin/tool", {"Tool Box", "toolbox", "tb"}, ""},
        // A name that says what a folder holds says nothing of whose it is, nor does a
        // word of two letters.
        {"/opt/bin/app", {"Bin", "bin"}, ""},
        {"/opt/tb/app", {"Tool Box", "tb-app"}, ""},
        {"/opt/tb/app", {"Tool Box", "tb"}, "/opt/tb"},
    };
    for (const auto& [program, names, folder] : cases)
        EXPECT_EQ(AppFolders::ownFolder(program, names), folder) << program;
}
