/*
 * Stops the database server and checks that every data-module call fails as it does for an
 * unreachable database. It then checks that the same data module reads the database again once the
 * server is back. The ServerStopped guard keeps the server down only inside its block, so the
 * final identity read runs against a live server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "FirebirdServer.h"
#include "IdentityRead.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

// Runs alone (RUN_SERIAL): it stops the server every other database test needs.
TEST(ServerDownTest, EveryOperationBehavesAsForAnUnreachableDatabase) {
    testsupport::TempDir dir;
    testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file("down.fdb"));
    db.addBase({"0", "SERVEUR_CENTRAL", "0-150", "DEMO", "", 1, true});
    TDataMod dataMod;
    const std::string path = db.path();

    const auto started = std::chrono::steady_clock::now();
    {
        testsupport::ServerStopped stopped;
        const TDossierInfos infos = testsupport::readIdentity(dataMod, path);
        EXPECT_FALSE(infos.Isok);
        EXPECT_EQ(infos.Nom, "");
        EXPECT_EQ(dataMod.KivoGetNodeIdentity(path), "");
        EXPECT_EQ(dataMod.KivoCheck_LAST_MVT(path, "0"), TMvtRozi{});
        EXPECT_FALSE(dataMod.Grant_SYMTABLE_TO_TESSARO(path));
        EXPECT_THAT([&] { dataMod.KivoCheck_K_FREE(path, 0, 10); },
                    testing::ThrowsMessage<ib::Error>(
                        testing::HasSubstr("Unable to complete network request")));
    }
    // Bounds to 30 seconds the time taken by all six calls made while the server was down.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    // Back up: the same data module reads the database again.
    const TDossierInfos infos = testsupport::readIdentity(dataMod, path);
    EXPECT_TRUE(infos.Isok);
    EXPECT_EQ(infos.Nom, "demo");
}

}  // namespace
