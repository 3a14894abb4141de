/*
 * Tests that ReadWholeFile returns every byte, and that both readers fail alike on a missing file
 * and on a folder.
 */
#include "platform/FileReading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "TempDir.h"

namespace {

TEST(FileReadingTest, ReadsEveryByteOrSaysWhyItCannot) {
    testsupport::TempDir dir;
    // A NUL, CR, LF and a high byte catch any text-mode translation or a stop at the NUL.
    const std::string bytes("a\0\r\n\xFF", 5);
    std::ofstream(dir.file("bytes.bin"), std::ios::binary) << bytes;
    EXPECT_EQ(platform::ReadWholeFile(dir.file("bytes.bin")), bytes);
    EXPECT_EQ(platform::ReadWholeFileIfReadable(dir.file("bytes.bin")), bytes);
    EXPECT_FALSE(platform::ReadWholeFile("/proc/self/status").empty());  // sizes nothing ahead

    // The error keeps the path and the system's message for the errno, while
    // ReadWholeFileIfReadable gives no value instead of throwing.
    const std::pair<std::string, int> failures[] = {{dir.file("missing"), ENOENT},
                                                    {dir.path(), EISDIR}};
    for (const auto& [path, error] : failures) {
        try {
            platform::ReadWholeFile(path);
            ADD_FAILURE() << path;
        } catch (const platform::FileReadError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.reason(), std::strerror(error));
        }
        EXPECT_EQ(platform::ReadWholeFileIfReadable(path), std::nullopt);
    }
}

}  // namespace
