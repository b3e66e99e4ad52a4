/*
 * Turns numbers into text for display or for a form that reads back to the same double, and reads
 * typed decimals. The fixed two-decimal formatters first drop the sign of amounts that round to
 * zero; formatShortest keeps it, so negative zero gives "-0.0".
 */
#include "core/utils/number_format.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace
{

// An amount that rounds to zero is shown without a sign: "-0,00 €" reads as a debt.
double withoutNegativeZero(double value, int decimals)
{
    // signbit also catches -0.0, which a comparison with zero would miss.
    if (!std::signbit(value))
        return value;
    // Rounds with the decimals the caller will print, so the two must match: at 2 decimals -0.004
    // gives "0.00" and loses its sign, -0.006 gives "0.01" and stays negative.
    const auto rounded = QString::number(-value, 'f', decimals);
    const bool zero =
        std::all_of(rounded.cbegin(), rounded.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    return zero ? 0.0 : value;
}

QString shortestChars(double value, std::chars_format format)
{
    // Without a precision, to_chars writes the fewest digits that read back as the same value. The
    // fixed form fits 64 characters because formatShortest asks for it only below 1e21 and from
    // 1e-6 up.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

QString formatTwoDecimals(double value)
{
    return QString::number(withoutNegativeZero(value, 2), 'f', 2);
}

QString formatCurrencyDe(double value)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toCurrencyString(withoutNegativeZero(value, 2), u"€"_s, 2);
}

QString formatShortest(double value)
{
    if (std::isnan(value))
        return u"NaN"_s;
    if (std::isinf(value))
        return value < 0 ? u"-Infinity"_s : u"Infinity"_s;

    const double magnitude = std::abs(value);
    // Plain notation inside this range, always with a decimal part: 5 becomes "5.0", while 1e21
    // goes on to the exponent form.
    if (magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
        auto text = shortestChars(value, std::chars_format::fixed);
        if (!text.contains(u'.'))
            text += u".0"_s;
        return text;
    }

    // "1e+21" → "1.0e+21", "1.5e-07" → "1.5e-7"
    const auto text = shortestChars(value, std::chars_format::scientific);
    const auto e = text.indexOf(u'e');
    auto mantissa = text.left(e);
    if (!mantissa.contains(u'.'))
        mantissa += u".0"_s;
    const auto exponentSign = text.at(e + 1);
    auto exponentDigits = text.mid(e + 2);
    while (exponentDigits.size() > 1 && exponentDigits.startsWith(u'0'))
        exponentDigits.remove(0, 1);
    return mantissa + u'e' + exponentSign + exponentDigits;
}

std::optional<double> parseDecimal(const QString &text)
{
    // Takes one separator and no grouping, so "1.234" reads as 1.234 and "1.234,5" is refused.
    // "5," and ",5" both pass.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        u"[+-]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)(?:[eE][+-]?[0-9]+)?"_s));
    auto trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    trimmed.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // A well-formed text can still be too large for a double, such as "1e400"; it gives none, not
    // infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
