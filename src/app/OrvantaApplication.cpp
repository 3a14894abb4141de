/*
 * Runs each event dispatch inside a catch, so a handler's exception goes to the failure handler
 * instead of ending the process.
 */
#include "app/OrvantaApplication.h"

#include <exception>

bool OrvantaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (fFailureHandler) fFailureHandler(e.what());
    } catch (...) {
        if (fFailureHandler) fFailureHandler("Erreur inconnue");
    }
    // A failure, whether or not a handler is set, answers that the event was not handled.
    return false;
}
