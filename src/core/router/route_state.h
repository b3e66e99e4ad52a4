#pragma once
#include <QHash>
#include <QString>
#include <any>

// What the redirect and a page builder read of a location.
struct RouteState {
    QString location;     // the path without its query ("/orders/builder/o1")
    QString fullLocation; // as asked for, with the query ("/orders/builder/o1?copy=true")
    QString pattern;      // the matched route's full path ("/orders/builder/:id"); empty before matching
    QHash<QString, QString> params; // path parameters by name, decoded
    QHash<QString, QString> query;  // query parameters by name, decoded; the first of repeated keys
    std::any payload;               // what the navigating code handed over; empty when it passed none

    // The payload as T, or null when there is none or it is of another type.
    template <class T> const T *payloadAs() const { return std::any_cast<T>(&payload); }

    // Splits a location into path and query; the pattern and the path parameters come from matching.
    static RouteState fromLocation(const QString &location, std::any payload = {});
};
