/*
 * Answers the dialogs of the analysis without a user. An OK-only box is accepted, the range choice
 * returns the first entry whose ident equals fIdent or none, and other boxes take their cancelling
 * answer.
 */
#include "app/AnalyseDialogs.h"

#include "generators/RangeChoice.h"

platform::DialogResult AnalyseDialogs::messageBox(const platform::MessageBoxRequest& request) {
    if (request.buttons == platform::DialogButtons::Ok) return platform::DialogResult::Ok;
    return platform::CancellingAnswer(request.buttons);
}

std::optional<std::string> AnalyseDialogs::chooseGeneratorRange(
    const std::vector<std::string>& aEntries) {
    for (const std::string& entry : aEntries)
        if (generators::IdentOfEntry(entry) == fIdent) return entry;
    return std::nullopt;
}
