// Deleting the entries of a folder the way the shell's silent delete does: no confirmation,
// no recycle bin, no report. Matching folders go with everything in them; an entry that cannot
// be deleted stays and the others still go.
#pragma once

#include <string>

namespace platform {

// Deletes every entry of aFolder whose name matches the wildcard aPattern (see
// MatchesWildcard); aFolder itself stays. A link is deleted as a link: what it points to is
// never touched. A missing or unreadable folder deletes nothing.
void DeleteMatchingEntries(const std::string& aFolder, const std::string& aPattern);

}  // namespace platform
