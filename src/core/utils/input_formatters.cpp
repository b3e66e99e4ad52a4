/*
 * Decides whether an edit to a number field stands, by matching the whole resulting text against a
 * pattern. The two formatters differ only in the pattern they hand to the shared filter, and
 * accepts runs the same pattern without an old value to return to.
 */
#include "core/utils/input_formatters.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace
{

// Anchored to the whole text: a plain "$" would also let a trailing line break through.
const QRegularExpression &decimalPattern()
{
    // Every part is optional so that half-typed input passes: "12,", ",5" and even a lone "," fit,
    // while "12,345" and "1.234,5" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[0-9]*[,.]?[0-9]{0,2}"_s));
    return pattern;
}

const QRegularExpression &weightPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[0-9]*[,.]?[0-9]{0,3}"_s));
    return pattern;
}

TextEditingValue filtered(const QRegularExpression &pattern, const TextEditingValue &oldValue,
                          const TextEditingValue &newValue)
{
    if (newValue.text.isEmpty() || pattern.match(newValue.text).hasMatch())
        return newValue;
    // Returning the whole old value restores its selection and composing range along with the
    // text.
    return oldValue;
}

} // namespace

TextEditingValue DecimalInputFormatter::filterEdit(const TextEditingValue &oldValue,
                                                   const TextEditingValue &newValue) const
{
    return filtered(decimalPattern(), oldValue, newValue);
}

bool DecimalInputFormatter::accepts(const QString &text) const
{
    return decimalPattern().match(text).hasMatch();
}

TextEditingValue WeightInputFormatter::filterEdit(const TextEditingValue &oldValue,
                                                  const TextEditingValue &newValue) const
{
    return filtered(weightPattern(), oldValue, newValue);
}

bool WeightInputFormatter::accepts(const QString &text) const
{
    return weightPattern().match(text).hasMatch();
}
