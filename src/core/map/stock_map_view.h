#pragma once
#include "core/map/geo_point.h"
#include "core/map/map_settings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class MapView;
class QLabel;

// Where a stock of items stands: at the home yard, or grouped by the site they are on.
struct StockSiteGroup {
    QString siteId;
    QString nickname;
    GeoPoint position; // of the group's first item's site
    int count = 0;
    bool operator==(const StockSiteGroup &) const = default;
};
struct StockPlacement {
    int atHome = 0;
    QList<StockSiteGroup> sites; // in the order of their first items
    int onSites = 0;             // all groups together
    int total = 0;               // also the items that are neither at home nor on a known site
    bool operator==(const StockPlacement &) const = default;
};

// One pass over items that have isAtHomebase, currentSiteId and an optional expanded currentSite
// (nickname, latitude, longitude). An item at the home yard counts there even with a site set; one
// that is neither at home nor on an expanded site counts only in the total.
template <class T> StockPlacement placeStock(const QList<T> &items)
{
    StockPlacement placement;
    placement.total = int(items.size());
    QHash<QString, qsizetype> groupOf;
    for (const auto &item : items) {
        if (item.isAtHomebase) {
            ++placement.atHome;
            continue;
        }
        if (!item.currentSite)
            continue;
        ++placement.onSites;
        auto found = groupOf.constFind(item.currentSiteId);
        if (found == groupOf.cend()) {
            found = groupOf.insert(item.currentSiteId, placement.sites.size());
            placement.sites.append(
                StockSiteGroup{item.currentSiteId, item.currentSite->nickname,
                               GeoPoint{item.currentSite->latitude, item.currentSite->longitude}, 0});
        }
        ++placement.sites[*found].count;
    }
    return placement;
}

// The stock on a map around the home yard: the home marker with its count, one marker per site
// with a position, and a legend. A site without a position gets no marker; its items count as
// "ohne GPS".
class StockMapView : public QWidget
{
    Q_OBJECT
public:
    // itemIcon: the symbol of one item (a tool, a container) on the markers and in the legend.
    StockMapView(MapSettings settings, QString itemIcon, QWidget *parent = nullptr);

    void setPlacement(const StockPlacement &placement);
    MapView *map() const { return m_map; }
    QStringList legendTexts() const;

Q_SIGNALS:
    void siteTapped(const QString &siteId);

private:
    MapSettings m_settings;
    QString m_itemIcon;
    MapView *m_map;
    QLabel *m_home;
    QLabel *m_sites;
    QLabel *m_total;
    QWidget *m_unplacedRow;
    QLabel *m_unplaced;
};
