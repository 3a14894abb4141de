#include "app/QtProgressBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <thread>

namespace {

TEST(QtProgressBarTest, PostsFromAWorkerReachTheBarThroughTheEventLoop) {
    QProgressBar widget;
    QtProgressBar bar(&widget);
    std::thread([&] {
        bar.PostPosition(0);
        bar.PostStep(1);
        bar.PostRange(0, 200000);
        bar.PostPosition(65537);
    }).join();
    EXPECT_EQ(widget.maximum(), 100);  // the worker left the widget alone
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.maximum(), 200000);
    EXPECT_EQ(widget.value(), 65537);
    EXPECT_EQ(widget.property("step").toInt(), 1);

    std::thread([&] { bar.PostMarquee(); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.minimum(), 0);
    EXPECT_EQ(widget.maximum(), 0);
}

// Under AddressSanitizer a touch of the deleted bar would end the test.
TEST(QtProgressBarTest, PostsForABarThatHasGoneDoNothing) {
    auto* gone = new QProgressBar;
    QtProgressBar goneBar(gone);
    QProgressBar kept;
    QtProgressBar keptBar(&kept);
    std::thread([&] { goneBar.PostRange(0, 10); }).join();  // queued while the bar exists
    delete gone;
    std::thread([&] {
        goneBar.PostPosition(5);  // posted after it has gone
        keptBar.PostRange(0, 10);
        keptBar.PostPosition(5);
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(kept.value(), 5);  // the queue was served, the gone bar's calls included
}

}  // namespace
