#pragma once
// Filters for number fields: an edit whose result does not fit is refused and the field keeps
// what it had, so the owner can later read the text as a number after turning a comma into a
// point. ASCII digits only; no sign, exponent, grouping or blanks.
#include <QString>

// A field's editing state: its text with the selection and the composing range (-1 when none).
struct TextEditingValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool operator==(const TextEditingValue &) const = default;
};

// Digits, at most one comma or point, at most two digits after it.
class DecimalInputFormatter
{
public:
    // Clearing always passes; a fitting text passes unchanged; anything else keeps the old value.
    TextEditingValue filterEdit(const TextEditingValue &oldValue, const TextEditingValue &newValue) const;
    bool accepts(const QString &text) const;
};

// The same with up to three digits after the separator: tonnes to the kilogram.
class WeightInputFormatter
{
public:
    TextEditingValue filterEdit(const TextEditingValue &oldValue, const TextEditingValue &newValue) const;
    bool accepts(const QString &text) const;
};
