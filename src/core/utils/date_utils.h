#pragma once
// Lenient readers of the date texts the record server writes, and the two date texts the
// program writes itself.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Accepts ISO 8601 as the server writes it ("2024-05-01T12:30:00Z", PocketBase's
// "2024-05-01 12:30:00.000Z", offsets, a date alone). A zone mark or offset gives that moment
// as a UTC QDateTime; no zone gives local time; a date alone is local midnight. The text is
// read as it stands: blanks around it make it unreadable. Never fails: a blank or unreadable
// text gives the current local time.
QDateTime safeParseDate(const QString &text);
// The same, with none for a blank or unreadable text.
std::optional<QDateTime> safeParseDateOrNull(const QString &text);

// The calendar date a date field holds, as written: its leading "yyyy-MM-dd" (the server writes
// date fields as "2024-05-01 00:00:00.000Z"), never shifted into another time zone. None for a
// text that does not start with a valid date.
std::optional<QDate> parseCalendarDate(const QString &text);

// "dd.MM.yyyy" of the moment in local time; empty for an invalid moment.
QString formatDate(const QDateTime &moment);
// "yyyy-MM-dd"; empty for an invalid date.
QString toIsoDate(QDate date);
