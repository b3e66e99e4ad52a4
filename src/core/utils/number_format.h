#pragma once
// Number and money texts. None of these follows the default locale: a text with a decimal point
// stays one whatever the machine is set to.
#include <QString>

#include <optional>

// "12.50": two decimals, decimal point, halves rounded away from zero.
QString formatTwoDecimals(double value);
// de_DE money: "1.234,50 €", with a no-break space (U+00A0) before the sign; "-20,00 €".
QString formatCurrencyDe(double value);
// The shortest text that reads back as the same double, with a decimal point and at least one
// digit after it: 10 → "10.0", 12.5 → "12.5". Plain digits for magnitudes from 1e-6 up to
// below 1e21; beyond that an exponent with a point in the mantissa ("1.0e+21", "1.5e-7").
// Not-a-number and the infinities give "NaN", "Infinity" and "-Infinity".
QString formatShortest(double value);
// Reads a number typed by a user: blanks around it are ignored, a comma or a point is the
// decimal separator, an optional sign and exponent; no grouping ("1.234,5" is none).
std::optional<double> parseDecimal(const QString &text);
