#pragma once
#include "core/map/map_settings.h"
#include "features/containers/data/models/container_model.h"
#include "features/containers/presentation/widgets/stock_map.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class MapLegend;
class MapView;
class QLabel;

// The container stock on a map: a pill at the home yard with its count, one marker per site with
// the containers there, and a legend with the counts. Reads nothing itself.
class ContainerMapContent : public QWidget
{
    Q_OBJECT
public:
    static inline const QColor homeColor{0xFFE91E63}; // pink
    static inline const QColor siteColor{0xFFFF9800}; // orange

    explicit ContainerMapContent(MapSettings settings, QWidget *parent = nullptr);

    void setContainers(const QList<ContainerModel> &containers);
    MapView *mapView() const { return m_map; }
    const StockMapCounts &counts() const { return m_counts; }
    // "Heimatstandort: n", "Auf Baustellen: n", "Gesamt: n" and, when some, "Ohne GPS: n".
    QStringList legendLines() const;

Q_SIGNALS:
    void siteTapped(const ConstructionSiteModel &site);

private:
    MapSettings m_settings;
    MapView *m_map;
    QLabel *m_home;
    QLabel *m_onSites;
    QLabel *m_total;
    MapLegend *m_legend;
    QLabel *m_noGps;
    StockMapCounts m_counts;
};
