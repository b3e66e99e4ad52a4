#pragma once
#include "core/router/route_state.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class PageContext;
class QWidget;

// Builds a route's page: provides the page's state holders on the context's scope and returns the
// page, without a parent (the router places it).
using PageBuilder = std::function<QWidget *(PageContext &context)>;

// One route. Top-level paths start with "/", a child's path is relative to its parent and may span
// several segments ("builder/:id"); a segment ":name" takes any one segment as a path parameter.
// Siblings are tried in the order listed, the first match wins.
struct RouteDef {
    QString path;
    PageBuilder build;
    QList<RouteDef> children;
};

// The routes a location passes through, outermost first: "/clients/c1/edit" gives the routes of
// "/clients", "/clients/:id" and "/clients/:id/edit".
struct RouteMatch {
    struct Step {
        const RouteDef *route;
        QString pattern; // the full path of this step ("/clients/:id")
    };
    QList<Step> steps;
    QHash<QString, QString> params;

    const RouteDef &route() const { return *steps.constLast().route; }
    QString pattern() const { return steps.constLast().pattern; }
};

// Matches by whole segments: "/equipment" never matches "/equipment-rentals". Empty segments are
// skipped ("/clients/" is "/clients"). A route without a builder takes no location of its own.
// The routes must outlive the match.
std::optional<RouteMatch> matchRoutes(const QList<RouteDef> &routes, const QString &path);
