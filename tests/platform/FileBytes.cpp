/*
 * Reads and writes whole files in binary mode, so no byte is translated; a file that cannot be
 * opened reads as empty, while a failed write throws.
 */
#include "FileBytes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::string ReadFileBytes(const std::string& aPath) {
    std::ifstream file(aPath, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFileBytes(const std::string& aPath, const std::string& aBytes) {
    std::ofstream file(aPath, std::ios::binary | std::ios::trunc);
    if (!(file << aBytes)) throw std::runtime_error("cannot write " + aPath);
}

}  // namespace testsupport
