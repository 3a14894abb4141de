// The queue of items logged since the worker's last pass: filled by producers on any thread,
// emptied by the worker. Identical items logged meanwhile are merged into one whose count grows.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "logging/LogItem.h"

namespace logging {

// Two items are the same event when their texts (the value included, as cut to its field) and
// their level are; the moment, the override, the frequency and the destinations do not count.
bool SameEvent(const TLogItem& a, const TLogItem& b);
// Equal for the same event, so that a producer compares its item with the few queued items
// that share its hash instead of with the whole queue.
std::uint64_t EventHash(const TLogItem& aItem);

class NewItemsQueue {
public:
    // Appends aItem, or, with aMerge, adds one to the count of the oldest queued item that is
    // the same event. Refused (false, nothing kept) when more than aMaxItems items are queued.
    bool Add(std::unique_ptr<TLogItem> aItem, bool aMerge, std::size_t aMaxItems);
    // Appends without merging or bound (the items of LogDT, which has its own test).
    void Append(std::unique_ptr<TLogItem> aItem);
    std::size_t Count() const;
    // Every queued item, oldest first; the queue is then empty.
    std::vector<std::unique_ptr<TLogItem>> TakeAll();

private:
    void Push(std::unique_ptr<TLogItem> aItem, std::uint64_t aHash);

    mutable std::mutex fLock;  // lckNew
    std::vector<std::unique_ptr<TLogItem>> fItems;
    std::unordered_map<std::uint64_t, std::vector<TLogItem*>> fByEvent;  // oldest first
};

}  // namespace logging
