#include "app/LogTrace.h"

#include <exception>
#include <filesystem>

#include "logging/uLog.h"

namespace {

constexpr const char* WindowModule = "Form22";

// The log is gone once a command has freed it on its way out.
void Trace(const char* aKey, const std::string& aText, logging::TLogLevel aLevel) {
    if (logging::GlobalLog)
        logging::GlobalLog->Log(WindowModule, aKey, aText, aLevel, false, -1, logging::ltBoth);
}

}  // namespace

bool OpenTraceWhenConfigured() {
    if (!logging::GlobalLog) return false;
    const std::string configuration = logging::GlobalLog->Settings().fDefaultConfigFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(configuration, error)) return false;
    try {
        logging::GlobalLog->Open();
        return true;
    } catch (const std::exception&) {
        // A trace is a convenience: a configuration it cannot use does not stop the tool.
        return false;
    }
}

void RouteWindowTrace(platform::PlatformServices& aServices) {
    aServices.traceJournalLine = [](const std::string& aLine) {
        Trace("Journal", aLine, logging::logInfo);
    };
    aServices.traceFailure = [](const std::string& aMessage) {
        Trace("Erreur", aMessage, logging::logError);
    };
}
