/*
 * Converts amounts between the numbers a price form stores and the text its fields show, and
 * builds the field they are typed in; the two codecs share one formatter and one parser and differ
 * in what an empty field means, 0 or no value.
 */
#include "features/pricing/presentation/widgets/decimal_field.h"

#include "core/utils/number_format.h"
#include "core/widgets/form/text_form_field.h"

TextFormField *makeDecimalField(const QString &key, const QString &label, const QString &icon,
                                const QString &suffix)
{
    return new TextFormField(key, {.label = label,
                                   .prefixIcon = icon,
                                   .suffixText = suffix,
                                   .filter = decimalInputFilter(),
                                   .inputHints = Qt::ImhFormattedNumbersOnly});
}

std::optional<double> decimalFieldValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseDecimal(text);
}

QString decimalFieldText(double value)
{
    // Reading the text back shows whether two decimals lose anything: 95 gives "95.00" and keeps
    // it, while 0.125 does not survive the round trip and takes its shortest text.
    const QString two = formatTwoDecimals(value);
    return parseDecimal(two) == value ? two : formatShortest(value);
}

FieldCodec<double> amountCodec(bool stored)
{
    return {[stored](const double &value) {
                // The plain "0" is for an unstored zero alone; a stored 0 goes through
                // decimalFieldText.
                return QVariant(stored || value != 0 ? decimalFieldText(value) : QStringLiteral("0"));
            },
            [](const QVariant &value) { return decimalFieldValue(value.toString()).value_or(0.0); }};
}

FieldCodec<std::optional<double>> optionalAmountCodec()
{
    return {[](const std::optional<double> &value) {
                return QVariant(value ? decimalFieldText(*value) : QString());
            },
            [](const QVariant &value) { return decimalFieldValue(value.toString()); }};
}
