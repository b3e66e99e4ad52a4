#pragma once
#include "core/widgets/form/field_codec.h"

#include <QString>
#include <optional>

class TextFormField;

// A one-line amount field of the price forms: digits with one comma or point and at most two
// decimals may be typed; a stored value with more decimals is shown as it is.
TextFormField *makeDecimalField(const QString &key, const QString &label, const QString &icon,
                                const QString &suffix);

// A stored amount as a decimal field shows it: two decimals and a decimal point ("95.00"), or
// every decimal when two would round it, so that saving unchanged writes back the same number.
QString decimalFieldText(double value);

// The number a decimal field holds: none for an empty text or one that reads as no number
// (a lone separator); a comma counts as the decimal point.
std::optional<double> decimalFieldValue(const QString &text);

// An amount of a bound price form: shown as decimalFieldText, read as decimalFieldValue with an
// empty field as 0. A new record's form shows its zeros as a plain "0".
FieldCodec<double> amountCodec(bool stored);
// An amount that may be absent: none shows as the empty field.
FieldCodec<std::optional<double>> optionalAmountCodec();
