/*
 * Builds the default sources a monitor reads from: a process source, plain values taken from the
 * running system, and callables for the rest. Each callable defers its read to the moment it is
 * invoked, so every call sees the system as it is then, not as it was when the default was made.
 */
#include "CorvaneApp/MonitorEnvironment.hpp"

#include "Core/BackgroundItemsReader.hpp"
#include "Core/MemoryReader.hpp"
#include "Core/PSProcessSource.hpp"
#include "Core/SignalReader.hpp"
#include "Platform/AppDataFolder.hpp"
#include "Platform/Apps/DesktopApps.hpp"
#include "Platform/ProcProcessSource.hpp"

#include <QDir>

#include <cstdlib>

#include <unistd.h>

namespace corvane {

std::shared_ptr<ProcessSource> MonitorEnvironment::defaultProcessSource()
{
    return std::make_shared<ProcProcessSource>();
}

std::function<std::optional<int64_t>(int32_t)> MonitorEnvironment::defaultFootprint()
{
    return [](int32_t pid) { return MemoryReader::footprint(pid); };
}

std::function<SystemSignals(double)> MonitorEnvironment::defaultSignalReader()
{
    return [](double totalCPUPercent) { return SignalReader::read(totalCPUPercent); };
}

std::function<MemoryBreakdown()> MonitorEnvironment::defaultMemoryReader()
{
    return [] { return MemoryStats::read(); };
}

std::function<std::shared_ptr<const InstalledApps>()> MonitorEnvironment::defaultInstalledApps()
{
    // The windows shown tell apps apart where nothing else does; a tick waits little for them.
    const char* display = std::getenv("DISPLAY");
    // DISPLAY is read once, when this default is built, and copied into the lambda; an unset
    // DISPLAY becomes an empty string, and later changes to the environment never reach the
    // lookup.
    return [display = std::string(display ? display : "")]() -> std::shared_ptr<const InstalledApps> {
        return DesktopApps::shared()->lookup(display, std::chrono::milliseconds(500));
    };
}

std::function<std::vector<BackgroundItem>(const std::filesystem::path&)>
MonitorEnvironment::defaultBackgroundItemsScan()
{
    return [](const std::filesystem::path& home) { return BackgroundItemsReader::scan(home, "/"); };
}

std::function<std::map<std::string, int32_t>()> MonitorEnvironment::defaultLaunchctlList()
{
    return [] { return PSProcessSource::launchctlList(); };
}

std::function<MacInfo()> MonitorEnvironment::defaultMacReader()
{
    return [] { return MacInfo::read(); };
}

std::filesystem::path MonitorEnvironment::defaultHome()
{
    return QDir::homePath().toStdString();
}

std::filesystem::path MonitorEnvironment::defaultUsageFolder()
{
    return AppDataFolder::path();
}

uint32_t MonitorEnvironment::defaultUID()
{
    // getuid cannot fail, so there is no error case to handle.
    return ::getuid();
}

std::function<std::optional<ProcessCatalog>()> MonitorEnvironment::defaultCatalogLoader()
{
    return []() -> std::optional<ProcessCatalog> {
        // Any std::exception from loading the bundled catalog becomes an empty optional, so the
        // caller gets no catalog rather than an exception; exceptions of other types still
        // propagate.
        try {
            return ProcessCatalog::bundled();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
}

} // namespace corvane
