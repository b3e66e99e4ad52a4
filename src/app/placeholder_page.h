#pragma once
#include "core/router/route_tree.h"

#include <QWidget>

// Stands in for a route's page until the page itself is built: the page's title and a short line.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(QString title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

private:
    QString m_title;
};

// A route (with its children) whose page is a PlaceholderPage with this title.
RouteDef placeholderRoute(QString path, QString title, QList<RouteDef> children = {});
// A record group: the list at `path`, with `new`, `:id` and `:id/edit` below it.
RouteDef placeholderRecordRoutes(QString path, QString listTitle, QString newTitle, QString recordTitle,
                                 QString editTitle);
