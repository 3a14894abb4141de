/*
 * Runs instrumentation queries and flattens their results into a table of text. Row 0 holds
 * "Instance" and the property names, and each later row holds the instance number and each value
 * as text. Values become text by CIM type: integers in decimal, reals in general form with a
 * chosen decimal separator, booleans as True/False, and arrays joined with "|". Null, object and
 * 16-bit character values become fixed markers. WmiQueryRows catches every error and returns -1
 * with a trimmed message. TVGSE::Init fills the global VGSE from the executable folder and an
 * operating system query.
 */
#include "services/UWMI.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/Paths.h"
#include "platform/text/Trimming.h"

TVGSE VGSE;

namespace {

using platform::CimElement;
using platform::CimProperty;
using platform::InstrumentationError;

// The repeated columns and the odd blanks are kept as the program has always sent them.
const char* const OSInfosQuery =
    "SELECT BuildNumber, Caption, CSDVersion, CSName, FreePhysicalMemory, "
    "FreeSpaceInPagingFiles, FreeVirtualMemory,  LastBootUptime, LocalDateTime, LastBootUptime, "
    "LocalDateTime , Version  FROM Win32_OperatingSystem";

enum class ValueKind { Integer, Real, Text, Boolean, Object, Char16, Unknown };

// UInt64 is read as text, so its values never have to fit the signed 64-bit integer that Integer
// reads; Unknown later yields empty text.
ValueKind valueKind(std::int32_t cimType) {
    namespace cim = platform::cim;
    switch (cimType) {
        case cim::SInt8:
        case cim::UInt8:
        case cim::SInt16:
        case cim::UInt16:
        case cim::SInt32:
        case cim::UInt32:
        case cim::SInt64:
            return ValueKind::Integer;
        case cim::Real32:
        case cim::Real64:
            return ValueKind::Real;
        case cim::String:
        case cim::UInt64:
        case cim::DateTime:
        case cim::Reference:
            return ValueKind::Text;
        case cim::Boolean:
            return ValueKind::Boolean;
        case cim::Object:
            return ValueKind::Object;
        case cim::Char16:
            return ValueKind::Char16;
        default:
            return ValueKind::Unknown;
    }
}

template <typename T>
const T& elementAs(const CimProperty& aProperty, const CimElement& aElement) {
    // The element must hold exactly T; a stored value that disagrees with the declared CIM type
    // throws rather than converting.
    if (const T* value = std::get_if<T>(&aElement)) return *value;
    throw InstrumentationError("La valeur de la propriété " + aProperty.name +
                               " ne correspond pas à son type CIM " +
                               std::to_string(aProperty.cimType));
}

// "1E15" and "1E-5" rather than the C library's "1e+15" and "1e-05".
std::string exponentAsWritten(const std::string& text) {
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // to_chars writes the exponent with a sign and at least two digits, so e+1 is the sign and the
    // digits start after it.
    const bool negative = text[e + 1] == '-';
    const std::string digits = text.substr(e + 2);
    return text.substr(0, e) + "E" + (negative ? "-" : "") +
           digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

// Up to 15 significant digits without trailing zeros, in exponent form below 1E-4 and from
// 1E15 on.
std::string generalFloatText(double value, const std::string& aDecimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Zero, negative zero included, is written "0".
    if (value == 0) return "0";
    char buffer[64];
    // General format with 15 digits drops trailing zeros and uses the exponent below -4 or from 15
    // on: 123.5 gives "123.5", 0.00001 gives "1e-05".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text = exponentAsWritten(std::string(buffer, result.ptr));
    const std::size_t point = text.find('.');
    // With "," as the separator, "123.5" becomes "123,5".
    if (point != std::string::npos) text.replace(point, 1, aDecimalSeparator);
    return text;
}

std::string elementText(const CimProperty& aProperty, const CimElement& aElement,
                        const std::string& aDecimalSeparator) {
    switch (valueKind(aProperty.cimType)) {
        case ValueKind::Integer:
            // Every integer kind is expected as int64 in the element.
            return std::to_string(elementAs<std::int64_t>(aProperty, aElement));
        case ValueKind::Real:
            return generalFloatText(elementAs<double>(aProperty, aElement), aDecimalSeparator);
        case ValueKind::Text:
            return elementAs<std::string>(aProperty, aElement);
        case ValueKind::Boolean:
            return elementAs<bool>(aProperty, aElement) ? "True" : "False";
        default:
            return {};
    }
}

std::string arrayText(const CimProperty& aProperty, const std::string& aDecimalSeparator) {
    // Real arrays are refused outright, which makes WmiQueryRows fail the whole query.
    if (valueKind(aProperty.cimType) == ValueKind::Real)
        throw InstrumentationError("Tableau de réels non pris en charge : propriété " +
                                   aProperty.name);
    const std::vector<CimElement>& elements = aProperty.value.Elements();
    std::string text;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Elements {1,2,3} give "1|2|3"; an empty array gives empty text.
        if (i > 0) text += "|";
        text += elementText(aProperty, elements[i], aDecimalSeparator);
    }
    return text;
}

platform::CimObjectSet askQuestion(platform::InstrumentationConnection& aConnection,
                                   const std::string& aQuery) {
    // Only the upper-case keyword makes a query; WMI itself would accept any letter case.
    if (aQuery.rfind("SELECT", 0) == 0) return aConnection.ExecQuery(aQuery);
    return aConnection.InstancesOf(aQuery);
}

// Writes row aRow (from 1) of the table, sizing the table and its header at the first one.
// Returns the instance's property count.
std::int32_t addRow(T2DimStrArray& aResult, const platform::CimObjectSet& aInstances,
                    std::size_t aRow) {
    const std::vector<CimProperty>& properties = aInstances[aRow - 1].properties;
    if (aRow == 1) {
        // The first instance fixes the width: one column per property plus one for the instance
        // number.
        aResult.assign(aInstances.size() + 1, std::vector<std::string>(properties.size() + 1));
        aResult[0][0] = "Instance";
    }
    std::vector<std::string>& row = aResult[aRow];
    // More properties than the first instance would write past the row, so that throws; fewer
    // leave the trailing cells empty.
    if (properties.size() + 1 > row.size())
        throw InstrumentationError("L'instance " + std::to_string(aRow) +
                                   " a plus de propriétés que la première");
    row[0] = std::to_string(aRow);
    for (std::size_t b = 1; b <= properties.size(); ++b) {
        // Uses WmiValueText's default decimal separator.
        std::string text = WmiValueText(properties[b - 1]);
        // Header names come from the first instance only.
        if (aRow == 1) aResult[0][b] = properties[b - 1].name;
        row[b] = std::move(text);
    }
    return static_cast<std::int32_t>(properties.size());
}

TOSInfos readOSInfos(platform::InstrumentationProvider& aProvider) {
    TOSInfos infos;
    T2DimStrArray rows;
    std::int32_t instanceCount = 0;
    std::string error;
    // An empty result or a failure leaves every field empty.
    if (WmiQueryRows(aProvider, ".", "root\\CIMV2", "", "", OSInfosQuery, rows, instanceCount,
                     error) <= 0)
        return infos;
    // Cell i+1 of the first row goes to field i by position, not by the header's names; a shorter
    // row leaves the later fields empty.
    std::string* const fields[] = {&infos.BuildNumber,        &infos.Caption,
                                   &infos.CSDVersion,         &infos.CSName,
                                   &infos.FreePhysicalMemory, &infos.FreeSpaceInPagingFiles,
                                   &infos.FreeVirtualMemory,  &infos.LastBootUptime,
                                   &infos.LocalDateTime,      &infos.Version};
    // rows[1] exists: a positive column count means at least one instance was added.
    const std::vector<std::string>& row = rows[1];
    for (std::size_t i = 0; i < std::size(fields) && i + 1 < row.size(); ++i)
        *fields[i] = row[i + 1];
    return infos;
}

}  // namespace

std::string WmiValueText(const CimProperty& aProperty, const std::string& aDecimalSeparator) {
    // Null is checked before the type, so a null of any type gives "NULL".
    if (aProperty.value.IsNull()) return "NULL";
    switch (valueKind(aProperty.cimType)) {
        case ValueKind::Object:
            return "<CIM Object>";
        case ValueKind::Char16:
            return "<16-bit character>";
        case ValueKind::Unknown:
            return {};
        default:
            break;
    }
    if (aProperty.value.IsArray()) return arrayText(aProperty, aDecimalSeparator);
    return elementText(aProperty, aProperty.value.Element(), aDecimalSeparator);
}

std::int32_t WmiQueryRows(platform::InstrumentationProvider& aProvider,
                          const std::string& aComputer, const std::string& aNameSpace,
                          const std::string& aUser, const std::string& aPassword,
                          const std::string& aQuery, T2DimStrArray& aResult,
                          std::int32_t& aInstanceCount, std::string& aError) {
    aError.clear();
    // On failure aResult keeps the rows written before the throw, and aInstanceCount keeps the
    // set's size once the query has returned.
    aInstanceCount = 0;
    aResult.clear();
    try {
        const auto connection = aProvider.ConnectServer(aComputer, aNameSpace, aUser, aPassword);
        const platform::CimObjectSet instances = askQuestion(*connection, aQuery);
        aInstanceCount = static_cast<std::int32_t>(instances.size());
        std::int32_t columns = 0;
        // The last instance's property count is returned, and 0 for an empty set, so callers
        // testing <= 0 treat no instances like a failure.
        for (std::size_t r = 1; r <= instances.size(); ++r) columns = addRow(aResult, instances, r);
        return columns;
    } catch (const std::exception& e) {
        // The message is trimmed of blanks and control characters at both ends, such as a trailing
        // line break.
        aError = platform::TrimBlanksAndControls(e.what());
    } catch (...) {
        // A failure without a message leaves the error text empty.
    }
    return -1;
}

void TVGSE::Init(platform::InstrumentationProvider& aProvider) {
    ExePath = platform::ExecutableFolder();
    HostName.clear();
    Javaversion.clear();
    JavaPath.clear();
    // The query runs on each call; its failure leaves OSInfos empty and raises nothing.
    OSInfos = readOSInfos(aProvider);
    Lock = false;
    KIVO_PATHDIR = ExePath;
    KIVO_PATHBASES = ExePath;
    KIVO_PORTS = 30000;
}
