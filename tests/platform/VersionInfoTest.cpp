/*
 * Checks platform::GetInfoSurExe, which reads a program's version texts and reports read failures
 * through a callback instead of throwing. Every case goes through read(), which keeps each message
 * the callback receives, so a case can check the eight text fields and also whether anything was
 * shown. The cases are a stamped program, the running test program given by an empty path, a
 * missing or unstamped file, and files that exist but fail to read.
 */
#include "platform/VersionInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "TempDir.h"

namespace {

struct Reading {
    platform::TInfoSurExe info;
    std::vector<std::string> shown;
};

// The callback captures reading by reference, so each message lands in the same object that is
// returned with the texts.
Reading read(const std::string& path) {
    Reading reading;
    reading.info = platform::GetInfoSurExe(
        path, [&](const std::string& message) { reading.shown.push_back(message); });
    return reading;
}

// Joining the eight fields gives an empty string only when every one of them is empty.
bool allEmpty(const platform::TInfoSurExe& info) {
    return (info.FileDescription + info.CompanyName + info.FileVersion + info.InternalName +
            info.LegalCopyright + info.OriginalFileName + info.ProductName + info.ProductVersion)
        .empty();
}

TEST(InfoSurExeTest, DescribesAStampedProgramAndTheRunningOneForAnEmptyPath) {
    // An empty path selects the running executable, so the second case expects the test binary's
    // own names and description.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {ORVANTA_EXECUTABLE, "orvanta", "Orvanta - outil de support de la replication KIVO"},
        {"", "process_tests", "Orvanta process tests"},
    };
    for (const auto& [path, fileName, description] : cases) {
        const Reading reading = read(path);
        const platform::TInfoSurExe& info = reading.info;
        EXPECT_EQ(info.FileDescription, description) << path;
        EXPECT_EQ(info.CompanyName, "Orvanta") << path;
        EXPECT_EQ(info.FileVersion, ORVANTA_VERSION) << path;
        EXPECT_EQ(info.InternalName, fileName) << path;
        EXPECT_EQ(info.LegalCopyright, "Copyright (C) 2026 Orvanta") << path;
        EXPECT_EQ(info.OriginalFileName, fileName) << path;
        EXPECT_EQ(info.ProductName, "Orvanta") << path;
        EXPECT_EQ(info.ProductVersion, ORVANTA_VERSION) << path;
        EXPECT_TRUE(reading.shown.empty()) << path;
    }
}

TEST(InfoSurExeTest, AMissingFileOrOneWithoutBlockGivesEmptyTextsSilently) {
    testsupport::TempDir dir;
    // The file holds a key that looks like a version entry but no version block, so plain text
    // matching must not fill any field.
    std::ofstream(dir.file("plain")) << "FileVersion=1.2.3.4\n";
    for (const std::string& path : {dir.file("missing"), dir.file("plain")}) {
        const Reading reading = read(path);
        EXPECT_TRUE(allEmpty(reading.info)) << path;
        EXPECT_TRUE(reading.shown.empty()) << path;
    }
}

TEST(InfoSurExeTest, AFileThatFailsToReadIsShownWithTheSystemsReason) {
    testsupport::TempDir dir;
    // Each path exists, yet reading it fails, and the case pairs it with the errno the message
    // must carry.
    const std::pair<std::string, int> cases[] = {{dir.path(), EISDIR}, {"/proc/self/mem", EIO}};
    for (const auto& [path, error] : cases) {
        const Reading reading = read(path);
        EXPECT_TRUE(allEmpty(reading.info)) << path;
        ASSERT_EQ(reading.shown.size(), 1U) << path;
        // The shown text is a fixed prefix with two blanks before the code, the decimal errno,
        // then CRLF and the system's description of that errno.
        EXPECT_EQ(reading.shown[0], "Erreur : Erreur système.  Code : " + std::to_string(error) +
                                        ".\r\n" + std::strerror(error))
            << path;
    }
}

}  // namespace
