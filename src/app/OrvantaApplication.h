// The application object, and with it the top-level handler: a failure that escapes any event
// handler goes to the error box instead of ending the process.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

class OrvantaApplication final : public QApplication {
public:
    using FailureHandler = std::function<void(const std::string&)>;

    OrvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void setFailureHandler(FailureHandler handler) { fFailureHandler = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    FailureHandler fFailureHandler;
};
