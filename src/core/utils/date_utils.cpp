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

std::optional<QDateTime> readIso(const QString &text)
{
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
    static const QRegularExpression pattern(u"^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:$|[T ])"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                     match.capturedView(3).toInt());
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
