// The vocabulary of the logging facility: levels, destinations, send states, the columns of a
// log file line, and the log item. In memory an item holds its texts as the single-byte
// (Windows-1252) bytes that the storage file and the log files carry; the storage file's
// record layout is written and read field by field (LogRecord.h), never as a memory image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace logging {

enum TLogLevel : std::uint8_t {
    logNone = 0,
    logDebug = 1,
    logTrace = 2,
    logInfo = 3,
    logNotice = 4,
    logWarning = 5,
    logError = 6,
    logCritical = 7,
    logEmergency = 8,
};

enum TLogType : std::uint8_t { ltNone = 0, ltLocal = 1, ltServer = 2, ltBoth = 3 };

enum TLogSendState : std::uint8_t { sendNone = 0, sendWait = 1, sendDo = 2, sendDone = 3 };

enum TLogElement : std::uint8_t {
    elDate,
    elHost,
    elApp,
    elInst,
    elSrv,
    elMdl,
    elDos,
    elRef,
    elMag,
    elKey,
    elValue,
    elLevel,
    elNb,
    elData,
};

// A set of elements in 16 bits, bit n standing for the element numbered n.
using TLogElements = std::uint16_t;
constexpr TLogElements ElementBit(TLogElement aElement) {
    return static_cast<TLogElements>(1u << aElement);
}

// Widths of the short texts, in single-byte characters.
inline constexpr std::size_t HostWidth = 15;
inline constexpr std::size_t AppWidth = 20;
inline constexpr std::size_t InstWidth = 4;
inline constexpr std::size_t SrvWidth = 31;
inline constexpr std::size_t MdlWidth = 20;
inline constexpr std::size_t DosWidth = 63;
inline constexpr std::size_t RefWidth = 63;
inline constexpr std::size_t MagWidth = 31;
inline constexpr std::size_t KeyWidth = 90;
inline constexpr std::size_t ValWidth = 255;

struct TLogItem {
    double date = 0;  // days since 1899-12-30 00:00, fraction = time of day, local time
    std::string host;  // every text: single-byte bytes, at most its width
    std::string app;
    std::string inst;
    std::string srv;
    std::string mdl;
    std::string dos;
    std::string ref;
    std::string mag;
    std::string key;
    std::string val;
    // The complete value in single-byte bytes, without its terminating zero; none when the
    // item has no data. `size` of the record is its length + 1, or 0 for none.
    std::optional<std::string> data;
    TLogLevel lvl = logNone;
    bool ovl = false;
    std::int32_t freq = 0;
    std::uint16_t nb = 1;
    bool store = false;
    TLogSendState send = sendNone;

    // The record's `size`: the byte length of `data` with its terminating zero, 0 for none.
    std::int64_t Size() const { return data ? std::int64_t(data->size()) + 1 : 0; }
};

}  // namespace logging
