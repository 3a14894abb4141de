/*
 * Pairs each declared property with the value at the same position: missing trailing values become
 * null, and values beyond the declared properties are dropped.
 */
#include "platform/linux/LinuxInstrumentationClass.h"

namespace platform {

CimInstance MakeInstance(const std::vector<CimPropertyDef>& aProperties,
                         std::vector<CimValue> aValues) {
    CimInstance instance;
    instance.properties.reserve(aProperties.size());
    for (std::size_t i = 0; i < aProperties.size(); ++i) {
        CimValue value = i < aValues.size() ? std::move(aValues[i]) : CimValue::Null();
        instance.properties.push_back(
            {aProperties[i].name, aProperties[i].cimType, std::move(value)});
    }
    return instance;
}

}  // namespace platform
