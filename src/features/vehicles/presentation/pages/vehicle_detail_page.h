#pragma once
#include "core/map/map_settings.h"
#include "features/vehicles/data/models/vehicle_model.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class MapView;
class QToolButton;
class QVBoxLayout;
class Router;
class VehicleListCubit;

// The page at /vehicles/:id: the vehicle it was given, with a small map when it has a position.
// It loads nothing; it deletes through its route's own, never-loaded list cubit.
class VehicleDetailPage : public QWidget
{
    Q_OBJECT
public:
    VehicleDetailPage(VehicleModel vehicle, std::shared_ptr<VehicleListCubit> cubit, Router &router,
                      MapSettings mapSettings = MapSettings::fromBuild(), QWidget *parent = nullptr);

    const VehicleModel &vehicle() const { return m_vehicle; }
    // The value of the row with that label; none when the page shows no such row.
    std::optional<QString> rowValue(const QString &label) const;
    QStringList headings() const;
    // Texts of the chips and boxes under "Kompatible Container", by group: "categories",
    // "types", "excluded", "additional".
    QStringList containerTexts(const QString &group) const;
    // The map, or none for a vehicle without a position.
    MapView *map() const { return m_map; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    bool isDeleting() const { return m_deleting; }

    void openEdit();
    // Asks first; the page closes only once the server has deleted the record.
    void askDelete();

private:
    void buildContent(QVBoxLayout *column);
    void buildCompatibility(QVBoxLayout *column);
    void setDeleting(bool deleting);

    VehicleModel m_vehicle;
    std::shared_ptr<VehicleListCubit> m_cubit;
    Router &m_router;
    MapView *m_map = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_delete = nullptr;
    bool m_deleting = false;
};
