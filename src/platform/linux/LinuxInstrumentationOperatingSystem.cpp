/*
 * Builds the single Win32_OperatingSystem instance from uname, gethostname, /proc/meminfo,
 * /proc/stat and the os-release files each time it is asked for. readOperatingSystem gathers
 * values in the order operatingSystemProperties declares. MakeInstance pairs them by position, so
 * the two lists must stay aligned. Missing /proc figures become null values, while a uname or
 * gethostname failure throws InstrumentationError. Dates go through CimDateTimeText, which writes
 * local time with its offset in minutes.
 */
#include "platform/linux/LinuxInstrumentationOperatingSystem.h"

#include <fmt/format.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>

#include "platform/FileReading.h"
#include "platform/text/Quotes.h"

namespace platform {
namespace {

const std::vector<CimPropertyDef>& operatingSystemProperties() {
    // The value list in readOperatingSystem follows this order one for one.
    static const std::vector<CimPropertyDef> properties = {
        {"BuildNumber", cim::String},        {"Caption", cim::String},
        {"CSDVersion", cim::String},         {"CSName", cim::String},
        {"FreePhysicalMemory", cim::UInt64}, {"FreeSpaceInPagingFiles", cim::UInt64},
        {"FreeVirtualMemory", cim::UInt64},  {"LastBootUpTime", cim::DateTime},
        {"LocalDateTime", cim::DateTime},    {"Version", cim::String},
    };
    return properties;
}

// A /proc table that cannot be read answers as an empty one: its properties are left null.
std::string fileContent(const std::string& path) {
    return ReadWholeFileIfReadable(path).value_or(std::string());
}

// The value after "key" at the start of a line of a /proc table such as "MemFree:  123 kB".
std::optional<std::int64_t> procNumber(const std::string& table, const std::string& key) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        // Only a line starting with the key counts. With the key "MemFree:", the line "MemFree:
        // 123 kB" yields 123 and the unit is left unread; a matching line without a number is
        // skipped.
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream fields(line.substr(key.size()));
        std::int64_t number = 0;
        if (fields >> number) return number;
    }
    return std::nullopt;
}

std::optional<std::string> distributionName() {
    // /etc/os-release is tried first, and the first PRETTY_NAME line found is used with its quotes
    // removed.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::istringstream lines(fileContent(path));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("PRETTY_NAME=", 0) == 0)
                return std::string(WithoutMatchingQuotes(line.substr(12)));
        }
    }
    return std::nullopt;
}

struct utsname kernelIdentity() {
    struct utsname identity {};
    if (::uname(&identity) != 0)
        throw InstrumentationError(std::string("uname : ") + std::strerror(errno));
    return identity;
}

// The kernel's build counter, the "1" of "#1 SMP ..."; the whole text when it has none.
std::string buildNumber(const std::string& kernelVersion) {
    if (kernelVersion.empty() || kernelVersion[0] != '#') return kernelVersion;
    // For "#1 SMP", end is 2 and substr(1, 1) gives "1". For "#42", end is npos and the rest,
    // "42", is taken. A lone "#" gives no digits and returns the whole text.
    const std::size_t end = kernelVersion.find_first_not_of("0123456789", 1);
    const std::string digits = kernelVersion.substr(1, end == std::string::npos ? end : end - 1);
    return digits.empty() ? kernelVersion : digits;
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte is held back and the buffer is zeroed, so the name ends in a null even when
    // gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0)
        throw InstrumentationError(std::string("gethostname : ") + std::strerror(errno));
    return name;
}

CimValue text(std::string value) {
    return CimValue::Single(std::move(value));
}

CimValue kilobytes(std::optional<std::int64_t> value) {
    return value ? text(std::to_string(*value)) : CimValue::Null();
}

// Virtual memory is what the physical memory and the swap areas still hold together.
CimValue virtualMemoryFree(std::optional<std::int64_t> available,
                           std::optional<std::int64_t> swapFree) {
    if (!available) return CimValue::Null();
    // Example: 2000000 kB available and 500000 kB of swap free give 2500000; a missing swap figure
    // counts as 0.
    return kilobytes(*available + swapFree.value_or(0));
}

CimValue bootTime() {
    // btime is the boot moment in whole seconds since the epoch, so the fraction is 0.
    const std::optional<std::int64_t> seconds = procNumber(fileContent("/proc/stat"), "btime");
    return seconds ? text(CimDateTimeText(*seconds, 0)) : CimValue::Null();
}

CimValue localDateTime() {
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Microseconds since the epoch split into whole seconds and the remainder, e.g. 5000123 gives
    // 5 and 123.
    return text(CimDateTimeText(now / 1000000, int(now % 1000000)));
}

CimInstance readOperatingSystem() {
    const struct utsname kernel = kernelIdentity();
    const std::string memory = fileContent("/proc/meminfo");
    std::optional<std::int64_t> available = procNumber(memory, "MemAvailable:");
    // When the table has no MemAvailable line, MemFree stands in.
    if (!available) available = procNumber(memory, "MemFree:");
    const std::optional<std::int64_t> swapFree = procNumber(memory, "SwapFree:");
    const std::string caption =
        distributionName().value_or(std::string(kernel.sysname) + " " + kernel.release);
    return MakeInstance(
        operatingSystemProperties(),
        {text(buildNumber(kernel.version)), text(caption), text(kernel.version), text(hostName()),
         kilobytes(available), kilobytes(swapFree), virtualMemoryFree(available, swapFree),
         bootTime(), localDateTime(), text(kernel.release)});
}

}  // namespace

std::string CimDateTimeText(std::int64_t unixSeconds, int microseconds) {
    const auto moment = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    ::localtime_r(&moment, &local);
    // tm_gmtoff is seconds east of UTC: 3600 gives +060 and -18000 gives -300, as signed
    // three-digit minutes.
    const long offsetMinutes = local.tm_gmtoff / 60;
    return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}.{:06}{}{:03}", local.tm_year + 1900,
                       local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                       microseconds, offsetMinutes < 0 ? '-' : '+', std::labs(offsetMinutes));
}

CimClass OperatingSystemClass() {
    // The lambda reads the system again at each call and returns a set of exactly one instance.
    return {"Win32_OperatingSystem", operatingSystemProperties(),
            [] { return CimObjectSet{readOperatingSystem()}; }};
}

}  // namespace platform
