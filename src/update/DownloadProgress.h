// What the progress adapters of the two download modules share: the events of one transfer,
// the scale that brings a length into the 31 bits of a bar, and the bar's set-up.
#pragma once

#include <cstdint>

#include "platform/ProgressBar.h"

namespace download {

// The transfer events of one request, in this order, on the downloading thread.
class TransferEvents {
public:
    virtual ~TransferEvents() = default;
    // The answer has come; aAnnounced is the length of its body, -1 when it announced none.
    virtual void WorkBegin(std::int64_t aAnnounced) = 0;
    // aCount bytes of that body have arrived so far.
    virtual void Work(std::int64_t aCount) = 0;
    // The body is complete.
    virtual void WorkEnd() = 0;
};

struct ProgressScale {
    std::int64_t size = 0;    // the length divided by factor, truncated
    std::int64_t factor = 1;  // 1 or a power of ten
};

// factor grows tenfold, and size is divided by ten, while size exceeds 2147483647.
ProgressScale ScaleForBar(std::int64_t aLength);

// A scaled count as a bar position; one beyond what a bar holds stops at its largest value.
int BarValue(std::int64_t aScaled);

// A known length: position 0, step 1 and range 0 .. aScaledLength; otherwise the marquee.
// Nothing without a bar.
void PrepareBar(platform::ProgressBar* aBar, std::int64_t aScaledLength);

}  // namespace download
