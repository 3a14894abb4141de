/*
 * Checks GetRegistryBase0 and the Linux registry it reads. The registry is an INI-style
 * registry.ini in a temporary folder, where each section names a root and key path and each value
 * carries a type prefix before its first colon. The cases pin how Base0 is found. Names, key paths
 * and type prefixes match without regard to case, a trailing backslash on the key is allowed, the
 * first Base0 wins, and any other key or root gives an empty result. A Base0 of a non-text type
 * raises RegistryError with a fixed message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/FileBytes.h"
#include "platform/linux/LinuxRegistry.h"
#include "services/StoreRegistry.h"

namespace {

class StoreRegistryTest : public testing::Test {
protected:
    void writeRegistry(const std::string& aContent) const {
        testsupport::WriteFileBytes(dir.file("registry.ini"), aContent);
    }

    testsupport::TempDir dir;
    // Each test writes the file that this registry reads.
    platform::LinuxRegistry registry{dir.file("registry.ini")};
};

TEST_F(StoreRegistryTest, ReadsTheTextOfBase0) {
    struct Case {
        const char* registry;
        const char* base0;
    };
    // Text after the first colon is kept as it stands, further colons included, and expandable
    // text comes back unexpanded.
    const Case cases[] = {
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=REG_SZ:/srv/data/TESSARO.IB\n",
         "/srv/data/TESSARO.IB"},
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\n"
         "Base0=REG_EXPAND_SZ:%ProgramData%\\Tessaro\\Base 1.ib\n",
         "%ProgramData%\\Tessaro\\Base 1.ib"},
        {"[hkey_local_machine\\SOFTWARE\\corvo\\TESSARO]\nbase0=reg_sz:C:\\Data\\a:b.ib\n",
         "C:\\Data\\a:b.ib"},
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro\\]\nBase1=REG_DWORD:3\n"
         "Base0=REG_SZ:/srv/b.fdb\nBase0=REG_SZ:/srv/second.fdb\n",
         "/srv/b.fdb"},
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=REG_SZ:\n", ""},
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase1=REG_SZ:/srv/other.fdb\n", ""},
        {"[HKEY_CURRENT_USER\\Software\\Corvo\\Tessaro]\nBase0=REG_SZ:/srv/user.fdb\n", ""},
        {"[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro2]\nBase0=REG_SZ:/srv/2.fdb\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro\\Sub]\nBase0=REG_SZ:/srv/sub.fdb\n"
         "[HKEY_LOCAL_MACHINE\\Software\\Corvo]\nBase0=REG_SZ:/srv/corvo.fdb\n",
         ""},
        {"; no key at all\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        writeRegistry(c.registry);

        EXPECT_EQ(GetRegistryBase0(registry), c.base0);
    }
}

TEST_F(StoreRegistryTest, NoRegistryFileMeansNoKey) {
    EXPECT_EQ(GetRegistryBase0(registry), "");
    // Neither a missing file nor a folder in its place is an error; both read as no key.
    std::filesystem::create_directory(dir.file("registry.ini"));
    EXPECT_EQ(GetRegistryBase0(registry), "");
}

TEST_F(StoreRegistryTest, ABase0ThatIsNoTextRaisesTheRegistryError) {
    // A value without a type prefix counts as non-text too.
    const char* const values[] = {"REG_DWORD:42", "REG_BINARY:00ff", "/srv/untyped.fdb"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        writeRegistry(std::string("[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=") +
                      value + "\n");
        try {
            GetRegistryBase0(registry);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // The error must be a RegistryError, caught here through its runtime_error base.
            EXPECT_NE(dynamic_cast<const platform::RegistryError*>(&error), nullptr);
            EXPECT_STREQ(error.what(), "Type de données incorrect pour 'Base0'");
        }
    }
}

TEST_F(StoreRegistryTest, KeysHoldTypedValues) {
    writeRegistry(
        "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\n"
        "Count=REG_DWORD:3\n"
        "Path=REG_EXPAND_SZ:%TEMP%\n"
        "Blob=REG_BINARY:0a0b\n");

    const std::optional<platform::RegistryKey> key =
        registry.OpenKeyReadOnly(platform::RegistryRoot::LocalMachine, "software\\corvo\\tessaro");
    ASSERT_TRUE(key.has_value());
    using Type = platform::RegistryValueType;
    EXPECT_EQ(key->Value("count")->type, Type::Number);
    EXPECT_EQ(key->Value("count")->data, "3");
    EXPECT_EQ(key->Value("Path")->type, Type::ExpandableText);
    EXPECT_EQ(key->Value("Blob")->type, Type::Other);
    EXPECT_EQ(key->Value("Missing"), std::nullopt);
    // ReadText accepts only text types, so a number throws.
    EXPECT_THROW(key->ReadText("Count"), platform::RegistryError);
    EXPECT_FALSE(
        registry.OpenKeyReadOnly(platform::RegistryRoot::Users, "Software\\Corvo\\Tessaro"));
}

}  // namespace
