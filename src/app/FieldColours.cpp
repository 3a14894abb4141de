/*
 * Paints the Base role of a field's palette red, yellow or its normal colour. The chosen colour is
 * also stored as an int property, so FieldColourOf reads it back without looking at the palette.
 * The normal colour depends on a second property, which SetNormalIsWindowColour sets before
 * repainting.
 */
#include "app/FieldColours.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr const char* ColourProperty = "orvantaFieldColour";
constexpr const char* WindowColourProperty = "orvantaNormalIsWindowColour";

QColor normalColourOf(const QLineEdit* field) {
    const QPalette palette = QApplication::palette(field);
    // Takes the application palette for this kind of widget, not the field's own palette, which
    // SetFieldColour has already changed.
    return field->property(WindowColourProperty).toBool() ? palette.color(QPalette::Base)
                                                          : palette.color(QPalette::Button);
}

QColor colourValue(const QLineEdit* field, FieldColour colour) {
    switch (colour) {
        case FieldColour::Red:
            return QColor(255, 0, 0);
        case FieldColour::Yellow:
            return QColor(255, 255, 0);
        case FieldColour::Normal:
            break;
    }
    return normalColourOf(field);
}

}  // namespace

void SetFieldColour(QLineEdit* field, FieldColour colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colourValue(field, colour));
    field->setPalette(palette);
    field->setProperty(ColourProperty, static_cast<int>(colour));
}

FieldColour FieldColourOf(const QLineEdit* field) {
    // A field never coloured has no such property, so toInt gives 0, which is Normal.
    return static_cast<FieldColour>(field->property(ColourProperty).toInt());
}

std::string FieldColourName(FieldColour colour) {
    switch (colour) {
        case FieldColour::Red:
            return "red";
        case FieldColour::Yellow:
            return "yellow";
        case FieldColour::Normal:
            break;
    }
    return "normal";
}

void SetNormalIsWindowColour(QLineEdit* field) {
    field->setProperty(WindowColourProperty, true);
    // Repaints with the colour already recorded, so a red field stays red and only its normal
    // colour changes.
    SetFieldColour(field, FieldColourOf(field));
}
