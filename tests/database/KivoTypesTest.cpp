/*
 * Table-driven checks of the plain helpers from the Kivo types header: turning sender names into
 * node names, reading a range text into two numbers, scaling a range to id bounds, and clearing an
 * identity record. Each case list pairs an input with its expected result. The input is streamed
 * into the failure message, so a failure names its row.
 */
#include "database/uKivo.Types.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeNodeNameTest, TurnsSenderNamesIntoNodeNames) {
    // Each case pairs a sender with its node name. The last rows show that only A to Z are
    // lowered, that accented letters pass through unchanged, and that results are cut to 30
    // characters: the 36-character input keeps its first 30.
    const std::pair<const char*, const char*> cases[] = {
        {"SERVEUR_LYON", "s_lyon"},
        {"PORTABLE2-SYNC", "p2-s"},
        {"MAG12-SEC", "secmag12-sec"},
        {"SERVEUR-SEC", "sec-sec"},
        {"SERVEUR SERVEUR", "s serveur"},
        {"", ""},
        {"Serveur-Portable-SYNC-SYNC", "s-p-s-sync"},  // first occurrences only
        {"ÉCOLE-SERVEUR", "École-s"},                  // only A to Z are lowered
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "abcdefghijklmnopqrstuvwxyz0123"},
        {"ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ", "ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ"},  // 30 characters
    };
    for (const auto& [sender, node] : cases) EXPECT_EQ(MakeNodeName(sender), node) << sender;
}

TEST(ParsePlageTest, ReadsTheFirstTwoRunsOfDigits) {
    struct Case {
        const char* text;
        // Empty when the text has fewer than two runs of digits, or when a run does not fit in 32
        // bits.
        std::optional<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"150-152", std::pair{150, 152}},
        {"  0 / 150 millions", std::pair{0, 150}},
        {"[154;156;999]", std::pair{154, 156}},
        {"007-010", std::pair{7, 10}},
        {"152", std::nullopt},
        {"", std::nullopt},
        {"de - à", std::nullopt},
        {"1-99999999999", std::nullopt},  // too large for 32 bits
    };
    for (const Case& c : cases) {
        const std::optional<Plage> plage = ParsePlage(c.text);
        ASSERT_EQ(plage.has_value(), c.expected.has_value()) << c.text;
        if (!plage) continue;
        EXPECT_EQ(plage->Debut, c.expected->first) << c.text;
        EXPECT_EQ(plage->Fin, c.expected->second) << c.text;
    }
}

TEST(PlageIdBoundsTest, BoundsOutsideThe32BitRangeGiveNoRange) {
    // Each bound is scaled by one million, so 150 gives 150,000,000. For 2147-2148 the end,
    // 2,148,000,000, passes the 32-bit maximum of 2,147,483,647, while 2146-2147 still fits.
    const std::optional<IdBounds> bounds = PlageIdBounds({150, 152});
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->Min, 150'000'000);
    EXPECT_EQ(bounds->Max, 152'000'000);
    EXPECT_TRUE(PlageIdBounds({2146, 2147}));
    EXPECT_FALSE(PlageIdBounds({2147, 2148}));
    EXPECT_FALSE(PlageIdBounds({3000, 3001}));
}

TEST(TDossierInfosTest, InitClearsEveryField) {
    TDossierInfos infos;
    infos.BAS_IDENT = 4;
    infos.GENERAL_ID = 9;
    infos.Isok = true;
    infos.Nom = "x";
    infos.Http = 80;
    infos.ListBases.push_back({});
    // Init must reset to the sentinels asserted below, including -1 (not 0) for BAS_IDENT, and
    // must empty the list.
    infos.Init();
    EXPECT_EQ(infos.BAS_IDENT, -1);
    EXPECT_EQ(infos.GENERAL_ID, 0);
    EXPECT_FALSE(infos.Isok);
    EXPECT_EQ(infos.Nom, "");
    EXPECT_EQ(infos.Http, 0);
    EXPECT_TRUE(infos.ListBases.empty());
}

}  // namespace
