// A progress bar of a window, fed from a worker thread.
#pragma once

namespace platform {

// Every call is queued for the user-interface thread, which changes the bar in call order,
// and returns at once: the worker never touches the widget. A call that arrives after the bar
// has gone does nothing.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void PostRange(int aMinimum, int aMaximum) = 0;
    virtual void PostPosition(int aPosition) = 0;
    // What one step of the bar adds to its position.
    virtual void PostStep(int aStep) = 0;
    // Motion without a position, for a length nobody announced.
    virtual void PostMarquee() = 0;
};

}  // namespace platform
