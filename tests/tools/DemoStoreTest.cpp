/*
 * Runs the demo store tool as a child process with shell redirection, then reads the database it
 * built through the data module. One test checks identity, key range, free keys, last movements
 * and grants; the other checks the exit codes for an existing file, --force and bad arguments.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "IdentityRead.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

// The tool's output is discarded. Its exit code comes back, or -1 when the status reports no
// normal exit, such as an end by a signal.
int runDemoStore(const std::string& arguments) {
    const std::string command =
        std::string(DEMO_STORE_BINARY) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo store must read as a healthy store of Lyon through every check of the data module.
TEST(DemoStoreTest, BuildsAStoreThatReadsAsHealthy) {
    testsupport::TempDir dir;
    const std::string path = dir.file("demo.fdb");
    ASSERT_EQ(runDemoStore(path + " --keys 40000"), 0);

    TDataMod dataMod;
    const TDossierInfos infos = testsupport::readIdentity(dataMod, path);
    ASSERT_TRUE(infos.Isok);
    EXPECT_EQ(infos.Nom, "demo");
    EXPECT_EQ(infos.BAS_IDENT, 1);
    EXPECT_EQ(infos.BAS_PLAGE, "150-152");
    EXPECT_EQ(infos.ListBases.size(), 3u);
    EXPECT_EQ(dataMod.KivoGetNodeIdentity(path), MakeNodeName(infos.BAS_SENDER));

    // The bounds parsed from the expected range frame the general id, the free-key check up to the
    // maximum and node "1"'s last movement id.
    const std::optional<IdBounds> range = PlageIdBounds(*ParsePlage(infos.BAS_PLAGE));
    ASSERT_TRUE(range);
    EXPECT_GE(infos.GENERAL_ID, range->Min);
    EXPECT_LE(infos.GENERAL_ID, range->Max);
    EXPECT_TRUE(dataMod.KivoCheck_K_FREE(path, std::int32_t(infos.GENERAL_ID), range->Max));

    // Node "0" is only required to show a positive version and insert count.
    const TMvtRozi central = dataMod.KivoCheck_LAST_MVT(path, "0");
    EXPECT_GT(central.K_VERSION, 0);
    EXPECT_GT(central.K_INSERTED, 0);
    const TMvtRozi own = dataMod.KivoCheck_LAST_MVT(path, "1");
    EXPECT_GE(own.KRH_ID, range->Min);
    EXPECT_LT(own.KRH_ID, range->Max);
    EXPECT_TRUE(dataMod.Grant_SYMTABLE_TO_TESSARO(path));
}

TEST(DemoStoreTest, RefusesToOverwriteUnlessForcedAndRejectsBadArguments) {
    testsupport::TempDir dir;
    const std::string path = dir.file("demo.fdb");
    ASSERT_EQ(runDemoStore(path + " --keys 100"), 0);
    // A second run on the same path exits 1, --force lets it overwrite, and a non-numeric key
    // count or no arguments at all exit 2.
    EXPECT_EQ(runDemoStore(path + " --keys 100"), 1);
    EXPECT_EQ(runDemoStore(path + " --keys 100 --force"), 0);
    EXPECT_EQ(runDemoStore(path + " --keys many"), 2);
    EXPECT_EQ(runDemoStore(""), 2);
}

}  // namespace
