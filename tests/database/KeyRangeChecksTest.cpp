#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

using testsupport::KeyRow;
using testsupport::StoreDatabase;

// 2024-05-01 00:00, 2024-05-02 06:00 and 2024-05-03 12:00 as days since 1899-12-30.
constexpr platform::DateTime May1 = 45413.0;
constexpr platform::DateTime May2 = 45414.25;
constexpr platform::DateTime May3 = 45415.5;

KeyRow key(std::int32_t id, std::int32_t krhId, std::int32_t version) {
    KeyRow row;
    row.id = id;
    row.krhId = krhId;
    row.version = version;
    row.inserted = "2024-05-01 00:00:00";
    row.updated = "2024-05-02 06:00:00";
    row.deleted = "2024-05-03 12:00:00";
    return row;
}

TMvtRozi movement(std::int32_t id, std::int32_t krhId, std::int32_t version) {
    return {id, krhId, version, May1, May2, May3};
}

// One database shared by the suite: each base owns a range that only its cases use.
class KeyRangeChecksTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        db = new StoreDatabase(StoreDatabase::create(dir->file("ranges.fdb")));
        db->addBase({"0", "SERVEUR_CENTRAL", "0-2", "DEMO", "", 1, true});
        // Central: the last slice in use is the second; its highest id bounds the versions.
        db->addKey(key(500, 0, 1'500'000));
        db->addKey(key(1'200'000, 0, 1'300'000));
        db->addKey(key(1'100'000, 0, 2'500'000));  // version beyond the range end

        db->addBase({"1", "SERVEUR_LYON", "150-153", "", "", 0, true});
        // Ids in the first and third slices, the second empty: every slice is probed.
        db->addKey(key(150'000'100, 151'500'000, 11));
        db->addKey(key(152'000'500, 151'000'000, 12));
        db->addKey(key(152'000'400, 152'000'450, 13));  // KRH_ID below the highest id

        db->addBase({"2", "SERVEUR_GRENOBLE", "160-162", "", "", 0, true});
        // Ids in the first slice only.
        db->addKey(key(160'000'010, 160'000'900, 21));
        db->addKey(key(160'000'020, 160'000'600, 22));

        db->addBase({"3", "SERVEUR_ANNECY", "[170 à 172]", "", "", 0, true});
        // No id inside the range, but a KRH_ID inside it on a row elsewhere.
        db->addKey(key(900, 170'500'000, 31));

        db->addBase({"-1", "SERVEUR_MOINS", "180-181", "", "", 0, true});
        db->addKey(key(180'000'001, 180'000'001, 170'000'000));
        db->addKey(key(180'000'002, 180'000'003, 41));

        db->addBase({"8", "SERVEUR_CHAMBERY", "200-203", "", "", 0, true});
        // Ids in the first and last slices, with a KRH_ID above the highest of them.
        db->addKey(key(200'000'100, 201'000'000, 81));
        db->addKey(key(202'000'500, 202'000'900, 82));

        db->addBase({"4", "SANS_PLAGE", "aucune", "", "", 0, true});
        db->addBase({"5", "A_L_ENVERS", "162-160", "", "", 0, true});
        db->addBase({"6", "TROP_GRAND", "2147-2148", "", "", 0, true});
        db->addBase({"7", "DESACTIVEE", "190-191", "", "", 0, false});
        db->addKey(key(190'000'001, 190'000'002, 71));
    }

    static void TearDownTestSuite() {
        delete db;
        delete dir;
    }

    static testsupport::TempDir* dir;
    static StoreDatabase* db;
    TDataMod dataMod;
};

testsupport::TempDir* KeyRangeChecksTest::dir = nullptr;
StoreDatabase* KeyRangeChecksTest::db = nullptr;

TEST_F(KeyRangeChecksTest, CentralBaseFollowsVersionsAboveItsHighestId) {
    EXPECT_EQ(dataMod.KivoCheck_LAST_MVT(db->path(), "0"), movement(500, 0, 1'500'000));
}

TEST_F(KeyRangeChecksTest, StoreBaseFollowsKrhIdAboveItsHighestId) {
    struct Case {
        const char* ident;
        TMvtRozi expected;
    };
    const Case cases[] = {
        // The third slice is the last in use, so its highest id (152,000,500) is above every
        // KRH_ID of the range: no movement, although the first slice alone would give one.
        {"1", TMvtRozi{}},
        {"2", movement(160'000'010, 160'000'900, 21)},
        // Empty range: the highest KRH_ID from the range start.
        {"3", movement(900, 170'500'000, 31)},
        // "-1" is a store base like any other: KRH_ID, not K_VERSION.
        {"-1", movement(180'000'002, 180'000'003, 41)},
        {"8", movement(202'000'500, 202'000'900, 82)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataMod.KivoCheck_LAST_MVT(db->path(), c.ident), c.expected) << c.ident;
}

TEST_F(KeyRangeChecksTest, UnusableRangesGiveNoMovement) {
    for (const char* ident : {"4", "5", "6", "7", "99", ""})
        EXPECT_EQ(dataMod.KivoCheck_LAST_MVT(db->path(), ident), TMvtRozi{}) << ident;
    EXPECT_EQ(dataMod.KivoCheck_LAST_MVT(dir->file("missing.fdb"), "1"), TMvtRozi{});
}

TEST_F(KeyRangeChecksTest, KeySpaceIsFreeStrictlyBetweenTheBounds) {
    StoreDatabase free = StoreDatabase::create(dir->file("free.fdb"));
    free.addKey(key(10, 0, 0));
    free.addKey(key(20, 0, 0));
    EXPECT_TRUE(dataMod.KivoCheck_K_FREE(free.path(), 10, 20));
    free.addKey(key(11, 0, 0));
    EXPECT_FALSE(dataMod.KivoCheck_K_FREE(free.path(), 10, 20));
    EXPECT_TRUE(dataMod.KivoCheck_K_FREE(free.path(), 20, 20));
}

TEST_F(KeyRangeChecksTest, KeySpaceCheckPassesFailuresOn) {
    EXPECT_THAT([&] { dataMod.KivoCheck_K_FREE(dir->file("missing.fdb"), 0, 10); },
                testing::ThrowsMessage<ib::Error>(testing::HasSubstr("missing.fdb")));
    StoreDatabase bare = StoreDatabase::create(dir->file("bare.fdb"));
    bare.exec("DROP TABLE K");
    EXPECT_THAT([&] { dataMod.KivoCheck_K_FREE(bare.path(), 0, 10); },
                testing::ThrowsMessage<ib::Error>(testing::HasSubstr("Table unknown\nK")));
}

}  // namespace
