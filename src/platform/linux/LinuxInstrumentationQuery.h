// Answers a parsed WQL question from the instances of one class.
#pragma once

#include "platform/Instrumentation.h"
#include "platform/linux/LinuxInstrumentationClass.h"
#include "platform/linux/LinuxInstrumentationWql.h"

namespace platform {

// The instances of aClass that meet every condition of aQuery, each holding the selected
// properties once, at the place of their first mention, under the names the class gives them.
// Property names are matched and strings compared without regard to letter case; a null value
// meets no condition. Fails for a property the class does not declare.
CimObjectSet SelectInstances(const CimClass& aClass, const WqlQuery& aQuery);

}  // namespace platform
