/*
 * Turns log items into the JSON text and HTTP request the monitor reads, and judges the monitor's
 * reply. Texts go through Escaped, which walks UTF-8 code points, splits those beyond the basic
 * plane into surrogates and hands each UTF-16 unit to AppendEscapedUnit. Item texts are first
 * converted from the single-byte code page. AddToSendBuffer builds a batch item by item and marks
 * each item as being sent, and CloseSendBuffer ends the array before MonitorRequest wraps it.
 */
#include "logging/MonitorJson.h"

#include <fmt/format.h>

#include "platform/DateTimeCodec.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/Trimming.h"

namespace logging {
namespace {

constexpr std::string_view AcceptedStatus = "HTTP/1.1 200 OK";

void AppendEscapedUnit(std::string& aText, char16_t aUnit, bool aApostrophe) {
    switch (aUnit) {
        case u'\b': aText += "\\b"; return;
        case u'\t': aText += "\\t"; return;
        case u'\n': aText += "\\n"; return;
        case u'\f': aText += "\\f"; return;
        case u'\r': aText += "\\r"; return;
        case u'"': aText += "\\\""; return;
        case u'/': aText += "\\/"; return;
        case u'\\': aText += "\\\\"; return;
        default: break;
    }
    if (aUnit == u'\'' && aApostrophe) {
        aText += "\\'";
    } else if (aUnit < 32 || aUnit > 126) {
        aText += fmt::format("\\u{:04X}", unsigned(aUnit));
    } else {
        aText += char(aUnit);
    }
}

std::string Escaped(std::string_view aStr, bool aApostrophe) {
    std::string escaped;
    for (const char32_t codePoint : platform::Utf8CodePoints(aStr)) {
        if (codePoint < 0x10000) {
            AppendEscapedUnit(escaped, char16_t(codePoint), aApostrophe);
            continue;
        }
        const char32_t offset = codePoint - 0x10000;
        AppendEscapedUnit(escaped, char16_t(0xD800 + (offset >> 10)), aApostrophe);
        AppendEscapedUnit(escaped, char16_t(0xDC00 + (offset & 0x3FF)), aApostrophe);
    }
    return escaped;
}

// Seconds, no milliseconds: "yyyy-mm-dd hh:nn:ss".
std::string MonitorDate(double aDate) {
    const platform::CivilDateTime civil = platform::DecodeDateTime(aDate);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", civil.year, civil.month, civil.day,
                       civil.hour, civil.minute, civil.second);
}

// An item's text is in the single-byte code page; the monitor gets its characters.
std::string TextMember(std::string_view aName, std::string_view aSingleByteText) {
    return fmt::format("\"{}\":\"{}\"", aName,
                       JSONEscapeValue(platform::Windows1252ToUtf8(aSingleByteText)));
}

void AppendLabel(std::string& aJson, std::string_view aName, const std::string& aText) {
    if (!aText.empty()) aJson += "," + TextMember(aName, aText);
}

}  // namespace

std::string JSONEscapeValue(std::string_view aStr) {
    return Escaped(aStr, false);
}

std::string JSEscape(std::string_view aStr) {
    return Escaped(aStr, true);
}

std::string ItemToJSON(const TLogItem& aItem) {
    std::string json = "{\"date\":\"" + MonitorDate(aItem.date) + "\"";
    json += "," + TextMember("host", aItem.host);
    json += "," + TextMember("app", aItem.app);
    AppendLabel(json, "inst", aItem.inst);
    AppendLabel(json, "srv", aItem.srv);
    AppendLabel(json, "mdl", aItem.mdl);
    AppendLabel(json, "dos", aItem.dos);
    AppendLabel(json, "ref", aItem.ref);
    AppendLabel(json, "mag", aItem.mag);
    json += "," + TextMember("key", aItem.key);
    // The value copy may be longer than its field; only its first ValWidth bytes are sent.
    json += "," + TextMember("val", std::string_view(aItem.val).substr(0, ValWidth));
    if (aItem.nb > 1) json += fmt::format(",\"nb\":{}", aItem.nb);
    // The doubled brace in the format gives the object's closing "}".
    json += fmt::format(",\"lvl\":{},\"ovl\":{},\"freq\":{}}}", unsigned(aItem.lvl), aItem.ovl,
                        aItem.freq);
    return json;
}

void AddToSendBuffer(std::string& aSendBuffer, TLogItem& aItem) {
    // An empty buffer starts a new array, so the buffer must be empty at the start of each batch.
    aSendBuffer += aSendBuffer.empty() ? "[" : ",";
    aSendBuffer += ItemToJSON(aItem);
    // The mark keeps FillSendBuffer, which takes only waiting items, from adding this item again.
    aItem.send = sendDo;
}

void CloseSendBuffer(std::string& aSendBuffer) {
    aSendBuffer += "]";
}

std::string MonitorRequest(std::string_view aHost, std::string_view aBatch) {
    // For a batch "[]" the body after the blank line is "\r\n[]\r\n", 6 bytes, while the declared
    // length is 5.
    return fmt::format(
        "POST /monitor/monitor.php?act=log HTTP/1.1\r\n"
        "Host: {}\r\n"
        "Content-Type: application/json\r\n"
        "Content-Length: {}\r\n"
        "\r\n\r\n"
        "{}\r\n",
        aHost, aBatch.size() + 3, aBatch);
}

std::string MonitorStatusLine(std::string_view aReply) {
    // A reply without a line feed is taken whole as its status line. An empty reply gives the
    // empty text, which is never accepted.
    return platform::TrimBlanksAndControls(aReply.substr(0, aReply.find('\n')));
}

bool MonitorAccepted(std::string_view aReply) {
    return MonitorStatusLine(aReply) == AcceptedStatus;
}

}  // namespace logging
