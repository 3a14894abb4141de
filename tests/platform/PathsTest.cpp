/*
 * Tests the path helpers on absolute, relative and root paths, the executable's own path, and
 * which machine names IsLocalMachine takes for this machine.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "platform/LocalMachine.h"

namespace {

TEST(PathsTest, TakesPathsApartAndPutsThemTogether) {
    struct Case {
        std::string path;
        std::string fileName;
        std::string filePath;
        std::string parent;
    };
    // ExtractFileName is the text after the last slash and ExtractFilePath the text up to and
    // including it; ParentFolder ignores trailing and doubled slashes, so /srv//KIVO// gives /srv,
    // and never goes above the root.
    const Case cases[] = {
        {"/srv/KIVO/conf/sym.conf", "sym.conf", "/srv/KIVO/conf/", "/srv/KIVO/conf"},
        {"/srv/KIVO/conf/", "", "/srv/KIVO/conf/", "/srv/KIVO"},
        {"/srv//KIVO//", "", "/srv//KIVO//", "/srv"},
        {"/conf", "conf", "/", "/"},
        {"/", "", "/", "/"},
        {"kivo/conf", "conf", "kivo/", "kivo"},
        {"sym.conf", "sym.conf", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ExtractFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(platform::ExtractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(platform::ParentFolder(c.path), c.parent) << c.path;
    }
    // ChildPath adds one slash only where the base lacks it, and an empty base gives the child
    // alone.
    EXPECT_EQ(platform::ChildPath("/srv/KIVO", "tmp"), "/srv/KIVO/tmp");
    EXPECT_EQ(platform::ChildPath("/srv/KIVO/", "tmp"), "/srv/KIVO/tmp");
    EXPECT_EQ(platform::ChildPath("", "Tespwd.ini"), "Tespwd.ini");
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiter("/srv/KIVO///"), "/srv/KIVO");
    EXPECT_EQ(platform::ExcludeTrailingPathDelimiter("///"), "/");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter("/srv"), "/srv/");
    EXPECT_EQ(platform::IncludeTrailingPathDelimiter(""), "");
    // Backslashes and drive colons split names too, so paths from other platforms give their last
    // name.
    EXPECT_EQ(platform::ExtractFileNameOfAnyPlatform("host/C:\\Data\\TESSARO.IB"), "TESSARO.IB");
    EXPECT_EQ(platform::ExtractFileNameOfAnyPlatform("D:base.ib"), "base.ib");
}

TEST(PathsTest, TheExecutableFolderEndsWithItsDelimiter) {
    const std::string folder = platform::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // The folder plus the executable's file name gives back the full path, so nothing lies between
    // them.
    EXPECT_EQ(folder + platform::ExtractFileName(platform::RunningExecutablePath()),
              platform::RunningExecutablePath());
    EXPECT_EQ(folder.back(), '/');
}

TEST(LocalMachineTest, KnowsItsOwnNamesWithOrWithoutTheComputerPrefix) {
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte is kept out of the call, so the zeroed buffer always ends the name.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_TRUE(platform::IsLocalMachine(""));
    EXPECT_FALSE(platform::IsLocalMachine("\\\\"));
    for (const std::string& name : {std::string("."), std::string("LocalHost"),
                                    std::string("127.0.0.1"), std::string(host)}) {
        EXPECT_TRUE(platform::IsLocalMachine(name)) << name;
        EXPECT_TRUE(platform::IsLocalMachine("\\\\" + name)) << name;
    }
    EXPECT_FALSE(platform::IsLocalMachine("dbserver-elsewhere"));
    EXPECT_FALSE(platform::IsLocalMachine("\\\\dbserver-elsewhere"));
}

}  // namespace
