#include "CorvaneApp/Platform/LoginItem.hpp"

#include "Core/OwnFile.hpp"
#include "CorvaneApp/ChoicesFile.hpp"
#include "CorvaneApp/Logging.hpp"
#include "Platform/Apps/DesktopEntry.hpp"

#include <QCoreApplication>
#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace corvane {

namespace {

const QString entryName = QStringLiteral("corvane.desktop");
const char* const what = "autostart entry";
const char* const notAnEntry = "cannot be read as a desktop entry";

// Text in the entry's place that is not empty and no desktop entry.
bool noEntry(const QByteArray& text)
{
    return !text.isEmpty() && DesktopEntry::parse(text.toStdString()).empty();
}

// The program an entry starts when it is not this app's. The app's is one of the app's
// name (an entry of the person's may name it by its name alone, or where another machine
// keeps it); an entry without one starts no other program either (one the app hid
// that held nothing).
std::optional<std::string> otherProgram(const QByteArray& text, const QString& executable)
{
    const auto exec = DesktopEntry::value(DesktopEntry::parse(text.toStdString()), "Exec");
    if (exec.empty())
        return std::nullopt;
    const auto arguments = DesktopEntry::execArguments(exec);
    if (!arguments.empty() &&
        std::filesystem::path(arguments.front()).filename() == ChoicesFile::pathOf(executable).filename())
        return std::nullopt;
    return arguments.empty() ? exec : arguments.front();
}

// Another app's entry in this one's place (a link to another app's entry) is never written.
void refuseOthers(const QByteArray& text, const QString& executable)
{
    if (const auto other = otherProgram(text, executable))
        throw std::system_error(EPERM, std::generic_category(), "it starts " + *other + ", not this app");
}

// The lines of an entry and which of them are in its main group.
struct Lines {
    explicit Lines(const QByteArray& text) : lines(text.split('\n')), inMain(lines.size(), false)
    {
        bool main = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.startsWith('[')) {
                main = line == "[Desktop Entry]";
                if (main && header < 0)
                    header = i;
            } else {
                inMain[i] = main;
            }
        }
    }

    // The key of a main-group line ("Hidden" of "Hidden = true"), else nothing.
    QByteArray key(qsizetype i) const
    {
        const qsizetype equals = lines[i].indexOf('=');
        return inMain[i] && equals > 0 ? lines[i].first(equals).trimmed() : QByteArray();
    }
    QByteArray value(qsizetype i) const { return lines[i].sliced(lines[i].indexOf('=') + 1).trimmed(); }

    void insertAfterHeader(const QList<QByteArray>& added)
    {
        lines.insert(header + 1, added.size(), QByteArray());
        inMain.insert(header + 1, added.size(), true);
        std::copy(added.begin(), added.end(), lines.begin() + header + 1);
    }

    QList<QByteArray> lines;
    QList<bool> inMain;
    qsizetype header = -1;
};

// The entry's text with "Hidden=true" in its main group, in place of any "Hidden" line
// there, every other line as it was.
QByteArray hidden(const QByteArray& text)
{
    Lines entry(text);
    if (entry.header < 0)
        return "[Desktop Entry]\nHidden=true\n";
    bool replaced = false;
    for (qsizetype i = 0; i < entry.lines.size(); ++i) {
        if (entry.key(i) == "Hidden") {
            entry.lines[i] = "Hidden=true";
            replaced = true;
        }
    }
    if (!replaced)
        entry.insertAfterHeader({"Hidden=true"});
    return entry.lines.join('\n');
}

// The entry's text switched on: in its main group "Hidden=true" gone,
// "X-GNOME-Autostart-enabled=false" made true, and what an entry needs to start the app
// (its type, name and program) taken from the app's own entry (`own`) where it has none,
// after its header; every other line as it was.
QByteArray shown(const QByteArray& text, const QByteArray& own)
{
    Lines entry(text);
    if (entry.header < 0)
        return own;
    for (qsizetype i = entry.lines.size() - 1; i >= 0; --i) {
        const QByteArray key = entry.key(i);
        if (key == "Hidden" && entry.value(i) == "true") {
            entry.lines.remove(i);
            entry.inMain.remove(i);
        } else if (key == "X-GNOME-Autostart-enabled" && entry.value(i) == "false") {
            entry.lines[i] = key + "=true";
        }
    }
    const Lines app(own);
    QList<QByteArray> missing;
    for (qsizetype i = 0; i < app.lines.size(); ++i) {
        const QByteArray key = app.key(i);
        bool present = key != "Type" && key != "Name" && key != "Exec";
        for (qsizetype j = 0; j < entry.lines.size() && !present; ++j)
            present = entry.key(j) == key;
        if (!present)
            missing.append(app.lines[i]);
    }
    entry.insertAfterHeader(missing);
    return entry.lines.join('\n');
}

// An Exec argument: quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped; then every backslash and percent sign
// escaped again for the desktop entry's own string rules.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes) {
        quoted += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    QString escaped;
    for (const QChar c : quoted) {
        if (c == u'\\')
            escaped += u'\\';
        else if (c == u'%')
            escaped += u'%';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::unique_ptr<LoginItem> LoginItem::mainApp()
{
    return std::make_unique<LoginItem>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
        QCoreApplication::applicationFilePath());
}

LoginItem::LoginItem(QString autostartFolder, QString executable)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable))
{
}

QString LoginItem::entryPath() const
{
    return folder_ + u'/' + entryName;
}

bool LoginItem::isEnabled() const
{
    // Read as the settings file is: only the person's own file, opened once.
    const auto found = OwnFile::read(ChoicesFile::pathOf(entryPath()), DesktopEntry::maxBytes);
    if (found.place != OwnFile::Place::file)
        return false;
    const auto keys = DesktopEntry::parse(found.content);
    return !keys.empty() && !DesktopEntry::isTrue(keys, "Hidden") &&
           DesktopEntry::value(keys, "X-GNOME-Autostart-enabled") != "false" &&
           !otherProgram(QByteArray::fromStdString(found.content), executable_);
}

QString LoginItem::entryText(const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Corvane\n"
                          "Comment=What is holding your computer back right now\n"
                          "Exec=%1\n"
                          "Icon=corvane\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable));
}

bool LoginItem::registerApp()
{
    if (executable_.isEmpty())
        return false;
    const QString path = entryPath();
    const QByteArray own = entryText(executable_).toUtf8();
    try {
        // Bytes that are no entry at all are kept aside rather than replaced; an entry of
        // the person's own, wherever a link leads, is switched on where it lies, every
        // line of theirs kept.
        ChoicesFile::write(
            path, DesktopEntry::maxBytes, what,
            [&](const QByteArray* current) -> std::optional<QByteArray> {
                if (!current || current->isEmpty())
                    return own;
                if (noEntry(*current))
                    return std::nullopt;
                refuseOthers(*current, executable_);
                return shown(*current, own);
            },
            notAnEntry);
        return true;
    } catch (const std::system_error& error) {
        qCWarning(settingsLog, "autostart entry %s cannot be written (%s)", qPrintable(path), error.what());
        return false;
    }
}

bool LoginItem::unregisterApp()
{
    const QString path = entryPath();
    try {
        const auto own = OwnFile::find(ChoicesFile::pathOf(path), DesktopEntry::maxBytes);
        const OwnFile::Found& found = own.found();
        switch (found.place) {
        case OwnFile::Place::empty:
            return true;
        case OwnFile::Place::folder:
            return false;
        case OwnFile::Place::file:
            // Another app's entry does not start this one: it is off, and stays as it is.
            if (otherProgram(QByteArray::fromStdString(found.content), executable_))
                return true;
            if (!found.linked) {
                own.remove();
                return true;
            }
            // A link into the person's own files stays a link, and their copy stays
            // current: the entry it leads to is hidden, as the session reads it.
            ChoicesFile::write(
                path, DesktopEntry::maxBytes, what,
                [&](const QByteArray* current) -> std::optional<QByteArray> {
                    if (!current || noEntry(*current))
                        return std::nullopt;
                    refuseOthers(*current, executable_);
                    return hidden(*current);
                },
                notAnEntry);
            return true;
        case OwnFile::Place::unavailable:
            qCWarning(settingsLog, "autostart entry %s %s; it is left as it is", qPrintable(path),
                      ChoicesFile::problem(found, DesktopEntry::maxBytes).c_str());
            return false;
        case OwnFile::Place::tooLarge:
        case OwnFile::Place::notYours:
        case OwnFile::Place::notRegular:
            // No entry of the person's: moved out of the session's way, kept all the same.
            return ChoicesFile::setAside(own, path, what, ChoicesFile::problem(found, DesktopEntry::maxBytes));
        }
    } catch (const std::system_error& error) {
        qCWarning(settingsLog, "autostart entry %s cannot be switched off (%s)", qPrintable(path), error.what());
    }
    return false;
}

} // namespace corvane
