// Questions put to this machine's own instrumentation, over a service table in a fresh system
// folder and the running system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "TempDir.h"
#include "WmiTestSupport.h"
#include "platform/linux/LinuxInstrumentation.h"
#include "services/UWMI.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using wmitest::Answer;

// Four services in the INI form that LinuxInstrumentation reads. KIVO and KIVO_OLD share the exact
// description, KIVO2 has it in another letter case and lacks DisplayName, and Spooler has accented
// text and no PathName. Only KIVO and Spooler carry Pid; in these rows Started and AcceptStop are
// True exactly for the running services.
const char* const ServiceTable = R"([KIVO]
DisplayName=KIVO
Description=Database Synchronization
PathName="C:\KIVO\bin\sym_service.exe" " init " "C:\KIVO\conf\sym_service.conf"
StartMode=Auto
State=Running
Status=OK
Pid=4242

[KIVO_OLD]
DisplayName=KIVO (ancien)
Description=Database Synchronization
PathName="C:\KIVO_OLD\bin\sym_service.exe"
StartMode=Disabled
State=Stopped
Status=OK

[KIVO2]
Description=database SYNCHRONIZATION
PathName="D:\KIVO2\bin\sym_service.exe"
StartMode=Manual
State=Stopped
Status=Degraded

[Spooler]
DisplayName=Spouleur d'impression
Description=Réplication des données
StartMode=Auto
State=Running
Status=OK
Pid=880
)";

// Column 1 of every row below the header.
std::vector<std::string> FirstColumn(const Answer& answer) {
    // Row 0 is the header and cell 0 is the instance number, so this yields the first selected
    // column, which is Name in every query that uses it.
    std::vector<std::string> names;
    for (std::size_t r = 1; r < answer.table.size(); ++r) names.push_back(answer.table[r][1]);
    return names;
}

// Each test gets a fresh temporary folder, and services.ini is written before the first question.
// fInstrumentation is declared after fSystem, so the folder already exists when its file path is
// taken.
class WmiLocalQueriesTest : public testing::Test {
protected:
    void SetUp() override { WriteServices(ServiceTable); }

    void WriteServices(const std::string& text) {
        // Binary mode keeps the text byte for byte. The temporary stream closes at the end of the
        // statement, so the file is complete before any later Ask.
        std::ofstream(fSystem.file("services.ini"), std::ios::binary) << text;
    }

    // Asks the local machine "." in root\CIMV2 without credentials, through wmitest::Ask.
    Answer Ask(const std::string& query) { return wmitest::Ask(fInstrumentation, query); }

    testsupport::TempDir fSystem;
    platform::LinuxInstrumentation fInstrumentation{fSystem.file("services.ini")};
};

// The trailing space is accepted, and the case-insensitive equality keeps KIVO2 despite its
// description's letter case. KIVO_OLD is dropped by StartMode. The result 5 is the selected column
// count, and PathName keeps its quotes and inner spaces verbatim.
TEST_F(WmiLocalQueriesTest, InventoryQueryLeavesOutDisabledServices) {
    const Answer answer =
        Ask("SELECT Name, PathName, StartMode, State, Status FROM Win32_Service WHERE "
            "Description='Database Synchronization' AND StartMode<>'Disabled' ");
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.result, 5);
    EXPECT_EQ(answer.instanceCount, 2);
    EXPECT_THAT(
        answer.table,
        ElementsAre(
            ElementsAre("Instance", "Name", "PathName", "StartMode", "State", "Status"),
            ElementsAre("1", "KIVO",
                        R"("C:\KIVO\bin\sym_service.exe" " init " "C:\KIVO\conf\sym_service.conf")",
                        "Auto", "Running", "OK"),
            ElementsAre("2", "KIVO2", R"("D:\KIVO2\bin\sym_service.exe")", "Manual", "Stopped",
                        "Degraded")));
}

// One WHERE clause and the Name values it must keep, in table order; what names the generated
// test.
struct WhereCase {
    const char* what;
    const char* where;
    std::vector<std::string> names;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const WhereCase& c, std::ostream* os) {
    *os << c.what;
}

class WmiWhereTest : public WmiLocalQueriesTest, public testing::WithParamInterface<WhereCase> {};

// The result is 1, the one selected column, when anything matches and 0 otherwise. Rows follow the
// order of the sections in the table.
TEST_P(WmiWhereTest, KeepsTheServicesThatMeetEveryCondition) {
    const Answer answer = Ask(std::string("SELECT Name FROM Win32_Service ") + GetParam().where);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.result, GetParam().names.empty() ? 0 : 1);
    EXPECT_EQ(answer.instanceCount, std::int32_t(GetParam().names.size()));
    EXPECT_EQ(FirstColumn(answer), GetParam().names);
}

// In NullMeetsNeitherOperator, KIVO2 has no DisplayName and is dropped even by <>. EscapedQuote
// shows that a backslash escapes a quote inside a literal. IntegerNotEqual likewise drops the
// services that have no Pid.
INSTANTIATE_TEST_SUITE_P(
    Conditions, WmiWhereTest,
    testing::Values(
        WhereCase{"NoCondition", "", {"KIVO", "KIVO_OLD", "KIVO2", "Spooler"}},
        WhereCase{"EqualIgnoresCase", "WHERE State='RUNNING'", {"KIVO", "Spooler"}},
        WhereCase{"NotEqual", "WHERE State<>'running'", {"KIVO_OLD", "KIVO2"}},
        WhereCase{"And", "WHERE StartMode = 'Auto' AND Status = 'ok'", {"KIVO", "Spooler"}},
        WhereCase{"ThreeConditions",
                  "WHERE Description='Database Synchronization' AND StartMode<>'Disabled' AND "
                  "State<>'Stopped'",
                  {"KIVO"}},
        WhereCase{"KeywordsInAnyCase", "where Name = 'kivo2' and State = 'stopped'", {"KIVO2"}},
        WhereCase{"PropertyNameInAnyCase", "WHERE STARTMODE='manual'", {"KIVO2"}},
        WhereCase{"DoubleQuotes", "WHERE Name=\"Spooler\"", {"Spooler"}},
        WhereCase{"EscapedQuote", "WHERE DisplayName='SPOULEUR D\\'IMPRESSION'", {"Spooler"}},
        WhereCase{"AccentsIgnoreCase", "WHERE Description='RÉPLICATION DES DONNÉES'", {"Spooler"}},
        WhereCase{"NullMeetsNeitherOperator", "WHERE DisplayName<>'KIVO'", {"KIVO_OLD", "Spooler"}},
        WhereCase{"Integer", "WHERE ProcessId=4242", {"KIVO"}},
        WhereCase{"IntegerNotEqual", "WHERE ProcessId<>4242", {"Spooler"}},
        WhereCase{"Boolean", "WHERE AcceptStop=TRUE", {"KIVO", "Spooler"}},
        WhereCase{"BooleanFalse", "WHERE Started=false", {"KIVO_OLD", "KIVO2"}},
        WhereCase{"NothingMatches", "WHERE Name='KIVO' AND Name='KIVO2'", {}}),
    [](const testing::TestParamInfo<WhereCase>& info) { return std::string(info.param.what); });

// With no match, the whole table is emptied, header included, and the result is 0 instead of the
// column count.
TEST_F(WmiLocalQueriesTest, NoMatchGivesZeroAndEmptyOutputs) {
    const Answer answer = Ask("SELECT Name FROM Win32_Service WHERE Name='Absent'");
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.instanceCount, 0);
    EXPECT_THAT(answer.table, IsEmpty());
    EXPECT_EQ(answer.error, "");
}

// Column names match in any letter case, and a repeat is dropped after its first use. Headers take
// the class's own spelling, which gives three columns and a result of 3.
TEST_F(WmiLocalQueriesTest, RepeatedColumnsAreListedOnceUnderTheClassNames) {
    const Answer answer =
        Ask("SELECT name, State, NAME, pathname, state FROM win32_service WHERE Name='KIVO2'");
    EXPECT_EQ(answer.result, 3);
    EXPECT_THAT(answer.table, ElementsAre(ElementsAre("Instance", "Name", "State", "PathName"),
                                          ElementsAre("1", "KIVO2", "Stopped",
                                                      R"("D:\KIVO2\bin\sym_service.exe")")));
}

// A bare class name lists all ten properties in a fixed order. The result counts those properties,
// and instanceCount counts the four services. PathName is not checked here, and keys missing from
// the table show as "NULL".
TEST_F(WmiLocalQueriesTest, ClassNameListsEveryPropertyWithItsType) {
    const Answer answer = Ask("Win32_Service");
    EXPECT_EQ(answer.result, 10);
    EXPECT_EQ(answer.instanceCount, 4);
    ASSERT_EQ(answer.table.size(), 5u);
    EXPECT_THAT(answer.table[0],
                ElementsAre("Instance", "Name", "DisplayName", "Description", "PathName",
                            "StartMode", "State", "Status", "ProcessId", "Started", "AcceptStop"));
    EXPECT_THAT(answer.table[1],
                ElementsAre("1", "KIVO", "KIVO", "Database Synchronization", testing::_, "Auto",
                            "Running", "OK", "4242", "True", "True"));
    EXPECT_THAT(answer.table[3],
                ElementsAre("3", "KIVO2", "NULL", "database SYNCHRONIZATION", testing::_, "Manual",
                            "Stopped", "Degraded", "NULL", "False", "False"));
}

// SELECT * and the bare class name must produce identical tables.
TEST_F(WmiLocalQueriesTest, SelectStarEqualsTheClassName) {
    EXPECT_EQ(Ask("SELECT * FROM Win32_Service").table, Ask("Win32_Service").table);
}

// Rewriting services.ini between two questions changes the second answer, so the table is read
// again each time. The new file has one section, which gives one row.
TEST_F(WmiLocalQueriesTest, EveryQuestionReadsTheTableAnew) {
    EXPECT_EQ(Ask("SELECT Name FROM Win32_Service WHERE State='Running'").instanceCount, 2);
    WriteServices("[KIVO]\nState=Stopped\n");
    const Answer answer = Ask("SELECT Name, State FROM Win32_Service");
    EXPECT_THAT(answer.table, ElementsAre(ElementsAre("Instance", "Name", "State"),
                                          ElementsAre("1", "KIVO", "Stopped")));
}

// A removed table counts as an empty service list with no error, for both the query form and the
// bare class name.
TEST_F(WmiLocalQueriesTest, MissingTableMeansNoService) {
    std::remove(fSystem.file("services.ini").c_str());
    EXPECT_EQ(Ask("SELECT Name FROM Win32_Service").result, 0);
    const Answer answer = Ask("Win32_Service");
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.error, "");
}

// A Pid that is not a number fails the whole question, and the message names both the section and
// the bad value.
TEST_F(WmiLocalQueriesTest, DamagedProcessIdFailsWithItsService) {
    WriteServices("[KIVO]\nState=Running\nPid=12ab\n");
    const Answer answer = Ask("SELECT Name FROM Win32_Service");
    EXPECT_EQ(answer.result, -1);
    EXPECT_THAT(answer.error, HasSubstr("KIVO"));
    EXPECT_THAT(answer.error, HasSubstr("12ab"));
}

// A text that must fail and a fragment that its error must contain.
struct FailureCase {
    const char* what;
    const char* query;
    const char* message;  // a part of the error text
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class WmiFailureTest : public WmiLocalQueriesTest,
                       public testing::WithParamInterface<FailureCase> {};

// Besides the -1 result and the fragment, the message must be non-empty and have no leading or
// trailing whitespace.
TEST_P(WmiFailureTest, GivesMinusOneWithAMessage) {
    const Answer answer = Ask(GetParam().query);
    EXPECT_EQ(answer.result, -1);
    EXPECT_THAT(answer.error, HasSubstr(GetParam().message));
    ASSERT_FALSE(answer.error.empty());
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(answer.error.front())));
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(answer.error.back())));
}

// A lower-case select is not parsed as a query, so the whole text is taken as a class name and
// rejected as one. Or and LessThan show that only = and <> joined by AND are accepted.
// TrailingText rejects anything after the class name.
INSTANTIATE_TEST_SUITE_P(
    Texts, WmiFailureTest,
    testing::Values(
        FailureCase{"LowerCaseSelect", "select Name from Win32_Service", "Classe non valide"},
        FailureCase{"UnknownClass", "SELECT Name FROM Win32_Process", "Win32_Process"},
        FailureCase{"UnknownBareClass", "Win32_Process", "Classe non valide"},
        FailureCase{"EmptyText", "", "Classe non valide"},
        FailureCase{"UnknownSelectedProperty", "SELECT Name, Nom FROM Win32_Service", "Nom"},
        FailureCase{"UnknownConditionProperty", "SELECT Name FROM Win32_Service WHERE Etat='x'",
                    "Etat"},
        FailureCase{"NoProperty", "SELECT FROM Win32_Service", "Requête non valide"},
        FailureCase{"TrailingComma", "SELECT Name, FROM Win32_Service", "Requête non valide"},
        FailureCase{"NoFrom", "SELECT Name Win32_Service", "FROM"},
        FailureCase{"NoClass", "SELECT Name FROM ", "Requête non valide"},
        FailureCase{"GluedKeyword", "SELECTName FROM Win32_Service", "SELECT"},
        FailureCase{"NoCondition", "SELECT Name FROM Win32_Service WHERE", "Requête non valide"},
        FailureCase{"NoValue", "SELECT Name FROM Win32_Service WHERE Name=", "Requête non valide"},
        FailureCase{"UnterminatedString", "SELECT Name FROM Win32_Service WHERE Name='KIVO",
                    "chaîne non terminée"},
        FailureCase{"OtherOperator", "SELECT Name FROM Win32_Service WHERE Name LIKE 'K%'",
                    "Requête non valide"},
        FailureCase{"Or", "SELECT Name FROM Win32_Service WHERE Name='a' OR Name='b'",
                    "Requête non valide"},
        FailureCase{"LessThan", "SELECT Name FROM Win32_Service WHERE ProcessId<5",
                    "Requête non valide"},
        FailureCase{"TrailingText", "SELECT Name FROM Win32_Service Win32_OperatingSystem",
                    "Requête non valide"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

// Computer, namespace and user passed to WmiQueryRows, and whether the local instrumentation
// should answer.
struct ServerCase {
    const char* what;
    const char* computer;
    const char* nameSpace;
    const char* user;
    bool answers;
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.what;
}

class WmiServerTest : public WmiLocalQueriesTest, public testing::WithParamInterface<ServerCase> {};

// Calls WmiQueryRows directly so the server can vary. A successful Win32_Service listing gives 10,
// its property count, with an empty error; a refusal gives -1 with a message.
TEST_P(WmiServerTest, AnswersOnlyForThisMachineAndItsDefaultNamespace) {
    Answer answer;
    answer.result =
        WmiQueryRows(fInstrumentation, GetParam().computer, GetParam().nameSpace, GetParam().user,
                     "", "Win32_Service", answer.table, answer.instanceCount, answer.error);
    EXPECT_EQ(answer.result, GetParam().answers ? 10 : -1) << answer.error;
    EXPECT_EQ(answer.error.empty(), GetParam().answers);
}

// "." and "localhost" both mean this machine, and the Localhost case shows the namespace is
// accepted with a forward slash and another letter case. Any user name is refused.
INSTANTIATE_TEST_SUITE_P(
    Servers, WmiServerTest,
    testing::Values(ServerCase{"Dot", ".", "root\\CIMV2", "", true},
                    ServerCase{"Localhost", "localhost", "ROOT/cimv2", "", true},
                    ServerCase{"OtherMachine", "srv-magasin-12", "root\\CIMV2", "", false},
                    ServerCase{"OtherNamespace", ".", "root\\default", "", false},
                    ServerCase{"Credentials", ".", "root\\CIMV2", "Administrateur", false}),
    [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.what); });

class WmiOperatingSystemTest : public WmiLocalQueriesTest {};

// The start-up text names two columns twice, once in another letter case.
TEST_F(WmiOperatingSystemTest, StartUpQueryGivesTenColumnsOfTheRunningSystem) {
    const Answer answer =
        Ask("SELECT BuildNumber, Caption, CSDVersion, CSName, FreePhysicalMemory, "
            "FreeSpaceInPagingFiles, FreeVirtualMemory,  LastBootUptime, LocalDateTime, "
            "LastBootUptime, LocalDateTime , Version  FROM Win32_OperatingSystem");
    // ASSERT stops the test here, because the indexing into row below relies on all ten columns
    // being present.
    ASSERT_EQ(answer.result, 10) << answer.error;
    EXPECT_EQ(answer.instanceCount, 1);
    ASSERT_EQ(answer.table.size(), 2u);
    // The header spells LastBootUpTime with a capital T, whatever spelling the query used.
    EXPECT_THAT(answer.table[0],
                ElementsAre("Instance", "BuildNumber", "Caption", "CSDVersion", "CSName",
                            "FreePhysicalMemory", "FreeSpaceInPagingFiles", "FreeVirtualMemory",
                            "LastBootUpTime", "LocalDateTime", "Version"));
    const std::vector<std::string>& row = answer.table[1];
    for (std::size_t b = 1; b < row.size(); ++b) {
        EXPECT_NE(row[b], "") << answer.table[0][b];
        EXPECT_NE(row[b], "NULL") << answer.table[0][b];
    }
    EXPECT_EQ(row[4], wmitest::FirstLineOf("/proc/sys/kernel/hostname"));
    EXPECT_EQ(row[10], wmitest::FirstLineOf("/proc/sys/kernel/osrelease"));
    // Cells 5, 6 and 7 are FreePhysicalMemory, FreeSpaceInPagingFiles and FreeVirtualMemory, all
    // in decimal digits, and free virtual memory must be at least free physical memory.
    for (std::size_t b : {5, 6, 7}) EXPECT_TRUE(wmitest::AllDigits(row[b])) << row[b];
    EXPECT_GE(std::stoll(row[7]), std::stoll(row[5]));
    EXPECT_TRUE(wmitest::IsCimDateTime(row[8])) << row[8];
    EXPECT_TRUE(wmitest::IsCimDateTime(row[9])) << row[9];
}

// Brackets the question between two clock readings. The stamp's first 14 characters,
// yyyymmddHHMMSS, must fall between the two local times formatted the same way, and fixed-width
// digits compare as text in the same order as numbers.
TEST_F(WmiOperatingSystemTest, LocalDateTimeIsNowInLocalTime) {
    const std::time_t before = std::time(nullptr);
    const Answer answer = Ask("SELECT LocalDateTime FROM Win32_OperatingSystem");
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(answer.result, 1) << answer.error;
    // Sixteen bytes hold the 14 digits plus the terminator.
    char low[16];
    char high[16];
    std::tm local{};
    std::strftime(low, sizeof low, "%Y%m%d%H%M%S", localtime_r(&before, &local));
    std::strftime(high, sizeof high, "%Y%m%d%H%M%S", localtime_r(&after, &local));
    const std::string stamp = answer.table[1][1].substr(0, 14);
    EXPECT_GE(stamp, low);
    EXPECT_LE(stamp, high);
}

}  // namespace
