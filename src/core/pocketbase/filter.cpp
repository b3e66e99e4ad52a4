/*
 * Writes filter expressions by putting literals in place of the {:name} placeholders of a
 * template. filter walks the template once from left to right and hands each value it finds to
 * quote, which picks the notation by the variant's type and leaves texts and dates to quoteText.
 * Whatever cannot be written ends in a FilterException, so no partial expression is returned.
 * isWellFormedId stands apart and checks the characters and length of an id.
 */
#include "core/pocketbase/filter.h"

#include "core/pocketbase/client_exception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace pb
{

namespace
{
QString quoteText(const QString &text)
{
    // The closing quote would follow the backslash and be read as an escaped one, leaving the
    // string open.
    if (text.endsWith(u'\\'))
        throw FilterException(QStringLiteral("Ein Filterwert darf nicht mit einem Backslash enden."));
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (const QChar ch : text) {
        if (ch == u'\'')
            out += u'\\';
        out += ch;
    }
    out += u'\'';
    return out;
}
} // namespace

QString quote(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw FilterException(QStringLiteral("Ungültige Zahl im Filter."));
        // Uses as few digits as still read back to the same double, so 0.1 stays 0.1.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDateTime:
        // Converted to UTC before the Z is added: 14:00 at +02:00 is written as 12:00:00.000Z.
        return quoteText(value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                         u'Z');
    case QMetaType::QDate:
        return quoteText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    default:
        // A type that has no text form comes out as an empty quoted string.
        return quoteText(value.toString());
    }
}

QString filter(const QString &expression, const FilterParams &params)
{
    QString out;
    out.reserve(expression.size() + 32);
    qsizetype i = 0;
    while (i < expression.size()) {
        if (expression.at(i) == u'{' && i + 1 < expression.size() && expression.at(i + 1) == u':') {
            const auto close = expression.indexOf(u'}', i + 2);
            if (close < 0)
                throw FilterException(QStringLiteral("Unvollständiger Platzhalter im Filter."));
            // For "{:id}" at i = 0, close is 4, the name is the two characters from 2, and reading
            // goes on at 5.
            const auto name = expression.mid(i + 2, close - i - 2);
            bool found = false;
            // With duplicate names the first entry wins; parameters the template does not name are
            // ignored.
            for (const auto &[key, value] : params) {
                if (key == name) {
                    out += quote(value); // the value is never scanned again
                    found = true;
                    break;
                }
            }
            if (!found)
                throw FilterException(QStringLiteral("Unbekannter Platzhalter im Filter: ") + name);
            i = close + 1;
            continue;
        }
        out += expression.at(i);
        ++i;
    }
    return out;
}

bool isWellFormedId(const QString &id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar ch : id) {
        const auto c = ch.unicode();
        // ASCII ranges are spelled out so that umlauts and other Unicode letters or digits are
        // refused, as is a hyphen.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

} // namespace pb
