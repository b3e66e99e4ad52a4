/*
 * Shows equipment either as a list of cards with an empty panel behind it, or on the stock map.
 * setEquipment keeps the items in m_equipment and builds one card row per item in the same order;
 * the tap handler uses the row number to find the item again, so rows and items must be replaced
 * together. Taps go to the handlers the host passed in, and an empty handler makes a tap do
 * nothing.
 */
#include "features/equipment/presentation/widgets/equipment_list_content.h"

#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CardSpec equipmentCard(const EquipmentModel &item)
{
    // Only shades follows the item's own status; the rentable and category tags borrow the shades
    // of two fixed statuses, so they look the same on every card.
    const auto shades = equipmentStatusShades(item.status);
    const auto rentable = equipmentStatusShades(EquipmentStatus::verfuegbar);
    const auto category = equipmentStatusShades(EquipmentStatus::imEinsatz);
    CardSpec card;
    card.avatarIcon = kEquipmentIcon;
    card.avatarTint = shades.dark;
    card.title = item.identifier;
    if (item.isRentable)
        card.titleTags = {CardChip{u"Vermietbar"_s, rentable.light, rentable.dark}};
    card.subtitles = {item.name, equipmentPlaceText(item)};
    card.subtitleTags = {{CardChip{displayName(item.category), category.light, category.dark}},
                         {CardChip{displayName(item.status), shades.light, shades.dark}}};
    card.subtitleIcons = {QString(), item.isAtHomebase ? u"home"_s : u"place"_s};
    card.trailingIcon = u"chevron_right"_s;
    return card;
}

QString equipmentPlaceText(const EquipmentModel &item)
{
    // The home yard is checked first, so it wins even if a site is also set.
    if (item.isAtHomebase)
        return u"Homebase (Vorlin Recycling)"_s;
    return item.currentSite ? item.currentSite->nickname : u"Unbekannt"_s;
}

EquipmentListContent::EquipmentListContent(OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    m_list = new CardListView;
    m_list->setAccessibleName(u"Geräte"_s);
    m_faces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(kEquipmentIcon, u"Keine Geräte vorhanden"_s);
    m_faces->addWidget(m_empty);
    layout->addWidget(m_faces);
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_equipment.size() && m_onOpen)
            m_onOpen(m_equipment.at(row));
    });
    // Runs last because it needs both pages and the list model; it makes the empty panel the first
    // face shown.
    setEquipment({});
}

void EquipmentListContent::setEquipment(QList<EquipmentModel> equipment)
{
    m_equipment = std::move(equipment);
    QList<CardListModel::Row> rows;
    rows.reserve(m_equipment.size());
    for (const auto &item : std::as_const(m_equipment))
        rows.append({item.id, equipmentCard(item)});
    m_list->cardModel()->setRows(std::move(rows));
    // The stack's page is the NarrowBody around m_list, not m_list itself. It is fetched as
    // widget(0), which holds as long as the list page is added first.
    m_faces->setCurrentWidget(m_equipment.isEmpty() ? static_cast<QWidget *>(m_empty) : m_faces->widget(0));
}

bool EquipmentListContent::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}

EquipmentMapContent::EquipmentMapContent(MapSettings settings, SiteHandler onSite, QWidget *parent)
    : StockMapView(std::move(settings), kEquipmentIcon, parent)
{
    connect(this, &StockMapView::siteTapped, this,
            [onSite = std::move(onSite)](const ConstructionSiteModel &site) {
                if (onSite)
                    onSite(site);
            });
}
