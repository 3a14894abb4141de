#include "platform/VersionInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/Paths.h"

namespace platform {
namespace {

// The block starts with this marker line. The reader holds it reversed and turns it round at
// run time, so that a program reading version blocks does not seem to carry one itself.
std::string blockMarker() {
    std::string marker = "\n1 KCOLB NOISREV ATNAVRO\x7f";
    std::reverse(marker.begin(), marker.end());
    return marker;
}

bool parseFixedVersion(const std::string& text, unsigned (&parts)[4]) {
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && (p == end || *p++ != '.')) return false;
        const auto [next, error] = std::from_chars(p, end, parts[i]);
        if (error != std::errc() || parts[i] > 0xFFFF) return false;
        p = next;
    }
    return p == end;
}

void assignText(TInfoSurExe& texts, const std::string& key, const std::string& value) {
    std::string* const fields[] = {
        &texts.FileDescription, &texts.CompanyName,      &texts.FileVersion, &texts.InternalName,
        &texts.LegalCopyright,  &texts.OriginalFileName, &texts.ProductName, &texts.ProductVersion};
    const char* const names[] = {"FileDescription", "CompanyName",    "FileVersion",
                                 "InternalName",    "LegalCopyright", "OriginalFileName",
                                 "ProductName",     "ProductVersion"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (key == names[i]) *fields[i] = value;
}

// "Key=value" lines after the marker, up to the NUL that ends the block. The fixed version
// line is required; the texts are optional.
std::optional<VersionBlock> parseBlock(const std::string& body) {
    VersionBlock block;
    bool fixedSeen = false;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "FixedFileVersion") {
            if (!parseFixedVersion(value, block.fileVersion)) return std::nullopt;
            fixedSeen = true;
        } else {
            assignText(block.texts, key, value);
        }
    }
    if (!fixedSeen) return std::nullopt;
    return block;
}

// The file read in chunks, as far as needed: a program is many megabytes long and its block
// sits near the start, so reading it whole would make every start of the window slow. A file
// that cannot be opened or read raises std::system_error with the system's code.
class ChunkReader {
public:
    explicit ChunkReader(const std::string& path) : fFile(std::fopen(path.c_str(), "rb")) {
        if (!fFile) throw std::system_error(errno, std::generic_category());
    }
    ~ChunkReader() { std::fclose(fFile); }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // Appends the next chunk to aData; false at the end of the file.
    bool readMore(std::string& aData) {
        char chunk[65536];
        const std::size_t count = std::fread(chunk, 1, sizeof chunk, fFile);
        if (std::ferror(fFile)) throw std::system_error(errno, std::generic_category());
        aData.append(chunk, count);
        return count > 0;
    }

private:
    std::FILE* fFile;
};

// The block of the file, none when it holds no valid one; std::system_error when the file
// cannot be read.
std::optional<VersionBlock> readBlockOrThrow(const std::string& path) {
    ChunkReader file(path);
    const std::string marker = blockMarker();
    std::string data;
    std::size_t searchFrom = 0;
    bool more = file.readMore(data);
    for (;;) {
        const std::size_t at = data.find(marker, searchFrom);
        if (at == std::string::npos) {
            if (!more) return std::nullopt;
            // Only the last bytes could still begin a marker that the next chunk completes.
            data.erase(0, data.size() - std::min(data.size(), marker.size() - 1));
            searchFrom = 0;
            more = file.readMore(data);
            continue;
        }
        const std::size_t start = at + marker.size();
        std::size_t end = data.find('\0', start);
        while (end == std::string::npos && (more = file.readMore(data)))
            end = data.find('\0', start);
        if (end == std::string::npos) return std::nullopt;
        if (auto block = parseBlock(data.substr(start, end - start))) return block;
        searchFrom = at + 1;
    }
}

// The system's failure as the user is shown it: its code, then its text. The text alone says
// enough for a file read, so nothing follows it.
std::string systemFailureMessage(const std::system_error& failure) {
    return fmt::format("Erreur système.  Code : {}.\r\n{}", failure.code().value(),
                       failure.code().message());
}

}  // namespace

std::optional<VersionBlock> ReadVersionBlock(const std::string& path) {
    try {
        return readBlockOrThrow(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::string GetFileVersionText(const std::string& path) {
    const std::optional<VersionBlock> block = ReadVersionBlock(path);
    if (!block) return {};
    const unsigned* v = block->fileVersion;
    return fmt::format("{}.{}.{}.{}", v[0], v[1], v[2], v[3]);
}

TInfoSurExe GetInfoSurExe(const std::string& aPath,
                          const std::function<void(const std::string& aMessage)>& aShowError) {
    const std::string path = aPath.empty() ? RunningExecutablePath() : aPath;
    std::error_code ignored;
    if (path.empty() || !std::filesystem::exists(path, ignored)) return {};
    std::string failure;
    try {
        const std::optional<VersionBlock> block = readBlockOrThrow(path);
        return block ? block->texts : TInfoSurExe{};
    } catch (const std::system_error& e) {
        failure = systemFailureMessage(e);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (aShowError) aShowError("Erreur : " + failure);
    return {};
}

}  // namespace platform
