// The rules file of the generator analysis, fetched afresh at every run.
#pragma once

#include <optional>
#include <string>

#include "platform/PrivateProfile.h"

namespace generators {

// Downloads aUrl into a file of this run's own in the user's temporary folder, reads the rules
// from it, and then puts it in place of the kept copy "recupbase.ini" there. Runs that overlap
// each read the file they downloaded, whichever copy ends up kept. None when the folder cannot
// be made ready, the download fails or its file cannot be read back (nothing is kept then).
std::optional<platform::PrivateProfile> DownloadRules(const std::string& aUrl);

}  // namespace generators
