/*
 * Checks how download lengths are scaled onto a bar whose range must fit in 31 bits, and what the
 * two progress handlers send to a recording bar. The resumable handler sets the bar up at once
 * from the length it is given. The single-request handler waits for the answer's length, falls
 * back to its own when the answer has none, and fills the bar at the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RecordingProgressBar.h"
#include "update/DownloadProgress.h"
#include "update/uDownloadHTML.h"
#include "update/uDownloadHTTP.h"

namespace {

using downloadtest::BarCall;
using downloadtest::RecordingProgressBar;

TEST(ProgressScaleTest, DividesByTenUntilTheLengthFitsIn31Bits) {
    struct Case {
        std::int64_t length;
        std::int64_t size;
        std::int64_t factor;
    };
    // Worked cases: 5000000000 is over 2147483647, so one division gives 500000000 with factor 10;
    // 21474836480 needs two divisions, factor 100; the int64 maximum needs ten. Zero and -1 keep
    // factor 1.
    const Case cases[] = {
        {-1, -1, 1},
        {0, 0, 1},
        {2147483647, 2147483647, 1},
        {2147483648, 214748364, 10},
        {5000000000, 500000000, 10},
        {21474836479, 2147483647, 10},
        {21474836480, 214748364, 100},
        {std::numeric_limits<std::int64_t>::max(), 922337203, 10000000000},
    };
    for (const Case& c : cases) {
        const download::ProgressScale scale = download::ScaleForBar(c.length);
        EXPECT_EQ(scale.size, c.size) << c.length;
        EXPECT_EQ(scale.factor, c.factor) << c.length;
    }
}

TEST(ResumableProgressTest, FiveBillionBytesSpanHalfABillionAndRequestsFollowEachOther) {
    RecordingProgressBar bar;
    download_html::TIdHTTPUtils utils(&bar, 5000000000);
    // A known total sets the bar up in the constructor, before any request starts.
    EXPECT_EQ(bar.calls,
              (std::vector<BarCall>{{"position", 0}, {"step", 1}, {"range", 0, 500000000}}));

    bar.calls.clear();
    // The expected positions put the second request's bytes after the first 3000000000:
    // (3000000000 + 19) / 10 = 300000001, and its full 2000000000 reach 5000000000 / 10.
    utils.WorkBegin(3000000005);
    utils.Work(1000000009);
    utils.WorkEnd();
    utils.WorkBegin(2000000000);
    utils.Work(19);
    utils.Work(2000000000);
    EXPECT_EQ(bar.Positions(), (std::vector<int>{100000000, 300000001, 500000000}));
}

TEST(ResumableProgressTest, AnUnknownLengthShowsTheMarqueeAndNoPosition) {
    RecordingProgressBar bar;
    download_html::TIdHTTPUtils utils(&bar, -1);
    // With -1 as the length, Work and WorkEnd are expected to move nothing; only the marquee is
    // shown.
    utils.WorkBegin(-1);
    utils.Work(70000);
    utils.WorkEnd();
    EXPECT_EQ(bar.calls, std::vector<BarCall>{{"marquee"}});
}

TEST(SingleRequestProgressTest, TheAnswersLengthWinsAndTheEndFillsTheBar) {
    RecordingProgressBar bar;
    download_http::TIdHTTPUtils utils(&bar, 1000);
    // WorkBegin's 4000000000 replaces the 1000 given at construction: factor 10, range 400000000.
    // Then 1000000009 bytes show as 100000000, and WorkEnd sets the full range.
    EXPECT_TRUE(bar.calls.empty());  // the bar waits for the answer
    utils.WorkBegin(4000000000);
    utils.Work(1000000009);
    utils.WorkEnd();
    EXPECT_EQ(bar.calls, (std::vector<BarCall>{{"position", 0},
                                               {"step", 1},
                                               {"range", 0, 400000000},
                                               {"position", 100000000},
                                               {"position", 400000000}}));
}

TEST(SingleRequestProgressTest, AnAnswerWithoutLengthKeepsTheSizeQuerysLength) {
    RecordingProgressBar bar;
    download_http::TIdHTTPUtils utils(&bar, 1000);
    // Without a length in the answer, the 1000 stays with factor 1, so 250 bytes read as 250.
    utils.WorkBegin(-1);
    utils.Work(250);
    EXPECT_EQ(bar.calls, (std::vector<BarCall>{
                             {"position", 0}, {"step", 1}, {"range", 0, 1000}, {"position", 250}}));
}

}  // namespace
