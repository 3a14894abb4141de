/*
 * Exercises WmiQueryRows and WmiValueText against MemoryInstrumentation, which returns whatever
 * instances it was built with, so row layout, numbering, result codes and failure handling are
 * checked apart from any real system. The question goes to ExecQuery only when it starts with
 * upper-case SELECT; otherwise it goes to InstancesOf. Outputs land in an Answer prefilled with
 * stale values, so each test also proves that every output is overwritten. The parameterised cases
 * fix how each CIM type becomes text, with "," passed as the decimal separator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "WmiTestSupport.h"
#include "services/UWMI.h"

namespace {

namespace cim = platform::cim;
using platform::CimElement;
using platform::CimInstance;
using platform::CimValue;
using testing::ElementsAre;
using testing::HasSubstr;
using wmitest::Answer;
using wmitest::Ask;
using wmitest::MemoryInstrumentation;
using wmitest::Property;
using wmitest::Single;

// The three properties come in the order Name, State, ProcessId, so each row reads the instance
// number and then these three values.
CimInstance Service(const std::string& name, const std::string& state, std::int64_t pid) {
    return {{Property("Name", cim::String, Single(name)),
             Property("State", cim::String, Single(state)),
             Property("ProcessId", cim::UInt32, Single(pid))}};
}

// An empty instance set gives 0 and empties every output, and the connection to the given server
// is still made.
TEST(WmiQueryRowsTest, NoInstanceGivesZeroAndEmptyOutputs) {
    MemoryInstrumentation provider({});
    const Answer answer = Ask(provider, "SELECT Name FROM Win32_Service");
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.instanceCount, 0);
    EXPECT_TRUE(answer.table.empty());
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(provider.lastServer, ". root\\CIMV2");
}

TEST(WmiQueryRowsTest, OneInstanceGivesHeaderAndOneRow) {
    MemoryInstrumentation provider({Service("KIVO", "Running", 4242)});
    const Answer answer = Ask(provider, "SELECT Name, State, ProcessId FROM Win32_Service");
    EXPECT_EQ(answer.result, 3);
    EXPECT_EQ(answer.instanceCount, 1);
    EXPECT_THAT(answer.table, ElementsAre(ElementsAre("Instance", "Name", "State", "ProcessId"),
                                          ElementsAre("1", "KIVO", "Running", "4242")));
    EXPECT_EQ(answer.error, "");
}

// Instances are numbered from 1 in the order the provider returns them.
TEST(WmiQueryRowsTest, TwoInstancesAreNumberedInEnumerationOrder) {
    MemoryInstrumentation provider(
        {Service("KIVO", "Running", 4242), Service("KIVO2", "Stopped", 0)});
    const Answer answer = Ask(provider, "SELECT Name, State, ProcessId FROM Win32_Service");
    EXPECT_EQ(answer.result, 3);
    EXPECT_EQ(answer.instanceCount, 2);
    EXPECT_THAT(answer.table, ElementsAre(ElementsAre("Instance", "Name", "State", "ProcessId"),
                                          ElementsAre("1", "KIVO", "Running", "4242"),
                                          ElementsAre("2", "KIVO2", "Stopped", "0")));
}

// The provider ignores the text, so only lastQuestion shows the route taken. Lower-case text goes
// to InstancesOf unchanged, whole.
TEST(WmiQueryRowsTest, OnlyUpperCaseSelectIsRunAsAQuery) {
    MemoryInstrumentation provider({});
    Ask(provider, "SELECT Name FROM Win32_Service");
    EXPECT_EQ(provider.lastQuestion, "ExecQuery SELECT Name FROM Win32_Service");
    Ask(provider, "select Name from Win32_Service");
    EXPECT_EQ(provider.lastQuestion, "InstancesOf select Name from Win32_Service");
    Ask(provider, "Win32_Service");
    EXPECT_EQ(provider.lastQuestion, "InstancesOf Win32_Service");
}

// The message of an InstrumentationError is trimmed of surrounding spaces, tabs and line ends, and
// the count and table are emptied.
TEST(WmiQueryRowsTest, FailureGivesMinusOneWithTrimmedMessage) {
    MemoryInstrumentation provider = MemoryInstrumentation::Failing(" \tAccès refusé. \r\n");
    const Answer answer = Ask(provider, "SELECT Name FROM Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.error, "Accès refusé.");
    EXPECT_EQ(answer.instanceCount, 0);
    EXPECT_TRUE(answer.table.empty());
}

// Throwing an int, which carries no message, still gives -1, with an empty error.
TEST(WmiQueryRowsTest, FailureWithoutMessageLeavesErrorEmpty) {
    class Throwing : public platform::InstrumentationProvider {
        std::unique_ptr<platform::InstrumentationConnection> ConnectServer(
            const std::string&, const std::string&, const std::string&,
            const std::string&) override {
            throw 42;
        }
    } provider;
    const Answer answer = Ask(provider, "Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_EQ(answer.error, "");
}

// The rows before the failing value stay written, and the count already read is kept.
TEST(WmiQueryRowsTest, RealArrayFailsTheWholeQuestion) {
    // The second instance's third property becomes a Real64 array, which cannot be turned into
    // text. The error names it, and the table keeps the header, the first row and a row for the
    // second instance.
    CimInstance second = Service("KIVO2", "Stopped", 0);
    second.properties[2] = Property("Loads", cim::Real64, CimValue::Array({1.5, 2.5}));
    MemoryInstrumentation provider({Service("KIVO", "Running", 4242), second});
    const Answer answer = Ask(provider, "SELECT * FROM Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_THAT(answer.error, HasSubstr("Loads"));
    EXPECT_EQ(answer.instanceCount, 2);
    ASSERT_EQ(answer.table.size(), 3u);
    EXPECT_THAT(answer.table[1], ElementsAre("1", "KIVO", "Running", "4242"));
}

// A UInt32 property that holds a string element fails, and the error names the property.
TEST(WmiQueryRowsTest, ValueUnlikeItsTypeFails) {
    MemoryInstrumentation provider(
        {{{Property("ProcessId", cim::UInt32, Single(std::string("4242")))}}});
    const Answer answer = Ask(provider, "Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_THAT(answer.error, HasSubstr("ProcessId"));
}

// The header width comes from the first instance: three properties plus Instance makes four cells.
// The second instance has four properties, so the call stops with an error naming instance 2, and
// every row keeps four cells.
TEST(WmiQueryRowsTest, LaterInstanceWithMorePropertiesFailsInsteadOfOverflowing) {
    CimInstance wider = Service("KIVO2", "Stopped", 0);
    wider.properties.push_back(Property("Status", cim::String, Single(std::string("OK"))));
    MemoryInstrumentation provider({Service("KIVO", "Running", 4242), wider});
    const Answer answer = Ask(provider, "Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_THAT(answer.error, HasSubstr("instance 2"));
    EXPECT_THAT(answer.table, testing::Each(testing::SizeIs(4)));
}

// A later instance with fewer properties is accepted, and its missing cell stays empty. The result
// is 2, the property count of that last instance, not the header's 3.
TEST(WmiQueryRowsTest, ResultIsThePropertyCountOfTheLastInstance) {
    CimInstance narrower = Service("KIVO2", "Stopped", 0);
    narrower.properties.pop_back();
    MemoryInstrumentation provider({Service("KIVO", "Running", 4242), narrower});
    const Answer answer = Ask(provider, "Win32_Service");
    EXPECT_EQ(answer.result, 2);
    EXPECT_THAT(answer.table[2], ElementsAre("2", "KIVO2", "Stopped", ""));
}

// cimType is a raw integer, so unknown codes such as 42 and 0 can be tried.
struct ValueCase {
    const char* what;
    std::int32_t cimType;
    CimValue value;
    const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.what;
}

class WmiValueTextTest : public testing::TestWithParam<ValueCase> {};

// The decimal separator is the locale's; a comma shows that it is not the C library's point.
TEST_P(WmiValueTextTest, ConvertsByCimType) {
    EXPECT_EQ(WmiValueText(Property("P", GetParam().cimType, GetParam().value), ","),
              GetParam().text);
}

// Builds an array value from plain integers through CimElement's converting constructor; Texts
// below does the same for strings.
CimValue Ints(std::vector<std::int64_t> values) {
    std::vector<CimElement> elements(values.begin(), values.end());
    return CimValue::Array(std::move(elements));
}

CimValue Texts(std::vector<std::string> values) {
    std::vector<CimElement> elements(values.begin(), values.end());
    return CimValue::Array(std::move(elements));
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Reals keep up to fifteen significant digits. They switch to an "E" exponent with no plus sign
// from 1e15 upward and below 1e-4. Real32 values widened to double show their binary error. UInt64
// travels as text, so values beyond int64 survive. Arrays join with "|", Object and Char16 give
// fixed placeholders, unknown types give empty text, and a null of any type gives "NULL".
INSTANTIATE_TEST_SUITE_P(
    Kinds, WmiValueTextTest,
    testing::Values(
        ValueCase{"NullString", cim::String, CimValue::Null(), "NULL"},
        ValueCase{"NullInteger", cim::UInt32, CimValue::Null(), "NULL"},
        ValueCase{"NullUnknownType", 42, CimValue::Null(), "NULL"},
        ValueCase{"SInt8", cim::SInt8, Single(std::int64_t{-128}), "-128"},
        ValueCase{"UInt8", cim::UInt8, Single(std::int64_t{255}), "255"},
        ValueCase{"SInt16", cim::SInt16, Single(std::int64_t{-32768}), "-32768"},
        ValueCase{"UInt16", cim::UInt16, Single(std::int64_t{65535}), "65535"},
        ValueCase{"SInt32", cim::SInt32, Single(std::int64_t{-2147483647 - 1}), "-2147483648"},
        ValueCase{"UInt32", cim::UInt32, Single(std::int64_t{4294967295}), "4294967295"},
        ValueCase{"SInt64", cim::SInt64, Single(std::numeric_limits<std::int64_t>::min()),
                  "-9223372036854775808"},
        ValueCase{"IntegerArray", cim::SInt32, Ints({1, 2, 3}), "1|2|3"},
        ValueCase{"EmptyIntegerArray", cim::UInt16, Ints({}), ""},
        ValueCase{"Real", cim::Real64, Single(1.5), "1,5"},
        ValueCase{"RealNegative", cim::Real64, Single(-2.25), "-2,25"},
        ValueCase{"RealFifteenDigits", cim::Real64, Single(1.0 / 3), "0,333333333333333"},
        ValueCase{"RealRoundedUp", cim::Real64, Single(2.0 / 3), "0,666666666666667"},
        ValueCase{"RealWhole", cim::Real64, Single(123456789012345.0), "123456789012345"},
        ValueCase{"RealLarge", cim::Real64, Single(1e15), "1E15"},
        ValueCase{"RealLargeMantissa", cim::Real64, Single(-1.25e20), "-1,25E20"},
        ValueCase{"RealSmallFixed", cim::Real64, Single(0.0001), "0,0001"},
        ValueCase{"RealSmall", cim::Real64, Single(0.00001), "1E-5"},
        ValueCase{"RealTiny", cim::Real64, Single(1.5e-300), "1,5E-300"},
        ValueCase{"RealZero", cim::Real64, Single(0.0), "0"},
        ValueCase{"Real32", cim::Real32, Single(double(0.5f)), "0,5"},
        ValueCase{"Real32Widened", cim::Real32, Single(double(0.1f)), "0,100000001490116"},
        ValueCase{"RealNan", cim::Real64, Single(nan), "NAN"},
        ValueCase{"RealMinusInfinity", cim::Real64, Single(-inf), "-INF"},
        ValueCase{"String", cim::String, Single(std::string("Base de données")), "Base de données"},
        ValueCase{"EmptyString", cim::String, Single(std::string()), ""},
        ValueCase{"StringArray", cim::String, Texts({"KIVO", "KIVO2"}), "KIVO|KIVO2"},
        ValueCase{"EmptyStringArray", cim::String, Texts({}), ""},
        ValueCase{"UInt64AsText", cim::UInt64, Single(std::string("18446744073709551615")),
                  "18446744073709551615"},
        ValueCase{"UInt64Array", cim::UInt64, Texts({"1", "18446744073709551615"}),
                  "1|18446744073709551615"},
        ValueCase{"True", cim::Boolean, Single(true), "True"},
        ValueCase{"False", cim::Boolean, Single(false), "False"},
        ValueCase{"BooleanArray", cim::Boolean, CimValue::Array({true, false}), "True|False"},
        ValueCase{"Object", cim::Object, Single(std::string("instance of Win32_Process")),
                  "<CIM Object>"},
        ValueCase{"DateTime", cim::DateTime, Single(std::string("20240301083015.500000+060")),
                  "20240301083015.500000+060"},
        ValueCase{"DateTimeArray", cim::DateTime,
                  Texts({"20240301083015.500000+060", "20240302000000.000000+060"}),
                  "20240301083015.500000+060|20240302000000.000000+060"},
        ValueCase{"Reference", cim::Reference,
                  Single(std::string("\\\\SRV\\root\\cimv2:Win32_Service.Name=\"KIVO\"")),
                  "\\\\SRV\\root\\cimv2:Win32_Service.Name=\"KIVO\""},
        ValueCase{"Char16", cim::Char16, Single(std::int64_t{65}), "<16-bit character>"},
        ValueCase{"UnknownType", 42, Single(std::string("x")), ""},
        ValueCase{"EmptyType", 0, Single(std::int64_t{7}), ""}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.what); });

// An array of reals throws whatever its length, even when empty.
TEST(WmiValueTextTest, RealArrayCannotBeConverted) {
    EXPECT_THROW(WmiValueText(Property("P", cim::Real32, CimValue::Array({1.0, 2.0})), ","),
                 std::exception);
    EXPECT_THROW(WmiValueText(Property("P", cim::Real64, CimValue::Array({})), ","),
                 std::exception);
}

// Without a separator argument, the current locale's decimal separator is used.
TEST(WmiValueTextTest, RealsTakeTheCurrentDecimalSeparatorByDefault) {
    EXPECT_EQ(WmiValueText(Property("P", cim::Real64, Single(2.5))),
              "2" + platform::CurrentLocaleSeparators().decimal + "5");
}

}  // namespace
