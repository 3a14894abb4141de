// Stands for the bar of a window: keeps the calls in the order they were posted.
#pragma once

#include <string>
#include <vector>

#include "platform/ProgressBar.h"

namespace downloadtest {

struct BarCall {
    std::string what;  // "range", "position", "step" or "marquee"
    int first = 0;
    int second = 0;
    bool operator==(const BarCall&) const = default;
};

inline void PrintTo(const BarCall& aCall, std::ostream* aOut) {
    *aOut << aCall.what << "(" << aCall.first << ", " << aCall.second << ")";
}

class RecordingProgressBar final : public platform::ProgressBar {
public:
    void PostRange(int aMinimum, int aMaximum) override {
        calls.push_back({"range", aMinimum, aMaximum});
    }
    void PostPosition(int aPosition) override { calls.push_back({"position", aPosition}); }
    void PostStep(int aStep) override { calls.push_back({"step", aStep}); }
    void PostMarquee() override { calls.push_back({"marquee"}); }

    std::vector<int> Positions() const {
        std::vector<int> positions;
        for (const BarCall& call : calls)
            if (call.what == "position") positions.push_back(call.first);
        return positions;
    }

    std::vector<BarCall> calls;
};

}  // namespace downloadtest
