/*
 * Fits a 64-bit transfer length into an int progress bar by dividing it by powers of ten, then
 * sets the bar to a range for a known length or to a marquee for an unknown one.
 */
#include "update/DownloadProgress.h"

#include <algorithm>
#include <limits>

namespace download {

constexpr std::int64_t LargestBarValue = std::numeric_limits<int>::max();

ProgressScale ScaleForBar(std::int64_t aLength) {
    ProgressScale scale{aLength, 1};
    // For example, 5,000,000,000 is too large, so one pass gives factor 10 and size 500,000,000.
    while (scale.size > LargestBarValue) {
        scale.factor *= 10;
        scale.size /= 10;
    }
    return scale;
}

int BarValue(std::int64_t aScaled) {
    return int(std::clamp<std::int64_t>(aScaled, std::numeric_limits<int>::min(), LargestBarValue));
}

void PrepareBar(platform::ProgressBar* aBar, std::int64_t aScaledLength) {
    if (!aBar) return;
    if (aScaledLength > 0) {
        aBar->PostPosition(0);
        aBar->PostStep(1);
        aBar->PostRange(0, BarValue(aScaledLength));
    } else {
        aBar->PostMarquee();
    }
}

}  // namespace download
