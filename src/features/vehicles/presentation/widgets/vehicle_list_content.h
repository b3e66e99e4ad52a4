#pragma once
#include "core/map/map_settings.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class CardListView;
class EmptyPanel;
class MapView;
class QLabel;
class QStackedWidget;

// A truck for the types that move containers, a construction machine for the others.
QString vehicleIcon(VehicleType type);

// The given vehicles as cards, or "Keine Fahrzeuge vorhanden". It loads nothing; a tap hands the
// vehicle to the host, which opens it.
class VehicleListContent : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const VehicleModel &vehicle)>;

    explicit VehicleListContent(OpenHandler onOpen, QWidget *parent = nullptr);

    void setVehicles(QList<VehicleModel> vehicles);
    CardListView *listView() const { return m_list; }
    bool showsEmpty() const;

private:
    OpenHandler m_onOpen;
    QList<VehicleModel> m_vehicles;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
};

// The given vehicles on a map around the home yard: a marker for each that has a position, and
// how many have one and how many do not.
class VehicleMapContent : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const VehicleModel &vehicle)>;

    VehicleMapContent(MapSettings settings, OpenHandler onOpen, QWidget *parent = nullptr);

    void setVehicles(QList<VehicleModel> vehicles);
    MapView *map() const { return m_map; }
    QString withGpsText() const;
    QString withoutGpsText() const;

private:
    MapSettings m_settings;
    OpenHandler m_onOpen;
    QList<VehicleModel> m_vehicles;
    MapView *m_map;
    QLabel *m_withGps;
    QLabel *m_withoutGps;
};
