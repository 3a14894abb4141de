// Win32_Service on this platform: the service table (services.ini of a system folder), read
// anew at each question (no file: no services). One section per service, named after it, with
// the keys DisplayName, Description, PathName, StartMode, State, Status and an optional Pid; a
// key that a section lacks is a null value.
#pragma once

#include <string>

#include "platform/linux/LinuxInstrumentationClass.h"

namespace platform {

CimClass ServiceClass(const std::string& aServicesFile);

}  // namespace platform
