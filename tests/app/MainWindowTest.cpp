/*
 * Drives the main window against generated store databases and checks what it shows: button
 * states, captions and layout, panel fields and their colours, the time-stamped journal, and the
 * refusals of the cleanup actions. Each store is built with the test support writer and opened
 * through choose, which runs ChooseDatabase under the window's guard. It is then read back through
 * the fields, FieldColourOf and the journal with its stamps removed. Scripted dialogs answer every
 * message box and file dialog, so answers are queued before an action and requests are inspected
 * after it. One window serves a whole test, so tests that open several stores compare only the
 * journal lines added since.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <regex>

#include <sys/stat.h>

#include "ScriptedDialogs.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "app/ControlLookup.h"
#include "app/DisplayFormats.h"
#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"
#include "app/WindowReport.h"
#include "platform/linux/LinuxPlatform.h"

#include <nlohmann/json.hpp>

namespace {

using testing::ElementsAre;
using testsupport::BaseRow;
using testsupport::KeyRow;
using testsupport::StoreDatabase;

// Key and history ids are equal, so one row serves both the K_ID and KRH_ID checks. Version 7 is
// what the central check then reports.
KeyRow keyAt(std::int32_t id) {
    KeyRow key;
    key.id = id;
    key.krhId = id;
    key.version = 7;
    key.inserted = "2024-05-01 08:30:00";
    return key;
}

class MainWindowTest : public testing::Test {
protected:
    // window is declared last, so dir, machine, dataMod and dialogs already exist when services()
    // is called here.
    MainWindowTest() : window(dataMod, services()) {}

    // A store of Lyon whose own range is 150-152, GENERAL_ID set as asked.
    StoreDatabase createStore(const std::string& name, std::int64_t generalId) {
        StoreDatabase db = StoreDatabase::create(dir.file(name));
        db.setBaseIdent("1");
        // Ident 0 is the head row holding the folder name. The other three rows carry replication
        // node names and each own a range of two million ids.
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        db.addBase({"2", "SERVEUR_GRENOBLE", "152-154", "", "{GRE}", 0, true});
        db.addBase({"3", "PORTABLE2-SYNC", "154-156", "", "{P2}", 0, true});
        db.addReplicationObjects("s_lyon");
        db.setGenerator("GENERAL_ID", generalId);
        return db;
    }

    std::string text(const char* field) {
        return window.findChild<QLineEdit*>(field)->text().toStdString();
    }
    FieldColour colour(const char* field) {
        return FieldColourOf(window.findChild<QLineEdit*>(field));
    }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }

    // The messages of the journal, without their time stamps.
    std::vector<std::string> journal() {
        std::vector<std::string> messages;
        // The stamp fills 19 characters, so searching from there finds the spaced time separator
        // that follows it rather than one inside the message. For example, a stamp followed by " :
        // GRANT : OK" yields "GRANT : OK".
        const std::string prefixEnd = " " + platform::CurrentLocaleSeparators().time + " ";
        for (const std::string& line : window.JournalLines())
            messages.push_back(line.substr(line.find(prefixEnd, 19) + prefixEnd.size()));
        return messages;
    }

    platform::PlatformServices services() {
        return machine.Services(dialogs, platform::SystemClock());
    }

    void choose(const std::string& path) {
        // Runs the choice under the window's guard, which sends a failure to the error box instead
        // of letting it escape the test.
        window.RunGuarded([&] { window.ChooseDatabase(path); });
    }

    testsupport::TempDir dir;
    platform::LinuxPlatform machine{dir.file("system")};
    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    TForm22 window;
};

TEST_F(MainWindowTest, StartsWithOnlyTheChoiceAndTheConsoleEnabled) {
    // Before a store is chosen, only the choice and console buttons work.
    const std::pair<const char*, bool> states[] = {
        {"BChoixBase", true}, {"BOpenIBCONSOLE", true}, {"BShowGENERATORS", false},
        {"BClean", false},    {"BCleanDirs", false},    {"BGrant", false},
        {"Button1", false},   {"BSTOPKIVO", false}};
    for (const auto& [name, enabled] : states)
        EXPECT_EQ(button(name)->isEnabled(), enabled) << name;
    // These two buttons are hidden as well as off.
    EXPECT_TRUE(button("BSTOPKIVO")->isHidden());
    EXPECT_TRUE(button("Button4")->isHidden());
    // The test program carries no version block, so nothing follows the caption's prefix.
    EXPECT_EQ(window.windowTitle().toStdString(), "Orvanta  -  Version ");
}

TEST_F(MainWindowTest, AControlLookupFailsWithTheNameItWasGiven) {
    // A lookup checks the control's type as well as its name: the same name succeeds as a line
    // edit and throws when asked as a button.
    EXPECT_EQ(FindControl<QLineEdit>(window, "edtSENDER"),
              window.findChild<QLineEdit*>("edtSENDER"));
    try {
        FindControl<QPushButton>(window, "edtSENDER");  // a field, not a button
        ADD_FAILURE() << "a field was found as a button";
    } catch (const ControlNotFound& e) {
        EXPECT_STREQ(e.what(), "Contrôle introuvable : edtSENDER");
    }
    EXPECT_THROW(FindControl<QLineEdit>(window, "edtSENDR"), ControlNotFound);
}

TEST_F(MainWindowTest, ShowsTheCaptionsAndLayoutOfTheWindow) {
    EXPECT_EQ(window.size(), QSize(742, 606));
    EXPECT_EQ(window.font().family(), "Tahoma");
    EXPECT_EQ(window.font().pointSize(), 8);
    const std::pair<const char*, const char*> captions[] = {
        {"BChoixBase", "..."},
        {"BClean", " Nettoyage des TABLES  SYMDS"},
        {"BShowGENERATORS", "Show GENERATORS (Alpha)"},
        {"BOpenIBCONSOLE", "Ouvrir IBConsole"},
        {"BGrant", "GRANT "},
        {"Button1", "gtKivoReload"},
        {"BCleanDirs", "Clean /tmp /logs"},
        {"BSTOPKIVO", "Arrêter KIVO"},
        {"Button4", "Kill Java(s)"},
    };
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(button(name)->text().toStdString(), caption) << name;
    // The two cleanups and the stop button carry an icon; GRANT has none.
    for (const char* shielded : {"BClean", "BCleanDirs", "BSTOPKIVO"})
        EXPECT_FALSE(button(shielded)->icon().isNull()) << shielded;
    EXPECT_TRUE(button("BGrant")->icon().isNull());

    auto* pages = window.findChild<QTabWidget*>("pgc1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabText(0).toStdString(), "Dernier K_VERSION \"Rozi\"");
    EXPECT_EQ(pages->tabText(1).toStdString(), "Dernier KRH_ID \"Local\"");

    std::vector<std::string> labels;
    for (const QLabel* label : window.findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
    for (const char* expected :
         {"Base :", "Dossier :", "Sender :", "Noeud calc Sender :", "Node Identity :", "Plage :",
          "Ident :", "GENERAL_ID :", "Etat Service :", "Répertoire :", "Fichier :", "Noeud : ",
          "Groupe : ", "K_ID", "KRH_ID", "K_VERSION", "K_INSERTED", "K_UPDATED", "K_DELETED"})
        EXPECT_THAT(labels, testing::Contains(expected));

    // The same tip sits on seven labels, while the K_DELETED label has none.
    const std::string tip =
        "Date du dernier Mouvement avec K_ID dans la tranche.\n"
        "Pour eviter un calcul long, on regarde les \n"
        "K_ID entre GENERAL_ID-5000 et GENERAL_ID ou \n"
        "KRH_ID entre GENERAL_ID-5000 et GENERAL_ID\n"
        "Puis on donne la date la plus élevée.\n\n";
    for (const char* name : {"lblKID", "lblKRHID", "lblKVERSION", "lblKINSERTED", "lblKUPDATED",
                             "lblLKID", "lblLKDELETED"})
        EXPECT_EQ(window.findChild<QLabel*>(name)->toolTip().toStdString(), tip) << name;
    EXPECT_TRUE(window.findChild<QLabel*>("lblKDELETED")->toolTip().isEmpty());

    // The database field keeps the normal base colour, while the folder field uses the button
    // colour as its background.
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(window.findChild<QLineEdit*>("edtDATABASEFILE")->palette().color(QPalette::Base),
              palette.color(QPalette::Base));
    EXPECT_EQ(window.findChild<QLineEdit*>("edtDOSSIER")->palette().color(QPalette::Base),
              palette.color(QPalette::Button));
    // The journal is read-only and never shows a vertical scroll bar.
    auto* journal = window.findChild<QPlainTextEdit*>("mLOG");
    EXPECT_TRUE(journal->isReadOnly());
    EXPECT_EQ(journal->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(MainWindowTest, HealthyStoreFillsThePanelWithoutWarning) {
    // 150,000,500 lies inside the range 150-152, which covers 150,000,000 to 152,000,000. The only
    // key, 150,000,400, is below it, so neither warning applies.
    StoreDatabase db = createStore("healthy.fdb", 150'000'500);
    db.addKey(keyAt(150'000'400));
    choose(db.path());
    // The folder is the head row's DEMO, lowered.
    EXPECT_EQ(text("edtDOSSIER"), "demo");
    EXPECT_EQ(text("edtSENDER"), "SERVEUR_LYON");
    EXPECT_EQ(text("edtNodeCalcSender"), "s_lyon");
    EXPECT_EQ(text("edtNodeIdentity"), "s_lyon");
    EXPECT_EQ(colour("edtNodeIdentity"), FieldColour::Normal);
    EXPECT_EQ(text("edtPLAGE"), "150-152");
    EXPECT_EQ(text("edtIDENT"), "1");
    EXPECT_EQ(text("edtGENERAL_ID"), NumberDisplay(150'000'500));
    EXPECT_EQ(colour("edtGENERAL_ID"), FieldColour::Normal);
    EXPECT_EQ(text("edtLKID"), NumberDisplay(150'000'400));
    EXPECT_EQ(text("edtLKINSERTED"), DateDisplay(platform::EncodeDateTime({2024, 5, 1, 8, 30, 0})));
    // Nothing lies in the central range, so its check takes the highest version from 0 on.
    EXPECT_EQ(text("edtKID"), NumberDisplay(150'000'400));
    EXPECT_EQ(text("edtKVERSION"), "7");
    EXPECT_EQ(text("edtKDELETED"), DateDisplay(0));
    EXPECT_THAT(journal(), testing::IsEmpty());
    // Bases lists every base except the ident-0 head row, each written as name (ident) range.
    EXPECT_THAT(window.Bases(),
                ElementsAre("SERVEUR_LYON (1) 150-152", "SERVEUR_GRENOBLE (2) 152-154",
                            "PORTABLE2-SYNC (3) 154-156"));
    for (const char* name : {"BChoixBase", "BShowGENERATORS", "BClean", "BGrant"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_FALSE(button("BCleanDirs")->isEnabled());  // no service folder known
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MainWindowTest, GeneralIdWarningsComeInTheirOrder) {
    struct Case {
        std::int64_t generalId;
        std::vector<std::int32_t> keys;
        std::vector<std::string> warnings;
    };
    const std::string outside = "Attention GENERAL_ID pas dans la bonne plage";
    const std::string taken =
        "Attention GENERAL_ID et K sont incompatible : il va y avoir des DUPLICATE K_ID";
    // Both range ends are inclusive, and 152,000,001 is one past the end. A key at 151,000,000,
    // above a GENERAL_ID of 150,000,500, means the generator will hand out ids already used. Below
    // the range with a key inside it gives both lines, range first.
    const Case cases[] = {
        {150'000'000, {}, {}},                           // range start included
        {152'000'000, {}, {}},                           // range end included
        {152'000'001, {}, {outside}},                    // one past the end
        {150'000'500, {151'000'000}, {taken}},           // ids above it already used
        {149'000'000, {150'500'000}, {outside, taken}},  // both, in that order
    };
    int n = 0;
    for (const Case& c : cases) {
        StoreDatabase db = createStore("gen" + std::to_string(n++) + ".fdb", c.generalId);
        for (const std::int32_t id : c.keys) db.addKey(keyAt(id));
        // The same window opens every store, so only lines added by this choice are compared.
        const std::size_t before = window.JournalLines().size();
        choose(db.path());
        const std::vector<std::string> all = journal();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.warnings)
            << c.generalId;
        // Any warning turns the GENERAL_ID field red.
        EXPECT_EQ(colour("edtGENERAL_ID"),
                  c.warnings.empty() ? FieldColour::Normal : FieldColour::Red)
            << c.generalId;
    }
}

TEST_F(MainWindowTest, MissingPiecesShowDefaultsAndAYellowNodeIdentity) {
    // Only the head row exists: no own ident, no generator and no node identity table.
    StoreDatabase db = StoreDatabase::create(dir.file("bare.fdb"));
    db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
    choose(db.path());
    // Missing values show as -1 for the ident, 0 for numbers and the zero date for dates.
    EXPECT_EQ(text("edtIDENT"), "-1");
    EXPECT_EQ(text("edtGENERAL_ID"), "0");
    for (const char* field : {"edtLKID", "edtLKRHID", "edtLKVERSION"}) EXPECT_EQ(text(field), "0");
    for (const char* field : {"edtLKINSERTED", "edtLKUPDATED", "edtLKDELETED"})
        EXPECT_EQ(text(field), DateDisplay(0)) << field;
    // The zero date is built with the current locale's separators, so the check holds on any
    // machine.
    EXPECT_EQ(DateDisplay(0), "30" + platform::CurrentLocaleSeparators().date + "12" +
                                  platform::CurrentLocaleSeparators().date + "1899 00" +
                                  platform::CurrentLocaleSeparators().time + "00" +
                                  platform::CurrentLocaleSeparators().time + "00");
    // The missing node identity table turns the field yellow and is journaled before the range
    // warning. With no own base the range is empty, so GENERAL_ID goes unchecked.
    EXPECT_EQ(colour("edtNodeIdentity"), FieldColour::Yellow);
    EXPECT_THAT(journal(), ElementsAre("KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue",
                                       "Plage \"\" illisible : GENERAL_ID n'est pas contrôlé"));
    EXPECT_TRUE(window.Bases().empty());
    EXPECT_TRUE(button("BGrant")->isEnabled());  // the window stays usable
}

TEST_F(MainWindowTest, PathsWithBlanksAndAccentsWork) {
    const std::string folder = dir.file("Magasin de Lyon é");
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    StoreDatabase db = StoreDatabase::create(folder + "/base ñ.fdb");
    db.addBase({"0", "SERVEUR_SIEGE", "0-150", "Démo", "", 1, true});
    choose(db.path());
    EXPECT_EQ(text("edtDATABASEFILE"), db.path());
    EXPECT_EQ(text("edtDOSSIER"), "démo");  // only A to Z are lowered
}

// Older stores declare fixed-width text columns, some without a character set, holding text
// in the Windows code page.
TEST_F(MainWindowTest, FixedWidthAndLegacyTextColumnsShowTheirPlainText) {
    // The first row stores the sender as a literal in a CHAR column. The other two write raw bytes
    // into columns with no character set. All three must show the same sender.
    const std::pair<const char*, const char*> stores[] = {
        {"CHAR(64)", "'SERVEUR_CRÉTEIL'"},
        {"CHAR(64) CHARACTER SET NONE", "x'534552564555525F4352C95445494C'"},
        {"VARCHAR(64) CHARACTER SET NONE", "x'534552564555525F4352C95445494C'"},
    };
    int n = 0;
    for (const auto& [textType, sender] : stores) {
        StoreDatabase db = StoreDatabase::create(dir.file("legacy" + std::to_string(++n) + ".fdb"));
        // The bases table is rebuilt with this column type before any row is added.
        db.recreateBases(textType);
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        // Lyon's sender starts empty and is set by the raw UPDATE below.
        db.addBase({"1", "", "150-152", "", "{LYON}", 0, true});
        db.exec(std::string("UPDATE GENBASES SET BAS_SENDER = ") + sender +
                " WHERE BAS_IDENT = '1'");
        db.setGenerator("GENERAL_ID", 150'000'500);
        choose(db.path());
        EXPECT_EQ(text("edtDOSSIER"), "demo") << textType;
        EXPECT_EQ(text("edtSENDER"), "SERVEUR_CRÉTEIL") << textType;
        // The node name shown must be computed from the same sender text.
        EXPECT_EQ(text("edtNodeCalcSender"), MakeNodeName("SERVEUR_CRÉTEIL")) << textType;
        EXPECT_EQ(text("edtPLAGE"), "150-152") << textType;
        // CHAR columns are blank-padded, yet the range still reads as 150-152 and GENERAL_ID gets
        // no warning.
        EXPECT_EQ(colour("edtGENERAL_ID"), FieldColour::Normal) << textType;
        EXPECT_THAT(window.Bases(), ElementsAre("SERVEUR_CRÉTEIL (1) 150-152")) << textType;
    }
}

TEST_F(MainWindowTest, TheReportWritesEveryByteOfTheJournal) {
    // 0xE9 on its own is not valid UTF-8. The report replaces it with U+FFFD instead of dropping
    // the line or producing JSON that fails to parse.
    window.AddJournalLine("fichier caf\xE9.ib");
    const nlohmann::json report = nlohmann::json::parse(WindowReportJson(window));
    EXPECT_THAT(report["journal"][0].get<std::string>(), testing::EndsWith("caf\uFFFD.ib"));
}

TEST_F(MainWindowTest, AFileThatIsNoDatabaseLeavesTheWindowUsable) {
    const std::string path = dir.file("notes.fdb");
    // A plain text file with a database extension.
    std::ofstream(path) << "not a database\n";
    choose(path);
    // The folder is empty, the ident is -1 and the node identity stays uncoloured. Only the range
    // warning is journaled, and no error box appears.
    EXPECT_EQ(text("edtDOSSIER"), "");
    EXPECT_EQ(text("edtIDENT"), "-1");
    EXPECT_EQ(text("edtNodeIdentity"), "");
    EXPECT_EQ(colour("edtNodeIdentity"), FieldColour::Normal);
    EXPECT_THAT(journal(), ElementsAre("Plage \"\" illisible : GENERAL_ID n'est pas contrôlé"));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_TRUE(button("BChoixBase")->isEnabled());
}

TEST_F(MainWindowTest, AMissingPathKeepsThePreviousValues) {
    StoreDatabase db = createStore("kept.fdb", 150'000'500);
    choose(db.path());
    // A path that does not exist updates the path field only; every value read from the previous
    // store stays.
    choose(dir.file("nowhere.fdb"));
    EXPECT_EQ(text("edtDATABASEFILE"), dir.file("nowhere.fdb"));
    EXPECT_EQ(text("edtSENDER"), "SERVEUR_LYON");
    EXPECT_EQ(text("edtNodeIdentity"), "s_lyon");
    EXPECT_EQ(window.Bases().size(), 3u);
}

TEST_F(MainWindowTest, AnythingButARegularFileKeepsThePreviousValues) {
    StoreDatabase db = createStore("kept.fdb", 150'000'500);
    choose(db.path());
    const std::string pipe = dir.file("pipe.fdb");
    // A named pipe, a link to a directory, the directory itself and a device all fail the
    // regular-file test. Each one only replaces the path field and journals nothing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = dir.file("link.fdb");
    std::filesystem::create_directory_symlink(dir.path(), link);
    for (const std::string& path : {dir.path(), pipe, link, std::string("/dev/null")}) {
        choose(path);
        EXPECT_EQ(text("edtDATABASEFILE"), path);
        EXPECT_EQ(text("edtSENDER"), "SERVEUR_LYON") << path;
        EXPECT_EQ(text("edtIDENT"), "1") << path;
        EXPECT_EQ(window.Bases().size(), 3u) << path;
    }
    EXPECT_TRUE(journal().empty());
}

TEST_F(MainWindowTest, KeyCheckFailureEndsTheActionInTheErrorBox) {
    StoreDatabase first = createStore("first.fdb", 150'000'500);
    choose(first.path());
    const std::string centralBefore = text("edtKVERSION");

    // Only the key check reads every column of K: a computed column that fails on one row
    // inside the range breaks that check and no other read.
    StoreDatabase db = createStore("failing.fdb", 150'000'500);
    // K_RATIO divides by zero only on the row with K_ID 151,000,000, which lies inside the range
    // the key check reads.
    db.exec("ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
    db.addKey(keyAt(151'000'000));
    db.addKey(keyAt(500));
    // Actions are turned off first, so BClean staying off proves the enabling rules did not run.
    window.DisableActions();
    choose(db.path());
    // The failure reaches the error box exactly once and is kept as the window's first failure.
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_THAT(dialogs.errors[0], testing::HasSubstr("divide by zero"));
    EXPECT_EQ(window.FirstFailure(), dialogs.errors[0]);
    EXPECT_EQ(text("edtGENERAL_ID"), NumberDisplay(150'000'500));  // steps before the check ran
    EXPECT_EQ(text("edtKVERSION"), centralBefore);                 // steps after it did not
    EXPECT_FALSE(button("BClean")->isEnabled());                   // nor did the enabling rules
}

TEST_F(MainWindowTest, TessaroIbRefusesTheCleanupInAnyFolderAndLetterCase) {
    const std::pair<const char*, bool> paths[] = {
        {"/srv/Tessaro/TESSARO.IB", true},
        {"/data/tessaro.ib", true},
        {"TeSsArO.Ib", true},
        {"/data/TESSARO.IB.bak", false},
        {"/data/TESSARO.IB/other.fdb", false},
        {"dbserver/C:\\Tessaro\\Data\\TESSARO.IB", true},
        {"dbserver/C:\\Tessaro\\Data\\tessaro.ib", true},
        {"dbserver:D:TESSARO.IB", true},
        {"dbserver/C:\\Tessaro\\TESSARO.IB.bak", false},
        {"dbserver/C:\\TESSARO.IB\\lyon.ib", false},
    };
    const std::string refusal =
        "Interdiction de nettoyer les TABLES SYMDS si le fichier est TESSARO.IB car trop "
        "dangereux (peut supprimer toute la configuration de la réplication sur tous les noeuds)";
    for (const auto& [path, refused] : paths) {
        // A fresh window per path, so each journal holds only that path's refusal. Called outside
        // the guard, and the files need not exist.
        TForm22 fresh(dataMod, services());
        fresh.ChooseDatabase(path);
        EXPECT_EQ(fresh.findChild<QPushButton*>("BClean")->isEnabled(), !refused) << path;
        EXPECT_EQ(FieldColourOf(fresh.findChild<QLineEdit*>("edtDATABASEFILE")),
                  refused ? FieldColour::Red : FieldColour::Normal)
            << path;
        // A refused path journals exactly one line and an allowed one none.
        EXPECT_EQ(fresh.JournalLines().size(), refused ? 1u : 0u) << path;
        if (refused) {
            EXPECT_THAT(fresh.JournalLines()[0], testing::EndsWith(refusal));
        }
    }
}

TEST_F(MainWindowTest, ALinkToTessaroIbIsRefusedLikeTheFileItself) {
    // The link's own name is allowed and only its target carries the refused name, so the check
    // follows the link.
    const std::string target = dir.file("TESSARO.IB");
    std::ofstream(target) << "head office";
    const std::string link = dir.file("lyon.fdb");
    std::filesystem::create_symlink(target, link);
    window.ChooseDatabase(link);
    EXPECT_FALSE(button("BClean")->isEnabled());
    EXPECT_EQ(colour("edtDATABASEFILE"), FieldColour::Red);
    EXPECT_THAT(journal(), testing::Contains(testing::StartsWith(
                               "Interdiction de nettoyer les TABLES SYMDS si le fichier")));
}

TEST_F(MainWindowTest, ServiceStateRefusesBothCleanupsAfterTheFileRefusal) {
    // A known service folder with a running state adds the service refusal.
    window.findChild<QLineEdit*>("edtKIVODIR")->setText("/opt/kivo");
    window.findChild<QLineEdit*>("edtKIVOEtat")->setText("Running");
    window.ChooseDatabase("/data/TESSARO.IB");
    // The file refusal is journaled first, then the service refusal.
    EXPECT_THAT(
        journal(),
        ElementsAre(testing::StartsWith("Interdiction de nettoyer les TABLES SYMDS si le fichier"),
                    "Interdiction de nettoyer les TABLES SYMDS si le service KIVO tourne"));
    EXPECT_FALSE(button("BClean")->isEnabled());
    EXPECT_FALSE(button("BCleanDirs")->isEnabled());

    // Once the service is stopped, applying the rules again turns the folder cleanup back on.
    window.findChild<QLineEdit*>("edtKIVOEtat")->setText("Stopped");
    window.ApplyActionRules();
    EXPECT_TRUE(button("BCleanDirs")->isEnabled());
}

TEST_F(MainWindowTest, ACancelledDialogChangesNothing) {
    StoreDatabase db = createStore("cancel.fdb", 150'000'500);
    // The first answer picks the store; the second, empty one is a cancelled dialog.
    dialogs.fileAnswers.push_back(db.path());
    window.BChoixBaseClick();
    ASSERT_EQ(text("edtDATABASEFILE"), db.path());
    const std::string before = WindowReportJson(window);
    dialogs.fileAnswers.push_back(std::nullopt);
    window.BChoixBaseClick();
    EXPECT_EQ(dialogs.fileRequests, 2);
    // A cancelled dialog leaves the whole report unchanged.
    EXPECT_EQ(WindowReportJson(window), before);
}

TEST_F(MainWindowTest, JournalLinesCarryTheirTimeStamp) {
    // A message containing a newline stays one journal entry under a single stamp.
    window.AddJournalLine("première ligne\nsur deux lignes");
    const std::string d = platform::CurrentLocaleSeparators().date;
    const std::string t = platform::CurrentLocaleSeparators().time;
    // The stamp is two, two and four digits, then three two-digit time parts, using the current
    // locale's separators.
    const std::regex pattern("^\\d{2}" + d + "\\d{2}" + d + "\\d{4} \\d{2}" + t + "\\d{2}" + t +
                             "\\d{2} " + t + " première ligne\nsur deux lignes$");
    ASSERT_EQ(window.JournalLines().size(), 1u);
    EXPECT_TRUE(std::regex_match(window.JournalLines()[0], pattern)) << window.JournalLines()[0];
    // The journal widget shows exactly the stored lines.
    EXPECT_EQ(window.findChild<QPlainTextEdit*>("mLOG")->toPlainText().toStdString(),
              window.JournalLines()[0]);
}

TEST_F(MainWindowTest, ConfirmationIsTrueOnlyForOk) {
    // Ok confirms and Cancel does not, in the order the answers are queued.
    dialogs.messageAnswers = {platform::DialogResult::Ok, platform::DialogResult::Cancel};
    EXPECT_TRUE(window.AskConfirmation("Supprimer ?"));
    EXPECT_FALSE(window.AskConfirmation("Supprimer ?"));
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    const platform::MessageBoxRequest& request = dialogs.messageRequests[0];
    EXPECT_EQ(request.title, "Confirmation");
    EXPECT_EQ(request.text, "Supprimer ?");
    EXPECT_EQ(request.icon, platform::DialogIcon::Question);
    EXPECT_EQ(request.buttons, platform::DialogButtons::OkCancel);
    EXPECT_EQ(request.defaultButton, 1);
}

}  // namespace
