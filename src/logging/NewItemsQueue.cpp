/*
 * Keeps the items logged since the last pass in arrival order, with an index from event hash to
 * the queued items of that hash, so that merging looks at few candidates. Every public member
 * holds the one mutex, and Push, which keeps the list and the index in step, runs under it.
 */
#include "logging/NewItemsQueue.h"

#include <functional>
#include <limits>
#include <utility>

namespace logging {

bool SameEvent(const TLogItem& a, const TLogItem& b) {
    return a.host == b.host && a.app == b.app && a.inst == b.inst && a.srv == b.srv &&
           a.mdl == b.mdl && a.dos == b.dos && a.ref == b.ref && a.mag == b.mag &&
           a.key == b.key && a.val == b.val && a.lvl == b.lvl;
}

std::uint64_t EventHash(const TLogItem& aItem) {
    std::uint64_t hash = aItem.lvl;
    for (const std::string* text : {&aItem.host, &aItem.app, &aItem.inst, &aItem.srv,
                                    &aItem.mdl, &aItem.dos, &aItem.ref, &aItem.mag, &aItem.key,
                                    &aItem.val}) {
        // Mixing in each text's own hash keeps ("ab", "c") apart from ("a", "bc").
        hash = (hash ^ std::hash<std::string>{}(*text)) * 0x100000001b3ULL;
    }
    return hash;
}

bool NewItemsQueue::Add(std::unique_ptr<TLogItem> aItem, bool aMerge, std::size_t aMaxItems) {
    // The hash is computed before locking so that the lock is held for less time.
    const std::uint64_t hash = EventHash(*aItem);
    const std::lock_guard lock(fLock);
    // The bound is checked before merging, so a full queue refuses even an item it could have
    // merged. With aMaxItems 1000, an item arriving when 1000 are queued is still kept, making
    // 1001.
    if (fItems.size() > aMaxItems) return false;
    if (aMerge) {
        const auto sameHash = fByEvent.find(hash);
        if (sameHash != fByEvent.end()) {
            for (TLogItem* queued : sameHash->second) {
                if (!SameEvent(*queued, *aItem)) continue;
                // The count is 16 bits wide in the record; a storm of one event stops there.
                if (queued->nb < std::numeric_limits<std::uint16_t>::max()) ++queued->nb;
                // The incoming item is dropped here; its count increment is all that stays.
                return true;
            }
        }
    }
    Push(std::move(aItem), hash);
    return true;
}

void NewItemsQueue::Append(std::unique_ptr<TLogItem> aItem) {
    const std::uint64_t hash = EventHash(*aItem);
    const std::lock_guard lock(fLock);
    Push(std::move(aItem), hash);
}

// Under lckNew.
void NewItemsQueue::Push(std::unique_ptr<TLogItem> aItem, std::uint64_t aHash) {
    // The pointer is taken before the move, which would leave aItem empty.
    fByEvent[aHash].push_back(aItem.get());
    fItems.push_back(std::move(aItem));
}

std::size_t NewItemsQueue::Count() const {
    const std::lock_guard lock(fLock);
    return fItems.size();
}

std::vector<std::unique_ptr<TLogItem>> NewItemsQueue::TakeAll() {
    const std::lock_guard lock(fLock);
    // The index points into the items handed out, so it is emptied along with them.
    fByEvent.clear();
    return std::exchange(fItems, {});
}

}  // namespace logging
