// Turns an isc_* status vector into an ib::Error with the engine's complete message.
#pragma once

#include <ibase.h>

namespace ib::firebird {

[[noreturn]] void throwStatus(const ISC_STATUS* status);

inline void checkStatus(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throwStatus(status);
}

}  // namespace ib::firebird
