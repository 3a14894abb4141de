// A file written at positions of the writer's choice, open until the object goes, whichever
// way the writing ends. Programs started meanwhile do not inherit it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Each failure throws std::runtime_error with the path and the system's reason.
class WritableFile {
public:
    // A new, empty file in place of any file at aPath.
    static WritableFile Create(const std::string& aPath);
    // The file at aPath as it is, positioned at its start.
    static WritableFile OpenExisting(const std::string& aPath);

    WritableFile(WritableFile&&) noexcept;
    ~WritableFile();

    std::int64_t Size() const;
    std::int64_t Position() const { return fPosition; }
    void MoveTo(std::int64_t aPosition) { fPosition = aPosition; }
    // Writes at the position and moves it past what was written.
    void Write(std::string_view aBytes);
    // Empties the file and goes back to its start.
    void Restart();

private:
    struct Handle;
    WritableFile(std::string aPath, std::unique_ptr<Handle> aHandle);

    std::string fPath;
    std::unique_ptr<Handle> fHandle;
    std::int64_t fPosition = 0;
};

}  // namespace platform
