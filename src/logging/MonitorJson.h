// What the log monitor receives: each item as one JSON object, the items of a batch as one
// array, and the HTTP request that carries the batch; and the one reply line the monitor
// answers with. The text is written by hand, byte for byte, so that every monitor already in
// service keeps reading it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "logging/LogItem.h"

namespace logging {

// A batch takes items until its text is longer than this; the item that crosses it still goes.
inline constexpr std::size_t MonitorBatchBound = 262144;

// aStr (UTF-8) as the content of a JSON string in ASCII alone: its UTF-16 code units outside
// the printable ASCII range as "\u" and four upper-case hexadecimal digits (a character beyond
// the basic plane as its two surrogates), the usual short escapes for quote, backslash, slash,
// backspace, tab, line feed, form feed and carriage return.
std::string JSONEscapeValue(std::string_view aStr);
// The same, with the apostrophe escaped too, for text bound for a script's string.
std::string JSEscape(std::string_view aStr);

// One item as a JSON object without blanks: date, host, app, the labels that are not empty,
// key, value, the count when above 1, level, overflow and frequency.
std::string ItemToJSON(const TLogItem& aItem);

// Appends aItem to the batch text ("[" before the first item, "," before the others) and marks
// it as being sent.
void AddToSendBuffer(std::string& aSendBuffer, TLogItem& aItem);

// Adds the waiting items of aSendItems (references to items, oldest first) until the batch text
// is longer than MonitorBatchBound.
template <typename ItemReferences>
void FillSendBuffer(std::string& aSendBuffer, const ItemReferences& aSendItems) {
    for (const auto& reference : aSendItems) {
        TLogItem& item = *reference;
        if (item.send != sendWait) continue;
        AddToSendBuffer(aSendBuffer, item);
        if (aSendBuffer.size() > MonitorBatchBound) return;
    }
}

// The batch text ready to go: the array closed.
void CloseSendBuffer(std::string& aSendBuffer);

// The bytes of the POST carrying aBatch (the closed array) to the monitor at aHost. The
// declared length stops one byte short of the body: monitors in service read exactly that
// many bytes and find the array between the line breaks around it.
std::string MonitorRequest(std::string_view aHost, std::string_view aBatch);

// The status line of a reply: what came before the first line feed, without the blanks and
// control characters around it.
std::string MonitorStatusLine(std::string_view aReply);
// Whether the monitor took the batch: its status line is exactly "HTTP/1.1 200 OK".
bool MonitorAccepted(std::string_view aReply);

}  // namespace logging
