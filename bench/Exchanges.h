// What each kind of exchange with the server costs, through the client the program uses.
#pragma once

#include <ostream>
#include <string>

namespace bench {

// Medians, in milliseconds, of attachments, transactions and a probe of the refresh.
void printExchangeTimes(const std::string& database, std::ostream& out);

}  // namespace bench
