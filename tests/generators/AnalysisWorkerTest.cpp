// The generator analysis worker against real store databases and a rules host on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AnalysisTestSupport.h"
#include "FirebirdServer.h"
#include "TestFiles.h"
#include "generators/uThreadRecupGENERATEUR.h"
#include "platform/FileReading.h"

namespace {

using analysistest::AnalysisOutcome;
using analysistest::GeneratorLines;
using analysistest::ReadStoreState;
using analysistest::RunAnalyses;
using analysistest::RunAnalysis;
using testing::ElementsAreArray;
using testsupport::KeyRow;
using testsupport::LocalHttpServer;
using testsupport::StoreDatabase;
using testsupport::TempDir;

// Path on the rules host that the worker downloads; tests serve the rules text there.
constexpr const char* RulesPath = "/maj/TESSARO/recupbase.ini";

// One generator per outcome: a rule over the base's range, "never change", "always 0" (whose
// floor is ignored), no section, a form out of range, and a count written in hexadecimal whose
// second entry is missing. "general_id" in lower case has a step of its own.
constexpr const char* StoreRules =
    "[gen_a]\r\nDef=1\r\nNbTable=1\r\nTable1=TICKETS;TKT_ID\r\n"
    "[GEN_B]\r\nDef=7\r\n"
    "[GEN_C]\r\nDef=6\r\nMin=500\r\n"
    "[GEN_E]\r\nDef=12\r\nNbTable=1\r\nTable1=TICKETS;TKT_ID\r\n"
    "[GEN_F]\r\ndef = 3\r\nNbTable=0x2\r\nTable1=\"TICKETS;TKT_ID\"\r\n";

// A suite-wide store with three bases. Nice (20-23) holds keys and tickets in its range, Pau
// (30-32) holds none, and Dax (40-40) has an end equal to its start. Each test swaps TMPDIR for a
// folder of its own and has its own rules host and data module.
class AnalysisWorkerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sFolder = new TempDir;
        sDb = new StoreDatabase(StoreDatabase::create(sFolder->file("store.fdb")));
        sDb->addBase({"7", "SERVEUR_NICE", "20-23", "", "", 0, true});
        sDb->addBase({"8", "SERVEUR_PAU", "30-32", "", "", 0, true});
        sDb->addBase({"9", "SERVEUR_DAX", "40-40", "", "", 0, true});
        // Keys in base 7's range; the highest, 21,250,000, is the expected GENERAL_ID.
        for (const std::int32_t id : {20'000'005, 20'400'000, 21'250'000}) {
            KeyRow key;
            key.id = id;
            sDb->addKey(key);
        }
        // AGRMOUVEMENT and AGRHISTOSTOCK rows; the highest of them, 7,300,050, is the expected
        // AGR_ID.
        for (std::int32_t id = 5'000'001; id <= 5'000'010; ++id)
            sDb->exec("INSERT INTO AGRMOUVEMENT (MVT_ID) VALUES (" + std::to_string(id) + ")");
        sDb->exec("INSERT INTO AGRMOUVEMENT (MVT_ID) VALUES (7300000)");
        sDb->exec("INSERT INTO AGRHISTOSTOCK (HST_ID) VALUES (7300050)");
        sDb->exec("INSERT INTO AGRVIEART (AVA_ID) VALUES (100)");
        sDb->exec("CREATE TABLE TICKETS (TKT_ID INTEGER NOT NULL PRIMARY KEY)");
        // Rule tables count only when TESSARO can read them; one test revokes this grant.
        sDb->exec("GRANT SELECT ON TICKETS TO TESSARO");
        // 99 is below every range, 20,000,777 and 22,100,000 lie in base 7's range (the latter is
        // GEN_A's result), and 30,500,000 lies in base 8's range.
        for (const char* id : {"99", "20000777", "22100000", "30500000"})
            sDb->exec(std::string("INSERT INTO TICKETS VALUES (") + id + ")");
        // Quoted so that this generator keeps its lower-case name.
        for (const char* name : {"GEN_A", "GEN_B", "\"general_id\"", "GEN_C", "GEN_D", "GEN_E",
                                 "GEN_F"})
            sDb->exec(std::string("CREATE SEQUENCE ") + name);
        // GEN_B starts at 41. Its rule says never change it, so it is absent from the JSON.
        sDb->setGenerator("GEN_B", 41);
    }
    static void TearDownTestSuite() {
        delete sDb;
        delete sFolder;
    }

    // Each test keeps its rules copy in a temporary folder of its own.
    void SetUp() override {
        // The previous TMPDIR, or its absence, is saved so that TearDown restores the environment
        // exactly, unsetting it if it was unset.
        const char* previous = std::getenv("TMPDIR");
        fPreviousTmpDir = previous ? std::optional<std::string>(previous) : std::nullopt;
        // Points TMPDIR at this test's folder, so the worker's rules copy lands under RulesFolder.
        setenv("TMPDIR", fTemp.path().c_str(), 1);
    }
    void TearDown() override {
        if (fPreviousTmpDir)
            setenv("TMPDIR", fPreviousTmpDir->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    std::string RulesFolder() const {
        // The worker's rules folder: a per-user subfolder of TMPDIR named after the effective user
        // id.
        return fTemp.path() + "/orvanta-" + std::to_string(::geteuid());
    }
    AnalysisOutcome Analyse(const std::string& aIdent, const std::string& aRulesHost) {
        // Builds the rules file URL from the given host and runs one analysis on the shared store.
        return RunAnalysis(fDataMod, sDb->path(), aIdent, generators::RulesFileUrl(aRulesHost));
    }

    static TempDir* sFolder;
    static StoreDatabase* sDb;
    TempDir fTemp;
    std::optional<std::string> fPreviousTmpDir;
    TDataMod fDataMod;
    LocalHttpServer fRulesHost;
};

TempDir* AnalysisWorkerTest::sFolder = nullptr;
StoreDatabase* AnalysisWorkerTest::sDb = nullptr;

// Joins the expected journal parts in order.
std::vector<std::string> Concatenated(std::initializer_list<std::vector<std::string>> aParts) {
    std::vector<std::string> all;
    for (const auto& part : aParts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Journal head shared by every full run of base 7: the identity lines, then the two generators
// drawn from the range and from the AGR tables.
const std::vector<std::string> BaseSevenHead{
    "GetInfosDB",
    "BAS_IDENT : 7",
    "BAS_SENDER : SERVEUR_NICE",
    "BAS_PLAGE : 20-23",
    "Récupération des ID : GENERAL_ID",
    "Récupération des ID : GENERAL_ID : 21250000",
    "Récupération des ID : AGR_ID",
    "Récupération des ID : AGR_ID : 7300050",
};
// Every completed run ends with these lines; under the test clock the total time reads 00:00.
const std::vector<std::string> RunEnd{"Fin", "Temp Total : 00:00"};

TEST_F(AnalysisWorkerTest, FullAnalysisJournalsEveryGeneratorAndChangesNothing) {
    fRulesHost.Serve(RulesPath, StoreRules);
    // Snapshot taken before the run and compared after it, to show the analysis wrote nothing.
    const analysistest::StoreState before = ReadStoreState(*sDb);

    const AnalysisOutcome outcome = Analyse("7", fRulesHost.Url());

    EXPECT_THAT(outcome.journal,
                ElementsAreArray(Concatenated({BaseSevenHead,
                                               GeneratorLines("GEN_A", "22100000"),
                                               GeneratorLines("GEN_B", "Ne pas changer"),
                                               GeneratorLines("GEN_C", "0"),
                                               GeneratorLines("GEN_D", "Non pris en charge"),
                                               GeneratorLines("GEN_E", "Non pris en charge"),
                                               GeneratorLines("GEN_F", "30500000"), RunEnd})));
    // Generators with a result appear in journal order. Those marked "Ne pas changer" or "Non pris
    // en charge" are left out.
    EXPECT_EQ(outcome.json,
              R"({"BAS_IDENT":"7","BAS_SENDER":"SERVEUR_NICE","BAS_PLAGE":"20-23",)"
              R"("generateurs":{"GENERAL_ID":21250000,"AGR_ID":7300050,"GEN_A":22100000,)"
              R"("GEN_C":0,"GEN_F":30500000}})");
    EXPECT_EQ(outcome.errorMessage, "");
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(ReadStoreState(*sDb), before);
    // The connection definition stays registered for the program's lifetime.
    EXPECT_TRUE(fDataMod.Registry().Find("TESSARO@" + sDb->path()).has_value());
    // The copy kept is the one downloaded; this run's own file is gone.
    EXPECT_EQ(platform::ReadWholeFile(RulesFolder() + "/recupbase.ini"), StoreRules);
    // Only the downloaded copy remains in the folder: exactly one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(RulesFolder()),
                            std::filesystem::directory_iterator()),
              1);
    struct stat folder {};
    ASSERT_EQ(::stat(RulesFolder().c_str(), &folder), 0);
    // The rules folder is private to its user: mode 0700.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(AnalysisWorkerTest, RangeWithoutKeysGivesItsStart) {
    // With the rules host refusing, base 8 still reports GENERAL_ID. No key lies in 30-32, so the
    // range start, 30 times one million, is given.
    const AnalysisOutcome outcome = Analyse("8", testsupport::RefusingUrl());
    EXPECT_THAT(outcome.journal, testing::Contains("Récupération des ID : GENERAL_ID : 30000000"));
    EXPECT_THAT(outcome.json, testing::HasSubstr(R"("GENERAL_ID":30000000,"AGR_ID":7300050)"));
}

TEST_F(AnalysisWorkerTest, IdentWithoutBaseEndsAfterTheIdentityStep) {
    // Ident 99 matches no base, so its empty range text fails the identity step. That step's name
    // becomes the error message, and the JSON holds only BAS_IDENT.
    const AnalysisOutcome outcome = Analyse("99", fRulesHost.Url());
    EXPECT_THAT(outcome.journal,
                ElementsAreArray({"GetInfosDB", "BAS_IDENT : 99", "Error : Plage \"\" illisible",
                                  "Récupération des ID : GENERAL_ID"}));
    EXPECT_EQ(outcome.errorMessage, "GetInfosDB");
    EXPECT_EQ(outcome.json, R"({"BAS_IDENT":"99"})");
    EXPECT_EQ(outcome.completions, 1);
}

TEST_F(AnalysisWorkerTest, RangeWhoseEndIsNotAboveItsStartEndsQuietly) {
    // A range of 40-40 has no end above its start. The run stops after the GENERAL_ID line with no
    // error and no generators object.
    const AnalysisOutcome outcome = Analyse("9", fRulesHost.Url());
    EXPECT_THAT(outcome.journal,
                ElementsAreArray({"GetInfosDB", "BAS_IDENT : 9", "BAS_SENDER : SERVEUR_DAX",
                                  "BAS_PLAGE : 40-40", "Récupération des ID : GENERAL_ID"}));
    EXPECT_EQ(outcome.errorMessage, "");
    EXPECT_EQ(outcome.json, R"({"BAS_IDENT":"9","BAS_SENDER":"SERVEUR_DAX","BAS_PLAGE":"40-40"})");
}

// Without rules the two generators of their own still come out, and nothing is kept.
TEST_F(AnalysisWorkerTest, RulesHostThatFailsLeavesOnlyTheRangeGenerators) {
    // The rules path answers 404. Three hosts are tried: one that refuses connections, this 404
    // host, and a base URL pointing elsewhere.
    fRulesHost.Serve(RulesPath, StoreRules, 404);
    const std::string generalAndAgr =
        R"("generateurs":{"GENERAL_ID":21250000,"AGR_ID":7300050}})";
    for (const std::string& host : {testsupport::RefusingUrl(), fRulesHost.Url(),
                                    fRulesHost.Url() + "/elsewhere"}) {
        SCOPED_TRACE(host);
        const AnalysisOutcome outcome = Analyse("7", host);
        EXPECT_THAT(outcome.journal, ElementsAreArray(Concatenated({BaseSevenHead, RunEnd})));
        EXPECT_THAT(outcome.json, testing::EndsWith(generalAndAgr));
        // A failed download leaves no rules copy behind.
        EXPECT_FALSE(std::filesystem::exists(RulesFolder() + "/recupbase.ini"));
    }
}

TEST_F(AnalysisWorkerTest, FileThatIsNoRulesFileLeavesEveryGeneratorUnsupported) {
    for (const std::string& body : {std::string(), std::string("<html><body>Accueil</body></html>"),
                                    std::string("\x00\xff\x10[\x01", 5)}) {
        // A fresh host per body, so each run downloads only that body.
        LocalHttpServer host;
        host.Serve(RulesPath, body);
        const AnalysisOutcome outcome = Analyse("7", host.Url());
        std::vector<std::string> expected = BaseSevenHead;
        for (const char* name : {"GEN_A", "GEN_B", "GEN_C", "GEN_D", "GEN_E", "GEN_F"}) {
            const auto lines = GeneratorLines(name, "Non pris en charge");
            expected.insert(expected.end(), lines.begin(), lines.end());
        }
        expected.insert(expected.end(), RunEnd.begin(), RunEnd.end());
        EXPECT_THAT(outcome.journal, ElementsAreArray(expected));
    }
}

// Without SELECT on a rule's table, that table's queries add nothing; the others still count.
TEST_F(AnalysisWorkerTest, RuleTableTessaroCannotReadAddsNothing) {
    fRulesHost.Serve(RulesPath, StoreRules);
    // Revoked for this run only and restored straight after, since the whole suite shares the
    // store.
    sDb->exec("REVOKE SELECT ON TICKETS FROM TESSARO");
    const AnalysisOutcome outcome = Analyse("7", fRulesHost.Url());
    sDb->exec("GRANT SELECT ON TICKETS TO TESSARO");
    // Without access to TICKETS, GEN_A gives its range start of 20,000,000 and GEN_F gives 0.
    EXPECT_THAT(outcome.json,
                testing::HasSubstr(R"("GEN_A":20000000,"GEN_C":0,"GEN_F":0})"));
}

TEST_F(AnalysisWorkerTest, AnalysesAtTheSameTimeCompleteIndependently) {
    fRulesHost.Serve(RulesPath, StoreRules);
    // Four workers at once: two for the same base 7, one for an ident with no base, and one for
    // base 8.
    const std::vector<AnalysisOutcome> outcomes =
        RunAnalyses(fDataMod, sDb->path(), {"7", "99", "8", "7"},
                    generators::RulesFileUrl(fRulesHost.Url()));
    // A lone run afterwards gives the reference that the concurrent runs of base 7 must match.
    const AnalysisOutcome alone = Analyse("7", fRulesHost.Url());
    EXPECT_EQ(outcomes[0].journal, alone.journal);
    EXPECT_EQ(outcomes[0].json, alone.json);
    EXPECT_EQ(outcomes[3].json, alone.json);
    EXPECT_EQ(outcomes[1].errorMessage, "GetInfosDB");
    EXPECT_THAT(outcomes[2].json, testing::HasSubstr(R"("GENERAL_ID":30000000)"));
    for (const AnalysisOutcome& outcome : outcomes) EXPECT_EQ(outcome.completions, 1);
}

// The last slice reaches past the 32-bit ids; the highest id there is still found.
TEST(AgrAnalysis, HighestIdOfTheLastSliceIsFound) {
    TempDir folder;
    StoreDatabase db = StoreDatabase::create(folder.file("agr.fdb"));
    db.addBase({"3", "SERVEUR_ALBI", "50-51", "", "", 0, true});
    // 2,147,483,647 is the largest 32-bit value, and it must come out as the AGR_ID.
    for (const char* id : {"12", "2147000001", "2147483647"})
        db.exec(std::string("INSERT INTO AGRMOUVEMENT (MVT_ID) VALUES (") + id + ")");
    TDataMod dataMod;
    const AnalysisOutcome outcome =
        RunAnalysis(dataMod, db.path(), "3", generators::RulesFileUrl(testsupport::RefusingUrl()));
    EXPECT_THAT(outcome.journal, testing::Contains("Récupération des ID : AGR_ID : 2147483647"));
    EXPECT_EQ(outcome.errorMessage, "");
}

TEST(SecondsToText, MinutesBelowAnHourAndHoursFromThere) {
    // Below an hour the text is minutes and seconds with fractions dropped (75.9 gives 01:15).
    // From 3600 on it is hours, minutes and seconds, and 90000, which is 25 hours, shows 01:00:00,
    // so the hours wrap at 24.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},        {59.999, "00:59"},   {75.9, "01:15"},
        {3600, "01:00:00"},  {3725, "01:02:05"},  {86399, "23:59:59"},
        {90000, "01:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(generators::SecondsToText(seconds), text);
}

}  // namespace
