#pragma once
#include "core/map/map_marker.h"
#include "core/map/map_settings.h"
#include "features/shared/data/models/construction_site_model.h"

#include <QList>
#include <QWidget>
#include <functional>

class MapView;

// The sites on a map around the home yard, each marker in its status colour, with a legend.
class SiteMapPanel : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const ConstructionSiteModel &site)>;

    SiteMapPanel(MapSettings settings, OpenHandler onOpen, QWidget *parent = nullptr);

    void setSites(QList<ConstructionSiteModel> sites);
    MapView *map() const { return m_map; }
    QWidget *legend() const { return m_legend; }

private:
    MapSettings m_settings;
    OpenHandler m_onOpen;
    QList<ConstructionSiteModel> m_sites;
    MapView *m_map;
    QWidget *m_legend;
};
