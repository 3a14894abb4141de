// The queue between the producers and the worker: its bound, its merging, and producers on
// several threads at once.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "logging/NewItemsQueue.h"

namespace {

using logging::NewItemsQueue;
using logging::TLogItem;

std::unique_ptr<TLogItem> Item(const std::string& aKey, const std::string& aValue,
                               logging::TLogLevel aLevel = logging::logInfo) {
    auto item = std::make_unique<TLogItem>();
    item->key = aKey;
    item->val = aValue;
    item->lvl = aLevel;
    return item;
}

TEST(NewItemsQueue, SameEventsMergeUntilTheWorkerTakesThem) {
    NewItemsQueue queue;
    auto first = Item("k", "v");
    first->freq = 5;
    queue.Add(std::move(first), true, 1000);
    auto again = Item("k", "v");
    again->ovl = true;  // neither override nor moment makes another event
    again->date = 46000;
    queue.Add(std::move(again), true, 1000);
    queue.Add(Item("k", "other"), true, 1000);
    queue.Add(Item("k", "v", logging::logError), true, 1000);
    queue.Add(Item("k", "v"), false, 1000);  // merging off
    const auto taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0]->nb, 2);
    EXPECT_EQ(taken[0]->freq, 5);
    EXPECT_EQ(taken[1]->nb, 1);
    EXPECT_EQ(taken[2]->nb, 1);
    EXPECT_EQ(queue.Count(), 0u);
    queue.Add(Item("k", "v"), true, 1000);
    EXPECT_EQ(queue.TakeAll().front()->nb, 1);
}

// The queue may reach one more than its bound: the test is made before the append.
TEST(NewItemsQueue, BoundRefusesOnlyBeyondMaxItems) {
    NewItemsQueue queue;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(queue.Add(Item(std::to_string(i), ""), true, 1000));
    EXPECT_TRUE(queue.Add(Item("1000", ""), true, 1000));
    EXPECT_EQ(queue.Count(), 1001u);
    EXPECT_FALSE(queue.Add(Item("1001", ""), true, 1000));
    EXPECT_FALSE(queue.Add(Item("0", ""), true, 1000));  // not even merged
    EXPECT_EQ(queue.TakeAll().front()->nb, 1);
}

TEST(NewItemsQueue, CountStopsAtItsWidth) {
    NewItemsQueue queue;
    for (int i = 0; i < 70'000; ++i) queue.Add(Item("k", "v"), true, 1000);
    EXPECT_EQ(queue.TakeAll().front()->nb, 65535);
}

// Every call of every producer is in the items the worker takes: as its own item or merged.
TEST(NewItemsQueue, ProducersOnSeveralThreadsLoseNothing) {
    NewItemsQueue queue;
    std::size_t taken = 0;
    std::atomic<bool> producing = true;
    std::thread worker([&] {
        while (producing || queue.Count() > 0)
            for (const auto& item : queue.TakeAll()) taken += item->nb;
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < 5000; ++i)
                queue.Add(Item("key" + std::to_string(i % 7), std::to_string(t)), true, 1'000'000);
        });
    for (std::thread& producer : producers) producer.join();
    producing = false;
    worker.join();
    EXPECT_EQ(taken, 4u * 5000u);
}

}  // namespace
