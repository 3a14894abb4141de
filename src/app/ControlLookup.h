// Controls found by their object names. A name that matches no control is a programming
// fault: it fails with the name, which the top-level handler shows, instead of a null pointer.
#pragma once

#include <QObject>
#include <stdexcept>
#include <string>

class ControlNotFound : public std::logic_error {
public:
    explicit ControlNotFound(const std::string& aName)
        : std::logic_error("Contrôle introuvable : " + aName) {}
};

template <typename Control>
Control* FindControl(const QObject& aParent, const char* aName) {
    Control* control = aParent.findChild<Control*>(aName);
    if (!control) throw ControlNotFound(aName);
    return control;
}
