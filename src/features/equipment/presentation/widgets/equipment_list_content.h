#pragma once
#include "core/map/map_settings.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/presentation/stock_map_view.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class CardListView;
class EmptyPanel;
class QStackedWidget;

// The symbol of one piece of equipment.
inline const QString kEquipmentIcon = QStringLiteral("construction");

// The card of one item.
CardSpec equipmentCard(const EquipmentModel &item);
// Where the item stands, as text: the home yard, the expanded site's nickname, or "Unbekannt".
QString equipmentPlaceText(const EquipmentModel &item);

// The given items as cards, or "Keine Geräte vorhanden". It loads and filters nothing; a tap
// hands the item to the host, which opens it.
class EquipmentListContent : public QWidget
{
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const EquipmentModel &item)>;

    explicit EquipmentListContent(OpenHandler onOpen, QWidget *parent = nullptr);

    void setEquipment(QList<EquipmentModel> equipment);
    CardListView *listView() const { return m_list; }
    bool showsEmpty() const;

private:
    OpenHandler m_onOpen;
    QList<EquipmentModel> m_equipment;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
};

// The given items on the stock map: at the home yard, per site, and the legend. A tap on a site
// hands its site to the host.
class EquipmentMapContent : public StockMapView
{
    Q_OBJECT
public:
    using SiteHandler = std::function<void(const ConstructionSiteModel &site)>;

    EquipmentMapContent(MapSettings settings, SiteHandler onSite, QWidget *parent = nullptr);

    void setEquipment(const QList<EquipmentModel> &equipment) { setItems(equipment); }
    StockMapView *stockMap() { return this; }
};
