/*
 * Downloads the rules into a temporary file with a unique name, then decodes it, renames it onto
 * the kept copy, and parses it. Any exception on the way yields no rules. OwnDownload ties the
 * temporary file to the call, so every exit path before KeepAs removes this run's own file.
 */
#include "generators/RulesDownload.h"

#include <cstdio>
#include <filesystem>

#include "platform/FileReading.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/text/TextEncoding.h"
#include "update/uDownloadHTTP.h"

namespace generators {
namespace {

constexpr const char* RulesFileName = "recupbase.ini";

// A failed download reads as no rules, whatever way it failed (the size query raises).
bool Download(const std::string& aUrl, const std::string& aFile) {
    try {
        return HttpGetFile(aUrl, aFile);
    } catch (const std::exception&) {
        return false;
    }
}

// Removes this run's file unless it has been put in place.
class OwnDownload {
public:
    explicit OwnDownload(std::string aPath) : fPath(std::move(aPath)) {}
    // Runs on every exit path, exceptions included. The file is therefore removed unless the
    // rename in KeepAs went through.
    ~OwnDownload() {
        if (!fKept) std::remove(fPath.c_str());
    }
    OwnDownload(const OwnDownload&) = delete;
    OwnDownload& operator=(const OwnDownload&) = delete;

    const std::string& path() const { return fPath; }
    void KeepAs(const std::string& aPath) {
        std::filesystem::rename(fPath, aPath);
        fKept = true;
    }

private:
    std::string fPath;
    bool fKept = false;
};

}  // namespace

std::optional<platform::PrivateProfile> DownloadRules(const std::string& aUrl) {
    try {
        const std::string folder = platform::GetTempDir();
        OwnDownload download(platform::CreateUniqueFile(folder, std::string(RulesFileName) + "."));
        if (!Download(aUrl, download.path())) return std::nullopt;
        const std::string text =
            platform::DecodeTextFileBytes(platform::ReadWholeFileWithoutLinks(download.path()));
        // The rename comes before parsing, so a decoded file is kept even if ParsePrivateProfile
        // then throws.
        download.KeepAs(platform::ChildPath(folder, RulesFileName));
        return platform::PrivateProfile(platform::ParsePrivateProfile(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace generators
