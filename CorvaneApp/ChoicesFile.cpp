/*
 * Reads and writes a small choices file through OwnFile, which finds the file, classifies what
 * lies at its path, and can set it aside or replace it. read hands the file's bytes to the
 * caller's accept callback. It sets aside a file that is wrong for good, logging why, and reports
 * an unavailable file so that callers do not write over it. write finds the file again on each
 * round, builds the new text through the make callback and replaces the file. It retries after
 * setting something aside, or when the replace reports EAGAIN. One shared Pace spaces out repeated
 * log lines per file, fault and outcome, and tests can swap its clock.
 */
#include "CorvaneApp/ChoicesFile.hpp"

#include "Core/Numbers.hpp"
#include "CorvaneApp/Logging.hpp"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

namespace corvane::ChoicesFile {

using Place = OwnFile::Place;

std::filesystem::path pathOf(const QString& file)
{
    // The name is encoded the way Qt encodes file names for the local file system, so the path
    // names the same file QFile would open.
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

std::string problem(const OwnFile::Found& found, std::size_t maxBytes)
{
    // Only the faulty places yield text, which names the file's size and the bound when the file
    // is too large; empty, file and folder give an empty string.
    switch (found.place) {
    case Place::tooLarge:
        return "is too large (" + Numbers::toText(found.size) + " bytes, over the bound of " +
               Numbers::toText(maxBytes) + ")";
    case Place::notYours:
        return "is not yours (" + found.why + ")";
    case Place::notRegular:
        return "is not a regular file (" + found.why + ")";
    case Place::unavailable:
        return "is not available now (" + found.why + ")";
    case Place::empty:
    case Place::file:
    case Place::folder:
        break;
    }
    return {};
}

namespace {

// When the log last said what, by cause.
class Pace {
public:
    // Whether the log may say what `cause` names now.
    bool allows(const std::string& cause)
    {
        const std::lock_guard lock(mutex_);
        const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
        // The first time a cause is seen it is recorded with the current time and allowed. After
        // that it is allowed again only once quietTime has passed since it was last said.
        const auto [said, first] = said_.try_emplace(cause, now);
        if (!first && now - said->second < quietTime)
            return false;
        said->second = now;
        return true;
    }
    void setClock(std::function<std::chrono::steady_clock::time_point()> clock)
    {
        const std::lock_guard lock(mutex_);
        clock_ = std::move(clock);
        // The history is cleared, so no time point taken from the old clock is compared with one
        // from the new clock.
        said_.clear();
    }

private:
    std::mutex mutex_;
    std::function<std::chrono::steady_clock::time_point()> clock_;
    std::map<std::string, std::chrono::steady_clock::time_point> said_;
};

Pace& pace()
{
    // A function-local static: built once on first use, and shared by every reader and writer in
    // the process.
    static Pace shared;
    return shared;
}

// What is wrong with what `own` found, for pacing the log: the file and the kind of fault.
std::string causeOf(const OwnFile& own, const QString& file, std::string_view outcome)
{
    const auto place = own.found().place;
    const char* kind = place == Place::tooLarge     ? "too large"
                       : place == Place::notYours   ? "not yours"
                       : place == Place::notRegular ? "not regular"
                                                    : "not taken";
    return file.toStdString() + '\n' + kind + '\n' + std::string(outcome);
}

// Sets aside what `own` found, saying so in the log; throws std::system_error, saying
// what is wrong, when it cannot be moved.
void setAsideOrThrow(const OwnFile& own, const QString& file, const char* what, const std::string& why)
{
    try {
        // The move happens whether or not the log may mention it; pacing silences only the
        // warning.
        const auto aside = own.setAside("unreadable", std::chrono::system_clock::now());
        if (pace().allows(causeOf(own, file, "set aside")))
            qCWarning(settingsLog, "%s %s %s; set aside as %s", what, qPrintable(file), why.c_str(), aside.c_str());
    } catch (const std::system_error& error) {
        // The error code is kept, and the message names the file and the reason it was being
        // moved.
        throw std::system_error(error.code(), file.toStdString() + " " + why + " and cannot be set aside");
    }
}

} // namespace

void setPaceClock(std::function<std::chrono::steady_clock::time_point()> clock)
{
    pace().setClock(std::move(clock));
}

bool setAside(const OwnFile& own, const QString& file, const char* what, const std::string& why)
{
    try {
        setAsideOrThrow(own, file, what, why);
        return true;
    } catch (const std::system_error& error) {
        // Reading does not fail over a file it cannot move: the failure is logged, paced as
        // "kept", and reported as false.
        if (pace().allows(causeOf(own, file, "kept")))
            qCWarning(settingsLog, "%s %s; nothing is written there", what, error.what());
        return false;
    }
}

Reading read(const QString& file, std::size_t maxBytes, const char* what, const Accept& accept, const char* unaccepted)
{
    const auto own = OwnFile::find(pathOf(file), maxBytes);
    // Left-over new files beside the path are removed before what was found is acted on.
    own.removeLeftovers();
    const OwnFile::Found& found = own.found();
    switch (found.place) {
    case Place::empty:
        return {};
    case Place::file: {
        auto content = QByteArray::fromStdString(found.content);
        if (accept(content))
            return {std::move(content)};
        // Bytes the caller rejects are set aside as well, and reading goes on from nothing.
        setAside(own, file, what, unaccepted);
        return {};
    }
    case Place::folder:
        qCWarning(settingsLog, "%s %s is a folder; nothing is written there", what, qPrintable(file));
        return {};
    case Place::unavailable:
        qCWarning(settingsLog, "%s %s %s; it is left as it is, and changes are written once it can be read", what,
                  qPrintable(file), problem(found, maxBytes).c_str());
        // Unavailable is flagged, so a caller can tell a file it must not replace from one that is
        // simply absent.
        return {std::nullopt, true};
    case Place::tooLarge:
    case Place::notYours:
    case Place::notRegular:
        break;
    }
    setAside(own, file, what, problem(found, maxBytes));
    return {};
}

void write(const QString& file, std::size_t maxBytes, const char* what, const Make& make, const char* unaccepted)
{
    const auto path = pathOf(file);
    // Each round finds the file again: after something was set aside, or when the file
    // was swapped between reading and replacing it (a dotfiles tool relinking).
    for (int round = 0; round < 4; ++round) {
        const auto own = OwnFile::find(path, maxBytes, true);
        const OwnFile::Found& found = own.found();
        std::optional<QByteArray> content;
        switch (found.place) {
        case Place::empty:
            // With no file there, make builds the text from nothing.
            content = make(nullptr);
            break;
        case Place::file: {
            const auto current = QByteArray::fromStdString(found.content);
            content = make(&current);
            // Current text that make cannot take is set aside, and the next round finds the path
            // again; a failed move throws instead.
            if (!content) {
                setAsideOrThrow(own, file, what, unaccepted);
                continue;
            }
            break;
        }
        case Place::folder:
            // A folder is never replaced; the error reaches the caller.
            throw std::system_error(EISDIR, std::generic_category(), file.toStdString());
        case Place::unavailable:
            // Written over what it holds once that can be read, never in its place.
            throw std::system_error(found.error != 0 ? found.error : EIO, std::generic_category(),
                                    file.toStdString() + " " + problem(found, maxBytes));
        case Place::tooLarge:
        case Place::notYours:
        case Place::notRegular:
            // Throws when the move fails; otherwise the next round finds the path again.
            setAsideOrThrow(own, file, what, problem(found, maxBytes));
            continue;
        }
        // make may decline to produce any text, and then nothing is written.
        if (!content)
            return;
        try {
            own.replace(std::string_view(content->constData(), static_cast<std::size_t>(content->size())));
            return;
        } catch (const std::system_error& error) {
            // Only EAGAIN from the replace leads to another round; any other failure, and any
            // exception thrown by make, reaches the caller.
            if (error.code() != std::errc::resource_unavailable_try_again)
                throw;
        }
    }
    // Four rounds have passed without a write, so the caller gets EAGAIN.
    throw std::system_error(EAGAIN, std::generic_category(), file.toStdString() + " keeps changing");
}

} // namespace corvane::ChoicesFile
