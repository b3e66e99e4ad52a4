/*
 * Finds the route for a path by a depth-first search with backtracking: a route consumes as many
 * segments as its own path has, and its children must match the rest. Steps are recorded on the
 * way down and parameters merged on the way back up.
 */
#include "core/router/route_tree.h"

#include <QUrl>

namespace
{

QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

bool matchInto(const QList<RouteDef> &routes, const QStringList &segments, qsizetype position,
               const QString &parentPattern, RouteMatch &match)
{
    for (const RouteDef &route : routes) {
        const QStringList own = segmentsOf(route.path);
        if (position + own.size() > segments.size())
            continue;
        QHash<QString, QString> params;
        bool fits = true;
        for (qsizetype i = 0; i < own.size() && fits; ++i) {
            const QString &segment = segments.at(position + i);
            if (own.at(i).startsWith(u':'))
                params.insert(own.at(i).mid(1), QUrl::fromPercentEncoding(segment.toUtf8()));
            else
                fits = own.at(i) == QUrl::fromPercentEncoding(segment.toUtf8());
        }
        if (!fits)
            continue;

        // The root contributes no segment, so "clients" below "/" gives "/clients" rather than
        // "//clients"; ":id" below that gives "/clients/:id".
        const QString pattern =
            own.isEmpty()
                ? (parentPattern.isEmpty() ? QStringLiteral("/") : parentPattern)
                : (parentPattern.endsWith(u'/') ? parentPattern : parentPattern + u'/') + own.join(u'/');
        const qsizetype next = position + own.size();
        match.steps.append({&route, pattern});
        if (next == segments.size() && route.build) {
            match.params.insert(params);
            return true;
        }
        if (next < segments.size() && matchInto(route.children, segments, next, pattern, match)) {
            // The inner routes have stored their parameters by now, so where a name occurs twice
            // the innermost value stays.
            for (auto it = params.cbegin(); it != params.cend(); ++it) {
                if (!match.params.contains(it.key()))
                    match.params.insert(it.key(), it.value());
            }
            return true;
        }
        // A dead end takes its step back before the next sibling is tried; otherwise the match
        // would list routes the path does not pass through.
        match.steps.removeLast();
    }
    return false;
}

} // namespace

std::optional<RouteMatch> matchRoutes(const QList<RouteDef> &routes, const QString &path)
{
    RouteMatch match;
    if (!path.startsWith(u'/') || !matchInto(routes, segmentsOf(path), 0, QString(), match))
        return std::nullopt;
    return match;
}
