#include "app/QtProgressBar.h"

#include <QCoreApplication>
#include <QMetaObject>

void QtProgressBar::PostRange(int aMinimum, int aMaximum) {
    Post([aMinimum, aMaximum](QProgressBar& bar) { bar.setRange(aMinimum, aMaximum); });
}

void QtProgressBar::PostPosition(int aPosition) {
    Post([aPosition](QProgressBar& bar) { bar.setValue(aPosition); });
}

void QtProgressBar::PostStep(int aStep) {
    Post([aStep](QProgressBar& bar) { bar.setProperty("step", aStep); });
}

// An empty range is Qt's busy indicator.
void QtProgressBar::PostMarquee() {
    Post([](QProgressBar& bar) { bar.setRange(0, 0); });
}

// The worker only copies the guard; whether the bar still exists is asked on the
// user-interface thread, the one that deletes it, so the answer cannot change before the call
// has run. The application object outlives every window, and keeps the calls in order.
void QtProgressBar::Post(std::function<void(QProgressBar&)> aChange) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [bar = fBar, change = std::move(aChange)] {
            if (bar) change(*bar);
        },
        Qt::QueuedConnection);
}
