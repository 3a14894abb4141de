// What a 640-byte record carries of an item, compared field by field: every field but the value
// copy, which a record never brings back.
#pragma once

#include <gtest/gtest.h>

#include "logging/LogItem.h"

namespace testsupport {

inline void ExpectSameRecordFields(const logging::TLogItem& aRead,
                                   const logging::TLogItem& aWritten) {
    EXPECT_EQ(aRead.date, aWritten.date);
    EXPECT_EQ(aRead.host, aWritten.host);
    EXPECT_EQ(aRead.app, aWritten.app);
    EXPECT_EQ(aRead.inst, aWritten.inst);
    EXPECT_EQ(aRead.srv, aWritten.srv);
    EXPECT_EQ(aRead.mdl, aWritten.mdl);
    EXPECT_EQ(aRead.dos, aWritten.dos);
    EXPECT_EQ(aRead.ref, aWritten.ref);
    EXPECT_EQ(aRead.mag, aWritten.mag);
    EXPECT_EQ(aRead.key, aWritten.key);
    EXPECT_EQ(aRead.val, aWritten.val);
    EXPECT_EQ(aRead.lvl, aWritten.lvl);
    EXPECT_EQ(aRead.ovl, aWritten.ovl);
    EXPECT_EQ(aRead.freq, aWritten.freq);
    EXPECT_EQ(aRead.nb, aWritten.nb);
    EXPECT_EQ(aRead.store, aWritten.store);
    EXPECT_EQ(aRead.send, aWritten.send);
    EXPECT_FALSE(aRead.data.has_value());
    EXPECT_EQ(aRead.Size(), 0);
}

}  // namespace testsupport
