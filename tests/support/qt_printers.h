/*
 * Overloads that GoogleTest finds by argument type when it prints a failed comparison.
 */
#pragma once
// Readable failure messages for Qt values in these tests.
#include <QDateTime>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Names the time spec, since two moments with equal digits can still differ in it.
inline void PrintTo(const QDateTime &moment, std::ostream *os)
{
    *os << moment.toString(Qt::ISODateWithMs).toStdString()
        << (moment.timeSpec() == Qt::UTC         ? " (UTC)"
            : moment.timeSpec() == Qt::LocalTime ? " (local)"
                                                 : "");
}
