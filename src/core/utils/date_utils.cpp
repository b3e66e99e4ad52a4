#include "core/utils/date_utils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace
{

const QRegularExpression &isoPattern()
{
    // Separators and colons may be left out; a zone belongs to a time.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        uR"((?<year>[+-]?[0-9]{4,6})-?(?<month>[0-9]{2})-?(?<day>[0-9]{2}))"
        uR"((?:[T ](?<hour>[0-9]{2}))"
        uR"((?::?(?<minute>[0-9]{2})(?::?(?<second>[0-9]{2})(?:[.,](?<fraction>[0-9]+))?)?)?)"
        uR"((?<zone> ?[zZ]| ?(?<sign>[+-])(?<offsetHours>[0-9]{2})(?::?(?<offsetMinutes>[0-9]{2}))?)?)?)"_s));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, QStringView name)
{
    const auto text = match.capturedView(name);
    return text.isEmpty() ? 0 : text.toInt();
}

QDateTime localMoment(QDate date, QTime time)
{
    QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // The wall-clock time lies in a gap where the clocks were put forward: read it with the
    // offset in force before the gap, which lands after the gap, as a clock does.
    const qint64 wallAsUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const qint64 dayMs = 24 * 3600 * 1000;
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(wallAsUtc - dayMs, Qt::LocalTime).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wallAsUtc - qint64(offsetBefore) * 1000, Qt::LocalTime);
}

// Digits at [from, from + count) read as a number; -1 when any is no ASCII digit.
int digitsAt(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The record server writes every moment as "2024-05-01 08:30:00.000Z": read that shape without
// the pattern, which costs more than the rest of a record together.
std::optional<QDateTime> readServerMoment(const QString &text)
{
    if (text.size() != 24 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' ' ||
        text.at(13) != u':' || text.at(16) != u':' || text.at(19) != u'.' || text.at(23) != u'Z')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    const int millis = digitsAt(text, 20, 3);
    if (year <= 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millis < 0)
        return std::nullopt;
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millis), Qt::UTC);
}

std::optional<QDateTime> readIso(const QString &text)
{
    if (const auto moment = readServerMoment(text)) {
        if (!moment->date().isValid() || !moment->time().isValid() || !moment->isValid())
            return std::nullopt;
        return moment;
    }
    const auto match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    int year = match.capturedView(u"year").toInt();
    // ISO year 0 is 1 BC; QDate has no year 0.
    if (year <= 0)
        --year;
    const QDate date(year, capturedInt(match, u"month"), capturedInt(match, u"day"));
    if (!date.isValid())
        return std::nullopt;

    // Milliseconds are all QDateTime keeps; further digits are dropped.
    const auto fraction = match.captured(u"fraction").left(3).leftJustified(3, u'0');
    const QTime time(capturedInt(match, u"hour"), capturedInt(match, u"minute"),
                     capturedInt(match, u"second"), fraction.toInt());
    if (!time.isValid())
        return std::nullopt;

    if (!match.hasCaptured(u"zone"))
        return localMoment(date, time);

    int offsetSeconds = 0;
    if (match.hasCaptured(u"sign")) {
        const int hours = capturedInt(match, u"offsetHours");
        const int minutes = capturedInt(match, u"offsetMinutes");
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.capturedView(u"sign") == u"-")
            offsetSeconds = -offsetSeconds;
    }
    const auto moment = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace

QDateTime safeParseDate(const QString &text)
{
    auto moment = safeParseDateOrNull(text);
    return moment ? *moment : QDateTime::currentDateTime();
}

std::optional<QDateTime> safeParseDateOrNull(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    auto moment = readIso(text);
    if (!moment || !moment->isValid())
        return std::nullopt;
    return moment;
}

std::optional<QDate> parseCalendarDate(const QString &text)
{
    // "yyyy-MM-dd", alone or before a time after "T" or a blank
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-' ||
        (text.size() > 10 && text.at(10) != u'T' && text.at(10) != u' '))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString formatDate(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    return QLocale::c().toString(moment.toLocalTime(), u"dd.MM.yyyy");
}

QString toIsoDate(QDate date)
{
    if (!date.isValid())
        return {};
    return QLocale::c().toString(date, u"yyyy-MM-dd");
}
