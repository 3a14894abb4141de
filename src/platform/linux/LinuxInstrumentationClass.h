// A class that the instrumentation of this platform answers for: its name, the properties it
// declares and a way to read its instances from the running system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Instrumentation.h"

namespace platform {

struct CimPropertyDef {
    std::string name;
    std::int32_t cimType = 0;
};

struct CimClass {
    std::string name;
    std::vector<CimPropertyDef> properties;
    // Read anew at each question; every instance lists all the properties above, in order.
    std::function<CimObjectSet()> readInstances;
};

// An instance of aProperties whose values come in the same order.
CimInstance MakeInstance(const std::vector<CimPropertyDef>& aProperties,
                         std::vector<CimValue> aValues);

}  // namespace platform
