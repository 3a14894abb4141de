/*
 * Checks how the window's service panel reads a replication installation. ShowServiceInfos finds
 * the service by name under the test's system directory, then fills and colours the state, folder,
 * engine file, node and group fields. ApplyActionRules then enables or refuses the two cleanup
 * buttons from the state shown. Each test lays out an installation and its engine files with
 * KivoInstallation, sets the node a store would give, and reads back field texts, colours and
 * journal messages through the fixture's helpers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "KivoInstallation.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowProbes.h"
#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

using testing::ElementsAre;

class ServicePanelTest : public testing::Test {
protected:
    ServicePanelTest()
        : system(dir.file("system")),
          machine(system),
          window(dataMod, machine.Services(dialogs, platform::SystemClock())) {}

    std::string text(const char* field) {
        return window.findChild<QLineEdit*>(field)->text().toStdString();
    }
    FieldColour colour(const char* field) {
        return FieldColourOf(window.findChild<QLineEdit*>(field));
    }
    bool enabled(const char* button) { return window.findChild<QPushButton*>(button)->isEnabled(); }
    // Sets the node field that a chosen store would fill, which the panel compares with the engine
    // file's node.
    void setComputedNode(const char* node) {
        window.findChild<QLineEdit*>("edtNodeCalcSender")->setText(node);
    }
    std::vector<std::string> journal() { return windowtest::JournalMessages(window); }

    // Members are built in this order, so dir exists before system takes a path from it, and
    // window comes last, after the machine, data module and dialogs it is given.
    testsupport::TempDir dir;
    std::string system;
    platform::LinuxPlatform machine;
    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    TForm22 window;
};

TEST_F(ServicePanelTest, ShowsAStoppedServiceWhoseEngineAgrees) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "kivo", "Stopped");
    kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
    setComputedNode("s_lyon");
    window.ShowServiceInfos("KIVO");  // the name is matched without regard to letter case
    EXPECT_EQ(text("edtKIVOEtat"), "Stopped");
    EXPECT_EQ(colour("edtKIVOEtat"), FieldColour::Normal);
    EXPECT_EQ(text("edtKIVODIR"), kivo.directory());
    EXPECT_EQ(text("edtKIVOPropFile"), "magasin-s_lyon.properties");
    EXPECT_EQ(text("edtKIVONode"), "s_lyon");
    EXPECT_EQ(text("edtKIVOGroup"), "magasin");
    EXPECT_EQ(colour("edtKIVONode"), FieldColour::Normal);
    EXPECT_THAT(journal(), testing::IsEmpty());
    // Button states are recomputed only here, from the state the panel shows.
    window.ApplyActionRules();
    EXPECT_TRUE(enabled("BClean"));
    EXPECT_TRUE(enabled("BCleanDirs"));
}

TEST_F(ServicePanelTest, AnyStateButStoppedIsRedAndRefusesBothCleanups) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Running");
    kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
    // Only the exact text Stopped counts: a lower-case stopped is refused like a running service,
    // though the service name itself ignores case.
    for (const char* state : {"Running", "Stop Pending", "stopped"}) {
        kivo.setState(state);
        window.ShowServiceInfos("KIVO");
        EXPECT_EQ(colour("edtKIVOEtat"), FieldColour::Red) << state;
        window.ApplyActionRules();
        EXPECT_FALSE(enabled("BClean")) << state;
        EXPECT_FALSE(enabled("BCleanDirs")) << state;
    }
    EXPECT_EQ(journal().back(),
              "Interdiction de nettoyer les TABLES SYMDS si le service KIVO tourne");
}

// Colours are recomputed on each call: node 0042 against the engine's 0043 reddens both node
// fields, and the next call with equal nodes returns both to normal.
TEST_F(ServicePanelTest, NodeMismatchTurnsBothNodesRedUntilTheyAgree) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Stopped");
    kivo.writeEngine("central-0043.properties", "central-0043", "central", "0043");
    setComputedNode("0042");
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(colour("edtKIVONode"), FieldColour::Red);
    EXPECT_EQ(colour("edtNodeCalcSender"), FieldColour::Red);
    setComputedNode("0043");
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(colour("edtKIVONode"), FieldColour::Normal);
    EXPECT_EQ(colour("edtNodeCalcSender"), FieldColour::Normal);
}

TEST_F(ServicePanelTest, EngineFileMustBeNamedAfterItsEngineAndNode) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Stopped");
    // The engine inside is named central-42 while the file is named central-0042, which the check
    // refuses once the fields are filled.
    kivo.writeEngine("central-0042.properties", "central-42", "central", "0042");
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(text("edtKIVONode"), "0042");  // every field shown before the check
    EXPECT_THAT(journal(),
                ElementsAre("ERROR : Erreur dans le fichier 'central-0042.properties/engines'"));
}

TEST_F(ServicePanelTest, TwoEngineFilesAreAnError) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Stopped");
    kivo.writeEngine("a-1.properties", "a-1", "a", "1");
    kivo.writeEngine("b-2.properties", "b-2", "b", "2");
    window.ShowServiceInfos("KIVO");
    // With two engine files the first name is still shown but no node is read.
    EXPECT_EQ(text("edtKIVOPropFile"), "a-1.properties");
    EXPECT_EQ(text("edtKIVONode"), "");
    EXPECT_THAT(journal(),
                ElementsAre("ERROR : Plusieurs fichiers .properties dans le répertoire '" +
                            kivo.directory() + "/engines'"));
}

TEST_F(ServicePanelTest, APreviousEngineFileNameIsReadAgain) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Stopped");
    kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
    window.ShowServiceInfos("KIVO");
    // With the engine file moved away, the second call opens the name kept from the first call,
    // keeps it in the field and logs the failure; the single journal line shows the first call
    // logged nothing.
    const std::string engine = kivo.enginesFolder() + "/magasin-s_lyon.properties";
    std::filesystem::rename(engine, dir.file("kept.properties"));
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(text("edtKIVOPropFile"), "magasin-s_lyon.properties");
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_THAT(journal()[0],
                testing::StartsWith("ERROR : Impossible d'ouvrir le fichier \"" + engine + "\". "));
}

TEST_F(ServicePanelTest, NoMatchingServiceChangesNothing) {
    // A service named KIVO2 does not match KIVO, so no field is filled and nothing is logged.
    testsupport::KivoInstallation other(dir.file("Other"), system, "KIVO2", "Running");
    window.ShowServiceInfos("KIVO");
    for (const char* field : {"edtKIVOEtat", "edtKIVODIR", "edtKIVOPropFile", "edtKIVONode"})
        EXPECT_EQ(text(field), "") << field;
    EXPECT_THAT(journal(), testing::IsEmpty());
}

}  // namespace
