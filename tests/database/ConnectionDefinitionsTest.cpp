/*
 * Checks four things. MakeConnectionDef turns a user and a file into a named IB definition over
 * TCP/IP and adds credentials for known users only. The TDataMod registry keys definitions by
 * exact name. getNewConnexion registers a missing key and attaches only at the first statement.
 * The registry survives threads that connect while others add and remove keys, the shared SYSDBA
 * key included. The database tests share one store, created once for the suite.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Params = std::vector<std::pair<std::string, std::string>>;

TEST(MakeConnectionDefTest, SplitsServerAndPathAndAddsKnownCredentials) {
    struct Case {
        const char* user;
        const char* file;
        const char* server;
        const char* database;
        const char* password;  // empty: no credentials
    };
    // Only the drive-letter form is split: "srv01/C:\\..." gives server srv01, while
    // "srv01/data/store.fdb" stays whole on localhost. Credentials go only to the exact upper-case
    // users; "sysdba" gets none.
    const Case cases[] = {
        {"SYSDBA", "/data/store.fdb", "localhost", "/data/store.fdb", "sesamedb1"},
        {"TESSARO", "/store.fdb", "localhost", "/store.fdb", "wib6lex"},
        {"SYSDBA", "srv01/C:\\Tessaro\\Base.ib", "srv01", "C:\\Tessaro\\Base.ib", "sesamedb1"},
        {"SYSDBA", "srv01/data/store.fdb", "localhost", "srv01/data/store.fdb", "sesamedb1"},
        {"SYSDBA", "", "localhost", "", "sesamedb1"},
        {"sysdba", "/a.fdb", "localhost", "/a.fdb", ""},
        {"OTHER", "/a.fdb", "localhost", "/a.fdb", ""},
    };
    for (const Case& c : cases) {
        const ConnectionDef def = MakeConnectionDef(c.user, c.file);
        // The definition's name is the user and the unsplit file joined by "@".
        EXPECT_EQ(def.Name, std::string(c.user) + "@" + c.file);
        EXPECT_EQ(def.DriverName, "IB");
        Params expected = {{"DriverID", "IB"},
                           {"Server", c.server},
                           {"Protocol", "TCPIP"},
                           {"Port", "3050"},
                           {"Database", c.database}};
        if (*c.password) {
            expected.emplace_back("User_Name", c.user);
            expected.emplace_back("Password", c.password);
        }
        EXPECT_EQ(def.Params, expected) << def.Name;
    }
}

TEST(ConnectionRegistryTest, KeysAreExactAndRemovalIsHarmless) {
    TDataMod dataMod;
    dataMod.CreateInFDManager("SYSDBA", "/a.fdb");
    dataMod.CreateInFDManager("SYSDBA", "/a.fdb");
    dataMod.CreateInFDManager("SYSDBA", "/A.fdb");
    dataMod.FreeInfFDManager("SYSDBA@/never.fdb");
    // A second create of the same key adds nothing, a free of an unknown name does nothing, and
    // keys differing only in case stay apart, in the order they were created.
    EXPECT_THAT(dataMod.Registry().Names(), ElementsAre("SYSDBA@/a.fdb", "SYSDBA@/A.fdb"));
    dataMod.FreeInfFDManager("SYSDBA@/a.fdb");
    EXPECT_THAT(dataMod.Registry().Names(), ElementsAre("SYSDBA@/A.fdb"));
}

class DataModConnectionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the store is built once and removed by TearDownTestSuite after the last test.
        dir = new testsupport::TempDir;
        path = dir->file("store.fdb");
        testsupport::StoreDatabase::create(path);
    }
    static void TearDownTestSuite() { delete dir; }

    static std::int32_t countKeys(TDataMod& dataMod, const std::string& key) {
        // Each call takes a new connection and query, so it registers the key if it is missing and
        // attaches anew.
        const auto connection = dataMod.getNewConnexion(key);
        const auto query = dataMod.getNewQuery(*connection);
        query->setSql("SELECT COUNT(*) FROM K");
        query->open();
        return query->field(0).asInt32();
    }

    static testsupport::TempDir* dir;
    static std::string path;
};

testsupport::TempDir* DataModConnectionTest::dir = nullptr;
std::string DataModConnectionTest::path;

TEST_F(DataModConnectionTest, RegistersAMissingKeyOnceAndAttachesOnFirstUse) {
    TDataMod dataMod;
    const auto connection = dataMod.getNewConnexion("SYSDBA@" + path);
    // The connection stays detached until its first statement.
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(countKeys(dataMod, "SYSDBA@" + path), 0);
    EXPECT_EQ(countKeys(dataMod, "TESSARO@" + path), 0);
    // Both keys were registered by their first use, SYSDBA's first.
    EXPECT_THAT(dataMod.Registry().Names(), ElementsAre("SYSDBA@" + path, "TESSARO@" + path));
}

TEST_F(DataModConnectionTest, UnusableKeysFailAtTheFirstStatement) {
    TDataMod dataMod;
    const auto at = dir->file("odd@name.fdb");
    const std::pair<std::string, std::string> cases[] = {
        {"SYSDBA@" + at, "Définition de connexion inconnue"},  // "@" in the path
        {"OTHER@" + path, "password"},                         // no credentials sent
        {"SYSDBA@" + path + ".missing", "No such file"},
    };
    for (const auto& [key, message] : cases) {
        const auto connection = dataMod.getNewConnexion(key);
        const auto query = dataMod.getNewQuery(*connection);
        query->setSql("SELECT 1 FROM RDB$DATABASE");
        EXPECT_THAT([&] { query->open(); }, testing::ThrowsMessage<ib::Error>(HasSubstr(message)))
            << key;
    }
    // The "@" path registered the definition its split names, not the key itself.
    EXPECT_THAT(dataMod.Registry().Names(), testing::Contains("SYSDBA@" + dir->file("odd")));
}

TEST_F(DataModConnectionTest, RegistryIsSafeWhileOtherThreadsConnect) {
    TDataMod dataMod;
    std::atomic<int> failures = 0;
    std::atomic<int> connections = 0;
    std::vector<std::thread> threads;
    // Three threads connect 15 times each, 45 connections in all.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                try {
                    countKeys(dataMod, "SYSDBA@" + path);
                    ++connections;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    }
    // Three threads each cycle through 7 file names 2000 times, adding then removing each key and
    // freeing the shared key every 50th iteration.
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&dataMod, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string file =
                    "/churn/" + std::to_string(t) + "/" + std::to_string(i % 7);
                dataMod.CreateInFDManager("TESSARO", file);
                EXPECT_TRUE(dataMod.Registry().Find("TESSARO@" + file));
                dataMod.FreeInfFDManager("TESSARO@" + file);
                // The shared key goes and comes back under the connecting threads.
                if (i % 50 == 0) dataMod.FreeInfFDManager("SYSDBA@" + path);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // Every connection succeeded although the shared key was freed meanwhile, since
    // getNewConnexion registers it again.
    EXPECT_EQ(connections, 45);
    // The churn keys are all freed; at most the SYSDBA key remains, depending on whether a free
    // came after the last connection.
    EXPECT_LE(dataMod.Registry().Count(), 1u);
}

}  // namespace
