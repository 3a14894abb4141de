// Win32_OperatingSystem on this platform: one instance describing the running system, read
// from the kernel (uname, /proc), /etc/os-release and the host name at each question.
#pragma once

#include <cstdint>
#include <string>

#include "platform/linux/LinuxInstrumentationClass.h"

namespace platform {

CimClass OperatingSystemClass();

// The instrumentation's date-time text "yyyymmddHHMMSS.mmmmmm+UUU" of a moment in local time,
// UUU being the offset from universal time in minutes, with its sign.
std::string CimDateTimeText(std::int64_t unixSeconds, int microseconds);

}  // namespace platform
