#pragma once
#include <QString>
#include <optional>

class TextFormField;

// A one-line amount field of the price forms: digits with one comma or point and at most two
// decimals may be typed; a stored value with more decimals is shown as it is.
TextFormField *makeDecimalField(const QString &key, const QString &label, const QString &icon,
                                const QString &suffix);

// The number a decimal field holds: none for an empty text or one that reads as no number
// (a lone separator); a comma counts as the decimal point.
std::optional<double> decimalFieldValue(const QString &text);
