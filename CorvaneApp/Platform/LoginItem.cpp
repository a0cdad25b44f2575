#include "CorvaneApp/Platform/LoginItem.hpp"

#include "Core/OwnFile.hpp"
#include "CorvaneApp/ChoicesFile.hpp"
#include "CorvaneApp/Logging.hpp"
#include "Platform/Apps/DesktopEntry.hpp"
#include "Platform/Apps/StartedProgram.hpp"
#include "Platform/InstalledTool.hpp"

#include <QCoreApplication>
#include <QStandardPaths>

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
    : LoginItem(std::move(autostartFolder), std::move(executable), Platform::searchPath(qgetenv("PATH").toStdString()))
{
}

LoginItem::LoginItem(QString autostartFolder, QString executable, std::vector<std::filesystem::path> searchPath)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable)), searchPath_(std::move(searchPath))
{
}

bool LoginItem::startsThisApp(const std::vector<std::string>& arguments) const
{
    const auto started = StartedProgram::of(arguments, searchPath_);
    const auto self = Platform::resolvedPath(ChoicesFile::pathOf(executable_));
    if (!self.empty() && (started.path == self || (!started.script.empty() && started.script.back() == self)))
        return true;
    const auto named = started.path.empty() ? arguments.front() : started.path;
    return std::filesystem::path(named).filename() == ChoicesFile::pathOf(executable_).filename();
}

std::optional<std::string> LoginItem::otherProgram(const QByteArray& text) const
{
    const auto exec = DesktopEntry::value(DesktopEntry::parse(text.toStdString()), "Exec");
    if (exec.empty())
        return std::nullopt;
    const auto arguments = DesktopEntry::execArguments(exec);
    if (arguments.empty())
        return exec;
    return startsThisApp(arguments) ? std::nullopt : std::optional(arguments.front());
}

void LoginItem::refuseOthers(const QByteArray& text) const
{
    if (const auto other = otherProgram(text))
        throw std::system_error(EPERM, std::generic_category(), "it starts " + *other + ", not this app");
}

bool LoginItem::onlyTheAppsOwn(const QByteArray& text) const
{
    const auto own = DesktopEntry::parse(entryText(executable_).toStdString());
    return DesktopEntry::holdsOnly(text.toStdString(), [&](std::string_view key, const std::string& value) {
        if (key == "Hidden" || key == "X-GNOME-Autostart-enabled")
            return true;
        if (key == "Exec") {
            const auto arguments = DesktopEntry::execArguments(value);
            return arguments.size() == 1 && startsThisApp(arguments);
        }
        const auto found = own.find(key);
        return found != own.end() && found->second == value;
    });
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
           !otherProgram(QByteArray::fromStdString(found.content));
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
                refuseOthers(*current);
                return QByteArray::fromStdString(DesktopEntry::shown(current->toStdString(), own.toStdString()));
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
        case OwnFile::Place::file: {
            // Another app's entry (a link to it) does not start this one: it is off, and
            // stays as it is. An entry of the app's own name is the app's to hide.
            const auto text = QByteArray::fromStdString(found.content);
            const bool ownName = found.target.filename() == ChoicesFile::pathOf(entryName);
            if (!ownName && otherProgram(text))
                return true;
            if (!found.linked && onlyTheAppsOwn(text)) {
                own.remove();
                return true;
            }
            // What is the person's (a link into their own files, a line of theirs) stays:
            // the entry is hidden, as the session reads it, wherever it lies.
            ChoicesFile::write(
                path, DesktopEntry::maxBytes, what,
                [&](const QByteArray* current) -> std::optional<QByteArray> {
                    if (!current || noEntry(*current))
                        return std::nullopt;
                    if (!ownName)
                        refuseOthers(*current);
                    return QByteArray::fromStdString(DesktopEntry::hidden(current->toStdString()));
                },
                notAnEntry);
            return true;
        }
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
