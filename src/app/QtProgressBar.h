// The progress bar of a Qt window as the downloads see it.
#pragma once

#include <QPointer>
#include <QProgressBar>
#include <functional>

#include "platform/ProgressBar.h"

class QtProgressBar final : public platform::ProgressBar {
public:
    // Made on the user-interface thread. The bar may be deleted before this object, and this
    // object before the calls it queued have run.
    explicit QtProgressBar(QProgressBar* aBar) : fBar(aBar) {}

    void PostRange(int aMinimum, int aMaximum) override;
    void PostPosition(int aPosition) override;
    // Qt's bar has no step of its own: it keeps it as its property "step".
    void PostStep(int aStep) override;
    void PostMarquee() override;

private:
    void Post(std::function<void(QProgressBar&)> aChange);

    QPointer<QProgressBar> fBar;
};
