// Version information of an executable: the fixed file version and the eight descriptive
// texts, read from the version block that our build embeds in each program.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct TInfoSurExe {
    std::string FileDescription;
    std::string CompanyName;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string OriginalFileName;
    std::string ProductName;
    std::string ProductVersion;
};

struct VersionBlock {
    unsigned fileVersion[4] = {0, 0, 0, 0};
    TInfoSurExe texts;
};

// The block embedded in the file, none when the file holds no valid one or cannot be read.
std::optional<VersionBlock> ReadVersionBlock(const std::string& path);

// "%d.%d.%d.%d" of the fixed file version; empty for a file without a version block.
std::string GetFileVersionText(const std::string& path);

// The descriptive texts of the executable at aPath, of the running program when aPath is
// empty. A missing file, or one without a block, gives empty texts. A file that exists but
// cannot be read gives empty texts too, and its failure is passed to aShowError, when given,
// as "Erreur : " followed by the system's message; the caller decides how the user sees it.
TInfoSurExe GetInfoSurExe(const std::string& aPath,
                          const std::function<void(const std::string& aMessage)>& aShowError);

}  // namespace platform
