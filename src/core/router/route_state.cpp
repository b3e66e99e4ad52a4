/*
 * Turns a location string into a RouteState by cutting it at the first question mark.
 */
#include "core/router/route_state.h"

#include <QUrlQuery>

RouteState RouteState::fromLocation(const QString &location, std::any payload)
{
    RouteState state;
    state.fullLocation = location;
    const qsizetype queryStart = location.indexOf(u'?');
    state.location = queryStart < 0 ? location : location.left(queryStart);
    if (queryStart >= 0) {
        const QUrlQuery query(location.mid(queryStart + 1));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // Items come in the order written, so "?a=1&a=2" stores 1 and skips the 2.
            if (!state.query.contains(key))
                state.query.insert(key, value);
        }
    }
    state.payload = std::move(payload);
    return state;
}
