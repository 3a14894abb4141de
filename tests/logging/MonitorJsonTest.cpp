/*
 * Checks the monitor's wire format without any network: escaping of text, one item's JSON, how a
 * batch takes waiting items up to a byte bound, the request bytes with their declared length, and
 * the reading of the reply's status line. ItemToJSON gives the expected text of each batch member.
 * FillSendBuffer marks each item it takes as sendDo, so a second fill takes nothing.
 * CloseSendBuffer ends the batch, and MonitorRequest wraps it for sending.
 */
#include "logging/MonitorJson.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace logging;

// 2024-03-05 14:07:09.600: the monitor gets the second, neither rounded up nor with its
// milliseconds.
constexpr double ItemDate = 45356.0 + (14 * 3600 + 7 * 60 + 9.6) / 86400.0;

TLogItem PlainItem() {
    TLogItem item;
    item.date = ItemDate;
    item.host = "POSTE-01";
    item.app = "orvanta";
    item.key = "GENERAL_ID";
    item.val = "a/b";
    item.lvl = logInfo;
    item.freq = 86400;
    item.send = sendWait;
    return item;
}

TEST(MonitorJsonTest, EscapesEveryCodeUnitOutsidePrintableAscii) {
    struct Case {
        std::string text;
        std::string json;
        std::string script;
    };
    const Case cases[] = {
        {"plain ~ text", "plain ~ text", "plain ~ text"},
        {"a\"b\\c/d", "a\\\"b\\\\c\\/d", "a\\\"b\\\\c\\/d"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r", "\\b\\t\\n\\f\\r"},
        {std::string("\x00\x01\x1F\x7F", 4), "\\u0000\\u0001\\u001F\\u007F",
         "\\u0000\\u0001\\u001F\\u007F"},
        {"l'été", "l'\\u00E9t\\u00E9", "l\\'\\u00E9t\\u00E9"},
        {"€ ￿", "\\u20AC \\uFFFF", "\\u20AC \\uFFFF"},
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00", "\\uD83D\\uDE00"},  // beyond the basic plane
        {"\xFF", "\\uFFFD", "\\uFFFD"},                              // no UTF-8 at all
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JSONEscapeValue(c.text), c.json) << c.text;
        EXPECT_EQ(JSEscape(c.text), c.script) << c.text;
    }
}

TEST(MonitorJsonTest, WritesTheMembersOfAnItemInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void(TLogItem&)> change;
        std::string json;
    };
    const std::string val255(255, 'v');
    // Empty labels are left out, and so is a count of 1. Single-byte texts are read as
    // Windows-1252, so E9 gives U+00E9 and 80 gives the euro sign U+20AC. The emergency level is
    // written as 8, and a negative freq is kept. A date of 0 is 1899-12-30 00:00:00. A value is
    // cut to 255 characters.
    const Case cases[] = {
        {"no label", [](TLogItem&) {},
         R"({"date":"2024-03-05 14:07:09","host":"POSTE-01","app":"orvanta","key":"GENERAL_ID",)"
         R"("val":"a\/b","lvl":3,"ovl":false,"freq":86400})"},
        {"every label, single-byte texts",
         [](TLogItem& i) {
             i.inst = "I2";
             i.srv = "SERVEUR_LYON";
             i.mdl = "Repl";
             i.dos = "Cr\xE9teil";
             i.ref = "R\"1";
             i.mag = "\x80 7";
             i.nb = 3;
             i.lvl = logEmergency;
             i.ovl = true;
             i.freq = -5;
         },
         R"({"date":"2024-03-05 14:07:09","host":"POSTE-01","app":"orvanta","inst":"I2",)"
         R"("srv":"SERVEUR_LYON","mdl":"Repl","dos":"Cr\u00E9teil","ref":"R\"1","mag":"\u20AC 7",)"
         R"("key":"GENERAL_ID","val":"a\/b","nb":3,"lvl":8,"ovl":true,"freq":-5})"},
        {"empty key and value, count of 1",
         [](TLogItem& i) {
             i.key.clear();
             i.val.clear();
             i.lvl = logNone;
             i.freq = 0;
             i.date = 0;
         },
         R"({"date":"1899-12-30 00:00:00","host":"POSTE-01","app":"orvanta","key":"","val":"",)"
         R"("lvl":0,"ovl":false,"freq":0})"},
        {"value beyond its width", [&](TLogItem& i) { i.val = val255 + "cut"; },
         R"({"date":"2024-03-05 14:07:09","host":"POSTE-01","app":"orvanta","key":"GENERAL_ID",)"
         R"("val":")" + val255 + R"(","lvl":3,"ovl":false,"freq":86400})"},
    };
    for (const Case& c : cases) {
        TLogItem item = PlainItem();
        c.change(item);
        EXPECT_EQ(ItemToJSON(item), c.json) << c.what;
    }
}

TEST(MonitorJsonTest, ABatchTakesTheWaitingItemsOnly) {
    std::deque<std::unique_ptr<TLogItem>> sendItems;
    // Only sendWait items enter the batch, and each one taken becomes sendDo. Items already in
    // sendDo or sendDone are skipped.
    for (const TLogSendState state : {sendWait, sendDo, sendWait, sendDone, sendWait}) {
        sendItems.push_back(std::make_unique<TLogItem>(PlainItem()));
        sendItems.back()->send = state;
        sendItems.back()->key = "K" + std::to_string(sendItems.size());
    }
    std::string batch;
    FillSendBuffer(batch, sendItems);
    CloseSendBuffer(batch);
    EXPECT_EQ(batch, "[" + ItemToJSON(*sendItems[0]) + "," + ItemToJSON(*sendItems[2]) + "," +
                         ItemToJSON(*sendItems[4]) + "]");
    std::vector<TLogSendState> states;
    for (const auto& item : sendItems) states.push_back(item->send);
    EXPECT_EQ(states, (std::vector<TLogSendState>{sendDo, sendDo, sendDo, sendDone, sendDo}));

    std::string nothing;
    // With nothing waiting, the buffer stays empty and does not even get an opening bracket.
    FillSendBuffer(nothing, sendItems);
    EXPECT_EQ(nothing, "");
}

TEST(MonitorJsonTest, ABatchStopsWithTheItemThatCrossesItsBound) {
    // 2000 full-width items are far more than one batch holds, so the batch must stop partway.
    std::vector<TLogItem> items(2000, PlainItem());
    for (TLogItem& item : items) item.val = std::string(ValWidth, 'x');
    std::vector<TLogItem*> sendItems;
    for (TLogItem& item : items) sendItems.push_back(&item);

    std::string batch;
    FillSendBuffer(batch, sendItems);
    std::size_t taken = 0;
    while (taken < items.size() && items[taken].send == sendDo) ++taken;
    ASSERT_LT(taken, items.size());
    for (std::size_t i = taken; i < items.size(); ++i) ASSERT_EQ(items[i].send, sendWait) << i;
    EXPECT_GT(batch.size(), MonitorBatchBound);
    // The batch goes over the bound only because of its last item: without that item and its
    // comma, it fits.
    EXPECT_LE(batch.size() - ItemToJSON(items[taken - 1]).size() - 1, MonitorBatchBound);

    // A batch already at its bound still takes one more item.
    std::string full(MonitorBatchBound, ' ');
    // The buffer is not empty, so the item is added after a comma. Only that one item is taken.
    FillSendBuffer(full, sendItems);
    EXPECT_EQ(full, std::string(MonitorBatchBound, ' ') + "," + ItemToJSON(items[taken]));
    EXPECT_EQ(items[taken + 1].send, sendWait);
}

TEST(MonitorJsonTest, TheRequestCarriesTheBatchWithItsDeclaredLength) {
    struct Case {
        std::string host;
        std::string batch;
        std::string bytes;
    };
    // The declared length is the batch length plus 3: 4 + 3 = 7 for "[{}]" and 1000 + 3 = 1003 for
    // the second batch. The body carries an extra CR LF before and after the batch.
    const Case cases[] = {
        {"monitor.example", "[{}]",
         "POST /monitor/monitor.php?act=log HTTP/1.1\r\n"
         "Host: monitor.example\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: 7\r\n"
         "\r\n\r\n"
         "[{}]\r\n"},
        {"10.0.0.5", std::string(1000, 'x'),
         "POST /monitor/monitor.php?act=log HTTP/1.1\r\n"
         "Host: 10.0.0.5\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: 1003\r\n"
         "\r\n\r\n" +
             std::string(1000, 'x') + "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(MonitorRequest(c.host, c.batch), c.bytes) << c.host;
}

TEST(MonitorJsonTest, OnlyTheExactSuccessLineAccepts) {
    struct Case {
        std::string reply;
        std::string line;
        bool accepted;
    };
    // Only the first line counts, and only with surrounding spaces and tabs trimmed. It must be
    // exactly "HTTP/1.1 200 OK", with or without a line end. An empty first line gives an empty
    // status line and a refusal.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", "HTTP/1.1 200 OK", true},
        {" \tHTTP/1.1 200 OK  \r\n", "HTTP/1.1 200 OK", true},
        {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK", true},
        {"HTTP/1.0 200 OK\r\n", "HTTP/1.0 200 OK", false},
        {"HTTP/1.1 200 Ok\r\n", "HTTP/1.1 200 Ok", false},
        {"HTTP/1.1 500 Internal Server Error\r\n", "HTTP/1.1 500 Internal Server Error", false},
        {"\r\nHTTP/1.1 200 OK\r\n", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorStatusLine(c.reply), c.line) << c.reply;
        EXPECT_EQ(MonitorAccepted(c.reply), c.accepted) << c.reply;
    }
}

}  // namespace
