/*
 * Tests the password layer: the raw digests, the UTF-8 to Windows-1252 conversion that passwords
 * go through, TpasswordManager's file location and defaults, the global PasswordManager, and
 * ComparePassword against store files written for each case. CryptPassword converts the typed
 * password to single bytes, adds a fixed suffix and digests it with the chosen algorithm.
 * ComparePassword reads the file on each call and finds the entry named by the password name in a
 * section named after the application. It then compares that stored hexadecimal digest with the
 * computed one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "passwords/PasswordDigest.h"
#include "passwords/uPasswordManager.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/Windows1252.h"

namespace {

// Published test vectors for the message "abc" (FIPS 180-4 examples, RFC 1321 test suite).
constexpr const char* AbcSha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* AbcSha512 =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
constexpr const char* AbcMd5 = "900150983cd24fb0d6963f7d28e17f72";

// Digests taken with `openssl dgst` of the typed password followed by "_tw3nty!k", the
// accented ones over their Windows-1252 bytes.
constexpr const char* S3cretSha256 =
    "bb915219ee938bf2c9141924093dab10fec5447e6a765918fb5494c84c63dad6";
constexpr const char* S3cretSha512 =
    "dd4a96e490ecb4f59a75254c1d74be6099160abf540b7f19c92418fb27d2ca0f"
    "7fe0ed19cb59e460a1b66bcd3dcef4724006132c282c75bbd2590257c2e485f4";
constexpr const char* S3cretMd5 = "c5d88621d496a5872b9d8e27536bae88";
// The digest of another password, for entries that must be present but not match.
constexpr const char* OtherSha256 =
    "ed4030b46a42fb699d1fbd854c5a11286ed772c6878320e60d9237ccd0d1c22b";
// The digest for an empty typed password, used both by CryptPassword and as a stored entry.
constexpr const char* EmptySha256 =
    "d28fd977d192f30c413844195382db093d079065697fd2c22410c5bf1f31e054";
// "été": bytes E9 74 E9.
constexpr const char* EteSha256 =
    "d728dd69eabf09f2e0a52e1b33424e412b3d3c469c357971bb8c843dce3f6548";
// "€Ā": the euro sign is byte 80, A with macron is outside the code page and becomes "?".
constexpr const char* EuroMacronSha256 =
    "2a9e7ec4609d665974cf472872dc8df043de58de6d5d2d9ae44ff5201c1d3e1b";

// Upper-cases the hexadecimal digits to show that the comparison ignores their case. The cast to
// unsigned char keeps std::toupper defined for bytes above 127.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Truncates, so each write replaces the whole previous store. ASSERT_TRUE in a void helper only
// returns from the helper, and the calling test goes on to its own check.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    ASSERT_TRUE(file.flush()) << path;
}

// DigestHex must return lower-case hexadecimal, because the comparison is exact.
TEST(PasswordDigestTest, MatchesPublishedVectors) {
    EXPECT_EQ(DigestHex(TCryptType::SHA256, "abc"), AbcSha256);
    EXPECT_EQ(DigestHex(TCryptType::SHA512, "abc"), AbcSha512);
    EXPECT_EQ(DigestHex(TCryptType::MD5, "abc"), AbcMd5);
}

// Every code point outside the code page becomes one "?", whatever its UTF-8 length, and so does a
// byte that cannot start a sequence. U+0081 keeps byte 81 while U+0080 does not, because byte 80
// decodes to the euro sign. The NUL case is built with an explicit length so that the string holds
// all three bytes.
TEST(Windows1252Test, EncodesEachCharacterAsOneByte) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"\xC3\xA9", "\xE9"},       // é
        {"\xC3\xBF", "\xFF"},       // ÿ
        {"\xC2\xA0", "\xA0"},       // no-break space
        {"\xE2\x82\xAC", "\x80"},   // €
        {"\xC5\xB8", "\x9F"},       // Ÿ
        {"\xC2\x81", "\x81"},       // a byte the code page leaves unassigned
        {"\xC2\x80", "?"},          // U+0080 has no byte: 80 is the euro sign
        {"\xC4\x80", "?"},          // Ā
        {"\xE6\x97\xA5", "?"},      // a CJK character
        {"\xF0\x9F\x98\x80", "?"},  // outside the basic plane: one character
        {"a\xFF!", "a?!"},          // a byte that starts no UTF-8 sequence
        {std::string("x\0y", 3), std::string("x\0y", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::Utf8ToWindows1252(c.text), c.bytes);
    }
}

// Every byte from 0 to 255, unassigned ones included, survives decoding to UTF-8 and encoding
// back, so no single byte is lost through the conversion.
TEST(Windows1252Test, ReversesTheDecodingOfEveryByte) {
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, char(value));
        EXPECT_EQ(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(byte)), byte)
            << "byte " << value;
    }
}

// The empty case shows that the suffix alone is digested. The last case digests the bytes 80 and
// 3F, where "?" replaces the character outside the code page.
TEST(CryptPasswordTest, DigestsThePasswordWithItsSuffixInTheSingleByteCodePage) {
    const struct {
        TCryptType type;
        std::string password;
        std::string digest;
    } cases[] = {
        {TCryptType::SHA256, "s3cret", S3cretSha256},
        {TCryptType::SHA512, "s3cret", S3cretSha512},
        {TCryptType::MD5, "s3cret", S3cretMd5},
        {TCryptType::SHA256, "", EmptySha256},
        {TCryptType::SHA256, "\xC3\xA9t\xC3\xA9", EteSha256},
        {TCryptType::SHA256, "\xE2\x82\xAC\xC4\x80", EuroMacronSha256},
    };
    testsupport::TempDir dir;
    // One store in a temporary folder serves every case, and SetCryptType switches the algorithm
    // before each one.
    TpasswordManager store(dir.path(), "orvanta");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        store.SetCryptType(c.type);
        EXPECT_EQ(store.CryptPassword(c.password), c.digest);
    }
}

TEST(PasswordManagerConstructionTest, DefaultsToTheFileBesideTheRunningExecutable) {
    // canonical resolves links and relative parts, so the folder can be compared with the one the
    // default constructor finds.
    const std::filesystem::path executable = std::filesystem::canonical(PASSWORD_TESTS_EXECUTABLE);
    const TpasswordManager store;
    // With no arguments the store file is Tespwd.ini beside the executable, the application name
    // is the executable's file name, the password name is empty and SHA-256 is chosen.
    EXPECT_EQ(store.PwdFile(), executable.parent_path().string() + "/Tespwd.ini");
    EXPECT_EQ(store.ApplicationName(), "password_tests");
    EXPECT_EQ(store.PasswordName(), "");
    EXPECT_EQ(store.CryptType(), TCryptType::SHA256);
}

TEST(PasswordManagerConstructionTest, PlacesTheFileInTheGivenFolder) {
    EXPECT_EQ(TpasswordManager("/opt/orvanta", "orvanta").PwdFile(), "/opt/orvanta/Tespwd.ini");
    // A trailing slash on the folder gives the same path, without a doubled separator.
    EXPECT_EQ(TpasswordManager("/opt/orvanta/", "orvanta").PwdFile(), "/opt/orvanta/Tespwd.ini");
    EXPECT_EQ(TpasswordManager("/opt/orvanta", "orvanta").ApplicationName(), "orvanta");
}

TEST(PasswordManagerConstructionTest, GlobalStoreLivesBetweenCreateAndFree) {
    // The global must start null, so this test depends on no earlier test having created it
    // without freeing it.
    ASSERT_EQ(PasswordManager, nullptr);
    CreatePasswordManager();
    // The application name shows the global is built with the default constructor's settings.
    ASSERT_NE(PasswordManager, nullptr);
    EXPECT_EQ(PasswordManager->ApplicationName(), "password_tests");
    FreePasswordManager();
    EXPECT_EQ(PasswordManager, nullptr);
}

class PasswordStoreTest : public ::testing::Test {
protected:
    // SYM_DS is the entry name every case looks up.
    PasswordStoreTest() { store.SetPasswordName("SYM_DS"); }

    void WriteStore(const std::string& text) { WriteFile(store.PwdFile(), text); }

    // dir must be declared before store: members are built in declaration order, and store takes
    // dir.path().
    testsupport::TempDir dir;
    TpasswordManager store{dir.path(), "orvanta"};
};

// Section and entry names must match in case, but the stored hexadecimal need not. Blanks, one
// pair of quotes, a byte-order mark and comment lines are dropped, and both CR LF and a lone CR
// end a line. In sections named after the application, the first SYM_DS line decides, even one
// with no value, and a later section with the same name still counts. An empty value or an entry
// outside such a section means no password.
TEST_F(PasswordStoreTest, AnswersEachOutcomeFromTheFileContent) {
    const std::string s3cret = S3cretSha256;
    const std::string other = OtherSha256;
    const struct {
        const char* what;
        std::string file;
        std::string typed;
        TPasswordValidation expected;
    } cases[] = {
        {"matching entry", "[orvanta]\nSYM_DS=" + s3cret + "\n", "s3cret",
         TPasswordValidation::PassOk},
        {"typed password differs in case", "[orvanta]\nSYM_DS=" + s3cret + "\n", "S3cret",
         TPasswordValidation::PassWrong},
        {"upper-case hexadecimal", "[orvanta]\nSYM_DS=" + UpperCase(s3cret) + "\n", "s3cret",
         TPasswordValidation::PassOk},
        {"blanks and double quotes", "  [ orvanta ]  \n  SYM_DS  =  \"" + s3cret + "\"  \n",
         "s3cret", TPasswordValidation::PassOk},
        {"single quotes", "[orvanta]\nSYM_DS='" + s3cret + "'\n", "s3cret",
         TPasswordValidation::PassOk},
        {"byte-order mark, CR LF, comments",
         "\xEF\xBB\xBF; prepared by hand\r\n[orvanta] ; this tool\r\n;SYM_DS=" + other +
             "\r\nSYM_DS=" + s3cret + "\r\n",
         "s3cret", TPasswordValidation::PassOk},
        {"lines ended by CR alone", "[orvanta]\rSYM_DS=" + s3cret + "\r", "s3cret",
         TPasswordValidation::PassOk},
        {"MD5 digest stored", "[orvanta]\nSYM_DS=" + std::string(S3cretMd5) + "\n", "s3cret",
         TPasswordValidation::PassWrong},
        {"first of two entries counts", "[orvanta]\nSYM_DS=" + other + "\nSYM_DS=" + s3cret,
         "s3cret", TPasswordValidation::PassWrong},
        {"entry in a later section of the same name",
         "[orvanta]\nLevel=3\n[other]\nSYM_DS=" + other + "\n[orvanta]\nSYM_DS=" + s3cret, "s3cret",
         TPasswordValidation::PassOk},
        {"empty typed password", "[orvanta]\nSYM_DS=" + std::string(EmptySha256), "",
         TPasswordValidation::PassOk},
        {"accented password", "[orvanta]\nSYM_DS=" + std::string(EteSha256), "\xC3\xA9t\xC3\xA9",
         TPasswordValidation::PassOk},
        {"only other sections", "[other]\nSYM_DS=" + s3cret + "\n[Log]\nLevel=3\n", "s3cret",
         TPasswordValidation::PasswordNotExist},
        {"section differs in case", "[Orvanta]\nSYM_DS=" + s3cret + "\n", "s3cret",
         TPasswordValidation::PasswordNotExist},
        {"entry differs in case", "[orvanta]\nsym_ds=" + s3cret + "\n", "s3cret",
         TPasswordValidation::PasswordNotExist},
        {"empty value", "[orvanta]\nSYM_DS=\n", "s3cret", TPasswordValidation::PasswordNotExist},
        {"first entry has no value", "[orvanta]\nSYM_DS\nSYM_DS=" + s3cret + "\n", "s3cret",
         TPasswordValidation::PasswordNotExist},
        {"entry before any section", "SYM_DS=" + s3cret + "\n[orvanta]\nLevel=3\n", "s3cret",
         TPasswordValidation::PasswordNotExist},
        {"empty file", "", "s3cret", TPasswordValidation::PasswordNotExist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.file);
        // Each case rewrites the file, which only works because ComparePassword reads it anew.
        EXPECT_EQ(store.ComparePassword(c.typed), c.expected);
    }
}

TEST_F(PasswordStoreTest, ComparesWithTheChosenAlgorithm) {
    store.SetCryptType(TCryptType::MD5);
    WriteStore("[orvanta]\nSYM_DS=" + std::string(S3cretMd5) + "\n");
    // With MD5 chosen, the MD5 entry matches and a SHA-256 entry for the same password is wrong.
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PassOk);
    WriteStore("[orvanta]\nSYM_DS=" + std::string(S3cretSha256) + "\n");
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PassWrong);
}

TEST_F(PasswordStoreTest, MissingFileOrAFolderInItsPlaceIsNoFile) {
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::fileNotExist);
    // A folder at the file's path is answered like a missing file.
    std::filesystem::create_directory(store.PwdFile());
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::fileNotExist);
}

TEST_F(PasswordStoreTest, ReadsTheFileAnewOnEveryCall) {
    WriteStore("[orvanta]\nSYM_DS=" + std::string(OtherSha256) + "\n");
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PassWrong);
    WriteStore("[orvanta]\nSYM_DS=" + std::string(S3cretSha256) + "\n");
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PassOk);
    // A new password name takes effect at the next call. The file still exists, so the answer is
    // PasswordNotExist.
    store.SetPasswordName("OTHER");
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PasswordNotExist);
    std::filesystem::remove(store.PwdFile());
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::fileNotExist);
}

TEST_F(PasswordStoreTest, UnreadableFileRefusesEveryPassword) {
    // A regular file whose reading fails even for the administrator: offset 0 of the process's
    // own memory is never mapped.
    store.SetPwdFile("/proc/self/mem");
    // A file that exists but cannot be read gives PassWrong, not fileNotExist, whatever is typed,
    // even an empty password.
    EXPECT_EQ(store.ComparePassword("s3cret"), TPasswordValidation::PassWrong);
    EXPECT_EQ(store.ComparePassword(""), TPasswordValidation::PassWrong);
}

}  // namespace
