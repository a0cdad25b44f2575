#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Starting the app at login, as an XDG autostart entry "corvane.desktop" in a folder
// (normally $XDG_CONFIG_HOME/autostart). The item is enabled when the entry is a desktop
// entry that starts this app's program, directly or through a wrapper the app lookup
// reads (env, a shell's command text), and is neither hidden ("Hidden=true") nor
// switched off ("X-GNOME-Autostart-enabled=false"). The entry is read and written by
// ChoicesFile's rules, so one kept in the person's own files and linked into place stays
// a link. An entry that starts another program (a link to another app's entry) is never
// written: for this app it is off. An entry of the app's own name is the app's to hide.
class LoginItem {
public:
    // The entry of this program, in the session's autostart folder.
    static std::unique_ptr<LoginItem> mainApp();

    // The session's search path (PATH) finds the programs entries name.
    LoginItem(QString autostartFolder, QString executable);
    LoginItem(QString autostartFolder, QString executable, std::vector<std::filesystem::path> searchPath);

    bool isEnabled() const;

    // Writes the entry atomically, starting this program: a new one, or the one there
    // switched on with every other line of it kept. False, and the old entry left as it
    // was, when it cannot be written or starts another program.
    bool registerApp();

    // Removes a plain entry holding nothing but what the app's own does; one at the end
    // of a link, or with lines of the person's (a wrapper, a delay), is hidden instead
    // ("Hidden=true" written where it lies, every other line kept). An entry that is
    // already gone, or starts another program under another name, counts as success and
    // is left as it is.
    bool unregisterApp();

    QString entryPath() const;

    // The entry's text for an executable path, quoted as an Exec line requires.
    static QString entryText(const QString& executable);

private:
    // Whether a command starts this program: what the app lookup reads it to start
    // (through env, a shell's command text, a sandbox) is this program or its script, or
    // has its file name (an entry of the person's may name it by its name alone, or
    // where another machine keeps it).
    bool startsThisApp(const std::vector<std::string>& arguments) const;
    // The program an entry starts when it is not this app; an entry without Exec starts
    // no other program either (one the app hid that held nothing).
    std::optional<std::string> otherProgram(const QByteArray& text) const;
    // Throws, saying why, when the entry starts another program: it is never written.
    void refuseOthers(const QByteArray& text) const;
    // The entry holds nothing but what the app's own does (its keys and values, an Exec
    // of this program alone, the switches): removing it loses nothing of the person's.
    bool onlyTheAppsOwn(const QByteArray& text) const;

    QString folder_;
    QString executable_;
    std::vector<std::filesystem::path> searchPath_;
};

} // namespace corvane
