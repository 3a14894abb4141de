/*
 * Tests turning a JDBC URL into a database path and loading one entry per engine file into the
 * global ListDossierInfos. LoadDossierInfos walks the services in the global ListSYMDSInfos in
 * order, reads each one's engines folder, and for every file ending in .properties in any letter
 * case appends an entry holding the service name, the file path, the engine name and the database
 * path taken from the URL. Both lists are globals shared by all tests, so the fixture empties them
 * after each one.
 */
#include "services/EngineFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "TempDir.h"
#include "TestFiles.h"
#include "services/NameValueFile.h"
#include "services/SymdsInventory.h"

namespace {

using testsupport::MakeFolder;
using testsupport::WriteFile;

TEST(JdbcUrlToPathTest, TakesThePathAfterHostAndPort) {
    // Backslash escapes from the properties format are dropped, so a\\b becomes ab; the path
    // starts after the slash that follows host and port. A missing host or path, an upper-case or
    // other scheme, or a leading blank gives an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"jdbc\\:interbase\\://localhost\\:3050//srv/data/store.fdb", "/srv/data/store.fdb"},
        {"jdbc:interbase://localhost:3050//srv/data/store.fdb", "/srv/data/store.fdb"},
        {"jdbc\\:interbase\\://localhost\\:3050/C\\:/Data/store.ib", "C:/Data/store.ib"},
        {"jdbc:interbase://srv:3050/D:/Bases/a.ib", "D:/Bases/a.ib"},
        {"jdbc:interbase://srv/store", "store"},
        {"jdbc:interbase://srv:3050//srv/a\\b/c.fdb", "/srv/ab/c.fdb"},  // only "/" separates
        {"jdbc:interbase://srv:3050/", ""},
        {"jdbc:interbase:///srv/a.fdb", ""},  // no host
        {"jdbc:interbase://srv:3050", ""},
        {"JDBC:INTERBASE://srv:3050//srv/a.fdb", ""},
        {"jdbc:firebirdsql://srv:3050//srv/a.fdb", ""},
        {" jdbc:interbase://srv:3050//srv/a.fdb", ""},
        {"", ""},
    };
    for (const auto& [url, path] : cases) EXPECT_EQ(JdbcUrlToPath(url), path) << url;
}

// Builds an inventory entry with only the service name and its folder set.
TSYMDSInfos Service(const std::string& aName, const std::string& aDirectory) {
    TSYMDSInfos service;
    service.ServiceName = aName;
    service.Directory = aDirectory;
    return service;
}

// Writes the colons escaped and the lines ended with CR LF, as a properties file would.
std::string EngineFile(const std::string& aName, const std::string& aDatabase) {
    return "engine.name=" + aName + "\r\ndb.url=jdbc\\:interbase\\://localhost\\:3050/" +
           aDatabase + "\r\n";
}

// Every field other than service, file, name and database must keep its default.
void ExpectOnlyEngineFieldsSet(const TDossierInfos& aEntry) {
    EXPECT_EQ(aEntry.Http, 0);
    EXPECT_EQ(aEntry.Https, 0);
    EXPECT_EQ(aEntry.BAS_IDENT, 0);
    EXPECT_EQ(aEntry.GENERAL_ID, 0);
    EXPECT_FALSE(aEntry.Isok);
    for (const std::string* text :
         {&aEntry.SymDir, &aEntry.BAS_SENDER, &aEntry.BAS_GUID, &aEntry.BAS_PLAGE,
          &aEntry.ExternalID, &aEntry.Version, &aEntry.RegistrationUrl, &aEntry.NODE_GROUP_ID})
        EXPECT_EQ(*text, "");
    EXPECT_TRUE(aEntry.ListBases.empty());
}

class LoadDossierInfosTest : public ::testing::Test {
protected:
    void TearDown() override {
        ListSYMDSInfos.clear();
        ListDossierInfos.clear();
    }

    testsupport::TempDir fDir;
};

TEST_F(LoadDossierInfosTest, AnEmptyInventoryGivesAnEmptyList) {
    // The entries left over are discarded, so a load replaces the list rather than adding to it.
    ListDossierInfos.resize(3);
    LoadDossierInfos();
    EXPECT_TRUE(ListDossierInfos.empty());
}

TEST_F(LoadDossierInfosTest, ListsTheEngineFilesOfEveryServiceInOrder) {
    const std::string first = fDir.file("kivo");
    const std::string third = fDir.file("other");
    WriteFile(first + "/engines/paris.properties", EngineFile("paris", "/srv/paris.fdb"));
    WriteFile(first + "/engines/lyon.properties", EngineFile("lyon", "/srv/lyon.fdb"));
    WriteFile(first + "/engines/notes.txt", EngineFile("notes", "/srv/notes.fdb"));
    WriteFile(third + "/engines/ENGINE.PROPERTIES", "db.url=odbc:other\n");
    MakeFolder(fDir.file("noengines"));
    // A service whose folder has no engines subfolder, one with a trailing slash and one with no
    // folder at all are all part of the inventory; only the trailing-slash service has an engine
    // file.
    ListSYMDSInfos = {Service("KIVO", first), Service("KIVO2", fDir.file("noengines")),
                      Service("KIVO3", third + "/"), Service("KIVO4", "")};

    LoadDossierInfos();

    struct Expected {
        const char* service;
        std::string file;
        const char* nom;
        const char* database;
    };
    // Within a service the files come in name order, lyon before paris though written after it;
    // notes.txt is skipped, the upper-case extension is taken, and the file lacking engine.name
    // and holding another URL scheme gives empty fields.
    const Expected expected[] = {
        {"KIVO", first + "/engines/lyon.properties", "lyon", "/srv/lyon.fdb"},
        {"KIVO", first + "/engines/paris.properties", "paris", "/srv/paris.fdb"},
        {"KIVO3", third + "/engines/ENGINE.PROPERTIES", "", ""},
    };
    ASSERT_EQ(ListDossierInfos.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TDossierInfos& entry = ListDossierInfos[i];
        EXPECT_EQ(entry.ServiceName, expected[i].service);
        EXPECT_EQ(entry.PropertiesFile, expected[i].file);
        EXPECT_EQ(entry.Nom, expected[i].nom);
        EXPECT_EQ(entry.DatabaseFile, expected[i].database);
        ExpectOnlyEngineFieldsSet(entry);
    }
}

TEST_F(LoadDossierInfosTest, AnEngineFileThatCannotBeReadStopsTheLoad) {
    const std::string engines = fDir.file("kivo/engines");
    WriteFile(engines + "/a.properties", EngineFile("a", "/srv/a.fdb"));
    // A folder named like an engine file sits between two real ones in name order, so a is read
    // first, b fails and c is never reached.
    MakeFolder(engines + "/b.properties");
    WriteFile(engines + "/c.properties", EngineFile("c", "/srv/c.fdb"));
    ListSYMDSInfos = {Service("KIVO", fDir.file("kivo"))};

    try {
        LoadDossierInfos();
        ADD_FAILURE() << "the folder was read as an engine file";
    } catch (const FileOpenError& failure) {
        // The message is in French and ends with the system's reason for the directory.
        EXPECT_EQ(std::string(failure.what()), "Impossible d'ouvrir le fichier \"" + engines +
                                                   "/b.properties\". " + std::strerror(EISDIR));
    }

    // The entry for b was already added, with its service and path, before reading it failed, so
    // it stays with empty name and database.
    ASSERT_EQ(ListDossierInfos.size(), 2u);
    EXPECT_EQ(ListDossierInfos[0].Nom, "a");
    EXPECT_EQ(ListDossierInfos[0].DatabaseFile, "/srv/a.fdb");
    EXPECT_EQ(ListDossierInfos[1].ServiceName, "KIVO");
    EXPECT_EQ(ListDossierInfos[1].PropertiesFile, engines + "/b.properties");
    EXPECT_EQ(ListDossierInfos[1].Nom, "");
    EXPECT_EQ(ListDossierInfos[1].DatabaseFile, "");
}

}  // namespace
