/*
 * Checks that choosing a store while the database server is stopped leaves the window usable: the
 * failure goes to the journal and not to an error box, and the same window reads the store once
 * the server runs again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "FirebirdServer.h"
#include "ScriptedDialogs.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "app/MainFrm_KIVOBascule.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

// Runs alone (RUN_SERIAL): it stops the server every other database test needs.
TEST(ServerDownWindowTest, TheJournalSaysWhatHappenedAndTheWindowStaysUsable) {
    testsupport::TempDir dir;
    testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file("down.fdb"));
    db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    platform::LinuxPlatform machine(dir.file("system"));
    TForm22 window(dataMod, machine.Services(dialogs, platform::SystemClock()));
    {
        // The server stays stopped only while this object lives; leaving the block brings it back
        // before the second choice.
        testsupport::ServerStopped stopped;
        window.RunGuarded([&] { window.ChooseDatabase(db.path()); });
    }
    // The failed read leaves the folder field empty, logs a single line containing "illisible",
    // opens no error dialog and keeps the choose button enabled.
    EXPECT_EQ(window.findChild<QLineEdit*>("edtDOSSIER")->text(), "");
    ASSERT_EQ(window.JournalLines().size(), 1u);
    EXPECT_THAT(window.JournalLines()[0], testing::HasSubstr("illisible"));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(window.findChild<QPushButton*>("BChoixBase")->isEnabled());

    // The same window reads the database once the server is back.
    window.RunGuarded([&] { window.ChooseDatabase(db.path()); });
    EXPECT_EQ(window.findChild<QLineEdit*>("edtDOSSIER")->text(), "demo");
}

}  // namespace
