// Whether a computer name names the machine the program runs on.
#pragma once

#include <string>

namespace platform {

// No name, or ".", the loop-back names and this machine's host name, each with or without the
// leading "\\\\" of a computer name (which alone names nothing), letters A to Z in any case.
bool IsLocalMachine(const std::string& aComputer);

}  // namespace platform
