#include "features/equipment/presentation/widgets/equipment_list_content.h"

#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kLightGreen = QColor::fromRgba(0xFFE8F5E9);
const QColor kBlue = QColor::fromRgba(0xFF1565C0);
const QColor kLightBlue = QColor::fromRgba(0xFFE3F2FD);

CardSpec equipmentCard(const EquipmentModel &item)
{
    const auto shades = equipmentStatusShades(item.status);
    CardSpec card;
    card.avatarIcon = kEquipmentIcon;
    card.avatarTint = shades.dark;
    card.title = item.identifier;
    card.subtitles = {item.name, equipmentPlaceText(item)};
    card.chips = {CardChip{displayName(item.category), kLightBlue, kBlue},
                  CardChip{displayName(item.status), shades.light, shades.dark}};
    if (item.isRentable)
        card.chips.append(CardChip{u"Vermietbar"_s, kLightGreen, kGreen});
    card.trailingIcon = u"chevron_right"_s;
    return card;
}

} // namespace

EquipmentStatusShades equipmentStatusShades(EquipmentStatus status)
{
    switch (status) {
    case EquipmentStatus::verfuegbar:
        return {kGreen, kLightGreen};
    case EquipmentStatus::imEinsatz:
        return {kBlue, kLightBlue};
    case EquipmentStatus::vermietet:
        return {QColor::fromRgba(0xFFE65100), QColor::fromRgba(0xFFFFF3E0)};
    case EquipmentStatus::inWartung:
        break;
    }
    return {QColor::fromRgba(0xFF616161), QColor::fromRgba(0xFFEEEEEE)};
}

QString equipmentPlaceText(const EquipmentModel &item)
{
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
