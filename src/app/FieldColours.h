// Colours of the read-only fields. The colour is also kept as a property of the field, so the
// headless report tells it without guessing from pixels.
#pragma once

#include <string>

class QLineEdit;

enum class FieldColour { Normal, Red, Yellow };

// Normal is the window colour for an editable-looking field, the button face for the others.
void SetFieldColour(QLineEdit* field, FieldColour colour);
FieldColour FieldColourOf(const QLineEdit* field);
std::string FieldColourName(FieldColour colour);  // "normal", "red", "yellow"

// Marks a field whose normal colour is the window colour rather than the button face.
void SetNormalIsWindowColour(QLineEdit* field);
