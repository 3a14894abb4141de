/*
 * Counts only start bytes and cuts just before the start of character aCount, counting from 0, so
 * "aéb" with aCount 2 keeps "aé".
 */
#include "platform/text/Utf8Text.h"

namespace platform {

std::string FirstUtf8Characters(std::string_view aText, std::size_t aCount) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < aText.size(); ++i)
        if (!IsUtf8ContinuationByte(aText[i]) && characters++ == aCount)
            return std::string(aText.substr(0, i));
    return std::string(aText);
}

}  // namespace platform
