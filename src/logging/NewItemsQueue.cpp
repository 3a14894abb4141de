#include "logging/NewItemsQueue.h"

#include <limits>
#include <utility>

namespace logging {

bool SameEvent(const TLogItem& a, const TLogItem& b) {
    return a.host == b.host && a.app == b.app && a.inst == b.inst && a.srv == b.srv &&
           a.mdl == b.mdl && a.dos == b.dos && a.ref == b.ref && a.mag == b.mag &&
           a.key == b.key && a.val == b.val && a.lvl == b.lvl;
}

bool NewItemsQueue::Add(std::unique_ptr<TLogItem> aItem, bool aMerge, std::size_t aMaxItems) {
    const std::lock_guard lock(fLock);
    if (fItems.size() > aMaxItems) return false;
    if (aMerge) {
        for (const std::unique_ptr<TLogItem>& queued : fItems) {
            if (!SameEvent(*queued, *aItem)) continue;
            // The count is 16 bits wide in the record; a storm of one event stops counting there.
            if (queued->nb < std::numeric_limits<std::uint16_t>::max()) ++queued->nb;
            return true;
        }
    }
    fItems.push_back(std::move(aItem));
    return true;
}

void NewItemsQueue::Append(std::unique_ptr<TLogItem> aItem) {
    const std::lock_guard lock(fLock);
    fItems.push_back(std::move(aItem));
}

std::size_t NewItemsQueue::Count() const {
    const std::lock_guard lock(fLock);
    return fItems.size();
}

std::vector<std::unique_ptr<TLogItem>> NewItemsQueue::TakeAll() {
    const std::lock_guard lock(fLock);
    return std::exchange(fItems, {});
}

}  // namespace logging
