/*
 * Reads the identity of store databases through readIdentity and KivoGetNodeIdentity and checks
 * each field of the resulting TDossierInfos. A fixture builds a Lyon store with several versions,
 * registration URLs, bases and a GENERAL_ID generator. Other tests take parts away, corrupt the
 * base ident, or point at paths that are not databases, to show which fields keep their defaults
 * and which survive a failure partway. The last test walks the node-identity table through
 * missing, empty, one row and two rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "IdentityRead.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

using testing::HasSubstr;
using testsupport::BaseRow;
using testsupport::StoreDatabase;

class StoreIdentityTest : public testing::Test {
protected:
    StoreDatabase createStore(const std::string& name) {
        return StoreDatabase::create(dir.file(name));
    }

    // The store of Lyon: a central base, three other bases (one disabled, one with an ident
    // that is not a number) and a base with no ident at all.
    StoreDatabase createLyonStore(const std::string& name) {
        StoreDatabase db = createStore(name);
        // The versions are added out of date order: 12.3, dated latest, is expected, not 12.2,
        // which is inserted last.
        db.addVersion("12.1", "2023-01-10 08:00:00");
        db.addVersion("12.3", "2024-03-01 08:00:00");
        db.addVersion("12.2", "2023-06-01 08:00:00");
        // The first URL is added with false, and the expected RegistrationUrl is the second one.
        db.addRegistrationUrl("http://old.example/sync", false);
        db.addRegistrationUrl("http://central.example:31415/sync/central");
        // Ident 1 makes SERVEUR_LYON this store's own base, so its sender, GUID and range fill the
        // top-level fields.
        db.setBaseIdent("1");
        db.addBase({"1", "SERVEUR_LYON", "150-152", "LYON", "{GUID-LYON}", 0, true});
        // The central base, flagged 1, supplies Nom in lower case: DEMO Centrale becomes demo
        // centrale.
        db.addBase({"0", "SERVEUR_CENTRAL", "0-150", "DEMO Centrale", "{GUID-C}", 1, true});
        db.addBase({"2", "PORTABLE2-SYNC", "152-154", "", "{GUID-P2}", 0, true});
        db.addBase({"3", "SERVEUR_OLD", "154-156", "", "{GUID-OLD}", 0, false});
        db.addBase({"X9", "MAG12-SEC", "156-158", "", "{GUID-SEC}", 0, true});
        db.addBase({"", "SANS_IDENT", "158-160", "", "", 0, true});
        // This value is checked later to be read without being changed.
        db.setGenerator("GENERAL_ID", 150'000'123);
        return db;
    }

    TDossierInfos read(const std::string& path) { return testsupport::readIdentity(dataMod, path); }

    testsupport::TempDir dir;
    TDataMod dataMod;
};

TEST_F(StoreIdentityTest, ReadsTheWholeIdentityOfAStore) {
    StoreDatabase db = createLyonStore("lyon.fdb");
    const TDossierInfos infos = read(db.path());
    EXPECT_TRUE(infos.Isok);
    EXPECT_EQ(infos.Version, "12.3");
    EXPECT_EQ(infos.RegistrationUrl, "http://central.example:31415/sync/central");
    EXPECT_EQ(infos.BAS_IDENT, 1);
    EXPECT_EQ(infos.GENERAL_ID, 150'000'123);
    EXPECT_EQ(infos.BAS_SENDER, "SERVEUR_LYON");
    EXPECT_EQ(infos.BAS_GUID, "{GUID-LYON}");
    EXPECT_EQ(infos.BAS_PLAGE, "150-152");
    EXPECT_EQ(infos.Nom, "demo centrale");

    ASSERT_EQ(infos.ListBases.size(), 3u);  // the central, disabled and ident-less bases are not
    const TBase& lyon = infos.ListBases[0];
    EXPECT_EQ(lyon.BAS_SENDER, "SERVEUR_LYON");
    EXPECT_EQ(lyon.SYM_NODE, "s_lyon");
    EXPECT_EQ(lyon.BAS_IDENT, 1);
    EXPECT_EQ(lyon.BAS_GUID, "{GUID-LYON}");
    EXPECT_EQ(lyon.BAS_CENTRALE, "0");
    EXPECT_EQ(lyon.BAS_PLAGE, "150-152");
    EXPECT_EQ(infos.ListBases[1].SYM_NODE, "p2-s");
    EXPECT_EQ(infos.ListBases[2].BAS_IDENT, -1);  // "X9" is not a whole number
    EXPECT_EQ(infos.ListBases[2].SYM_NODE, "secmag12-sec");

    // The generator is read, not incremented.
    EXPECT_EQ(read(db.path()).GENERAL_ID, 150'000'123);
    // Read directly after two identity reads: GEN_ID with a step of 0 returns the value without
    // moving it.
    EXPECT_EQ(db.scalar("SELECT GEN_ID(GENERAL_ID, 0) FROM RDB$DATABASE"), 150'000'123);
}

TEST_F(StoreIdentityTest, MissingPiecesLeaveTheirDefaults) {
    StoreDatabase db = createStore("partial.fdb");
    db.addBase({"2", "PORTABLE2-SYNC", "152-154", "", "", 0, true});
    const TDossierInfos infos = read(db.path());
    EXPECT_FALSE(infos.Isok);  // no central base
    EXPECT_EQ(infos.Nom, "");
    EXPECT_EQ(infos.BAS_IDENT, -1);  // no IDGENERATEUR: step 5 looks for "-1" and finds nothing
    EXPECT_EQ(infos.BAS_SENDER, "");
    EXPECT_EQ(infos.BAS_PLAGE, "");
    EXPECT_EQ(infos.Version, "");
    EXPECT_EQ(infos.RegistrationUrl, "");
    ASSERT_EQ(infos.ListBases.size(), 1u);
    EXPECT_EQ(infos.ListBases[0].BAS_IDENT, 2);
}

TEST_F(StoreIdentityTest, AFailureKeepsWhatWasReadBeforeIt) {
    StoreDatabase db = createLyonStore("broken.fdb");
    // A non-numeric ident makes a later step fail. Fields read before that step (version, URL)
    // stay, while those from it on keep Init's values.
    db.setBaseIdent("un");
    const TDossierInfos infos = read(db.path());
    EXPECT_FALSE(infos.Isok);
    EXPECT_EQ(infos.Version, "12.3");
    EXPECT_EQ(infos.RegistrationUrl, "http://central.example:31415/sync/central");
    EXPECT_EQ(infos.BAS_IDENT, -1);
    EXPECT_EQ(infos.GENERAL_ID, 0);
    EXPECT_TRUE(infos.ListBases.empty());
}

TEST_F(StoreIdentityTest, UnreadableDatabasesGiveTheInitialRecord) {
    testsupport::TempDir other;
    // A file holding text, to check a path that exists but is not a Firebird database.
    std::ofstream(other.file("not-a-database.fdb")) << "plain text, not a database\n";
    for (const std::string& path : {dir.file("missing.fdb"), other.file("not-a-database.fdb"),
                                    std::string(), dir.file("with@sign.fdb")}) {
        const TDossierInfos infos = read(path);
        EXPECT_FALSE(infos.Isok) << path;
        EXPECT_EQ(infos.BAS_IDENT, -1) << path;
        EXPECT_EQ(infos.Version, "") << path;
        EXPECT_TRUE(infos.ListBases.empty()) << path;
        EXPECT_EQ(dataMod.KivoGetNodeIdentity(path), "") << path;
    }
}

TEST_F(StoreIdentityTest, NodeIdentityOfTheReplicationEngine) {
    StoreDatabase db = createStore("node.fdb");
    // Without the replication tables the call throws DataModError rather than returning empty.
    EXPECT_THAT([&] { dataMod.KivoGetNodeIdentity(db.path()); },
                testing::ThrowsMessage<DataModError>(
                    testing::StrEq("KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue")));

    // Once the replication objects exist with an empty node name, the call gives an empty identity
    // instead of throwing.
    db.addReplicationObjects("");
    EXPECT_EQ(dataMod.KivoGetNodeIdentity(db.path()), "");

    db.addNodeIdentity("s_lyon");
    EXPECT_EQ(dataMod.KivoGetNodeIdentity(db.path()), "s_lyon");

    // A second identity row is an error, not a choice between the two.
    db.addNodeIdentity("s_lyon2");
    EXPECT_THAT([&] { dataMod.KivoGetNodeIdentity(db.path()); },
                testing::ThrowsMessage<DataModError>(
                    testing::StrEq("Plusieurs identités Extrêment GRAVE !")));
}

}  // namespace
