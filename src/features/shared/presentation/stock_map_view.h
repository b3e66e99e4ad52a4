#pragma once
#include "core/map/map_settings.h"
#include "features/shared/presentation/stock_map.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

struct MapMarker;
class MapLegend;
class MapView;
class QLabel;

// Where a stock of items (containers, equipment) stands, on a map around the home yard: a pill at
// the home yard with its count, one marker per site with the number of items there, and a legend
// with the counts. A site without a position gets no marker; its items count as "Ohne GPS".
// Reads nothing itself: it shows the list it is given.
class StockMapView : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor homeColor{0xFFE91E63}; // pink
    static inline const QColor siteColor{0xFFFF9800}; // orange

    // itemIcon: the symbol of one item on the markers and before the legend's total.
    StockMapView(MapSettings settings, QString itemIcon, QWidget *parent = nullptr);

    template <class Item> void setItems(const QList<Item> &items) { setCounts(groupStock(items)); }
    void setCounts(StockMapCounts counts);

    MapView *mapView() const { return m_map; }
    const StockMapCounts &counts() const { return m_counts; }
    // "Heimatstandort: n", "Auf Baustellen: n", "Gesamt: n" and, when some, "Ohne GPS: n".
    QStringList legendLines() const;

Q_SIGNALS:
    // A site marker was tapped: the site as expanded on its group's first item.
    void siteTapped(const ConstructionSiteModel &site);

private:
    MapSettings m_settings;
    QString m_itemIcon;
    MapView *m_map;
    MapLegend *m_legend;
    QLabel *m_home;
    QLabel *m_onSites;
    QLabel *m_total;
    QLabel *m_noGps;
    StockMapCounts m_counts;
};

// The markers of the stock maps, for other maps that show the same places.
// The pink pill at the home yard with the home symbol, the count text and the item symbol.
MapMarker stockHomeMarker(GeoPoint position, const QString &count, const QString &itemIcon);
// A box in color with the site's nickname and, when count > 0, the item symbol with the count;
// a city symbol under it. Tappable, with the site's id.
MapMarker stockSiteMarker(const ConstructionSiteModel &site, int count, const QString &itemIcon,
                          QColor color);
