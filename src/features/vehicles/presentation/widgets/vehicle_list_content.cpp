/*
 * Shows the same kind of vehicle list in two ways, as cards and as map markers. In both contents
 * setVehicles keeps the list as a member and rebuilds the display from it, and a tap ends in the
 * handler given by the host. Both constructors finish with an empty list, so the empty panel, the
 * markers and the counters are set before the host hands anything over. vehicleIcon serves both,
 * so a type has the same icon on its card and on its marker.
 */
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

#include "core/map/page_maps.h"
#include "core/map/placed_markers.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kVehicleBlue = StatusColors::blue;
const QColor kGpsGreen = StatusColors::green;

CardSpec vehicleCard(const VehicleModel &vehicle)
{
    const auto &scheme = AppTheme::scheme();
    CardSpec card;
    card.avatarIcon = vehicleIcon(vehicle.type);
    card.avatarTint = scheme.primary;
    card.title = vehicle.nickname;
    card.subtitles = {displayName(vehicle.type)};
    // Without a driver the card has one subtitle, the type, and no blank second line.
    if (vehicle.assignedUserName)
        card.subtitles.append(u"Zugewiesener Fahrer: "_s + *vehicle.assignedUserName);
    // Without a position the place stays empty: a crossed-out icon on every card would be noise.
    if (vehicle.hasPosition()) {
        card.trailingIcon = u"gps_fixed"_s;
        card.trailingColor = kGpsGreen;
    }
    return card;
}

QWidget *counterRow(const QString &icon, const QColor &color, QLabel *text)
{
    // The row has no parent yet. Its layout makes symbol and text its children, and the caller's
    // addWidget then gives the row itself an owner.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(icon, color, 20));
    line->addWidget(symbol);
    line->addWidget(text);
    line->addStretch();
    return row;
}

} // namespace

QString vehicleIcon(VehicleType type)
{
    // There is no default case, so a compiler that checks enum switches can point out a type added
    // later. The second group breaks out to the return below.
    switch (type) {
    case VehicleType::abroller:
    case VehicleType::absetzer:
    case VehicleType::sattelschlepper:
        return u"local_shipping"_s;
    case VehicleType::abkipper:
    case VehicleType::ladegreifer:
    case VehicleType::tieflader:
    case VehicleType::mietpark:
        break;
    }
    return u"construction"_s;
}

VehicleListContent::VehicleListContent(OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    m_list = new CardListView;
    // The wrapped list must be added first: no member holds the NarrowBody, and setVehicles finds
    // it as page 0.
    m_faces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(u"local_shipping"_s, u"Keine Fahrzeuge vorhanden"_s);
    m_faces->addWidget(m_empty);
    layout->addWidget(m_faces);
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        // The row number is a position in m_vehicles. A row out of range or an empty handler makes
        // the tap do nothing.
        if (row >= 0 && row < m_vehicles.size() && m_onOpen)
            m_onOpen(m_vehicles.at(row));
    });
    setVehicles({});
}

void VehicleListContent::setVehicles(QList<VehicleModel> vehicles)
{
    m_vehicles = std::move(vehicles);
    QList<CardListModel::Row> rows;
    rows.reserve(m_vehicles.size());
    // Rows follow the order of m_vehicles, which the tap handler relies on: card row 2 must be
    // m_vehicles.at(2).
    for (const auto &vehicle : std::as_const(m_vehicles))
        rows.append({vehicle.id, vehicleCard(vehicle)});
    m_list->cardModel()->setRows(std::move(rows));
    m_faces->setCurrentWidget(m_vehicles.isEmpty() ? static_cast<QWidget *>(m_empty) : m_faces->widget(0));
}

bool VehicleListContent::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}

VehicleMapContent::VehicleMapContent(MapSettings settings, OpenHandler onOpen, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onOpen(std::move(onOpen))
{
    m_map = addListMap(this, m_settings);

    // The counter rows go into the column; the card around it goes on the map as its legend.
    const auto [counters, column] = makeMapCard(u"Fahrzeuge mit und ohne GPS"_s);
    m_withGps = new QLabel;
    m_withGps->setProperty("textStyle", u"bodySmall"_s);
    m_withoutGps = new QLabel;
    m_withoutGps->setProperty("textStyle", u"bodySmall"_s);
    column->addWidget(counterRow(u"local_shipping"_s, kVehicleBlue, m_withGps));
    column->addWidget(counterRow(u"gps_off"_s, AppTheme::scheme().onSurfaceVariant, m_withoutGps));
    addMapLegend(m_map, counters);
    // This gets the address of m_vehicles, not a copy. setVehicles assigns into that same member,
    // so the address holds for the widget's lifetime.
    onRecordTapped(m_map, this, &m_vehicles, [this](const VehicleModel &vehicle) {
        if (m_onOpen)
            m_onOpen(vehicle);
    });
    // Comes last, since setVehicles writes to the map and to both labels, which have to exist by
    // then.
    setVehicles({});
}

void VehicleMapContent::setVehicles(QList<VehicleModel> vehicles)
{
    m_vehicles = std::move(vehicles);
    // The yard's marker is there even for an empty list; its id is a fixed text, not a record id.
    QList<MapMarker> markers{homeBaseMarker(m_settings.home, u"__home__"_s)};
    const int placed = appendPlacedMarkers(
        markers, m_vehicles,
        [](const VehicleModel &vehicle) {
            return GeoPoint{vehicle.latitude, vehicle.longitude};
        },
        [](const VehicleModel &vehicle, GeoPoint where) {
            MapMarker marker =
                MapMarker::tag(where, vehicle.nickname, vehicleIcon(vehicle.type), kVehicleBlue,
                               MapMarker::vehicleBox, 24, vehicle.assignedUserName.value_or(QString()));
            marker.id = vehicle.id;
            return marker;
        });
    m_map->setMarkers(std::move(markers));
    m_withGps->setText(u"%1 mit GPS"_s.arg(placed));
    // The rest of the list, so both counts add up to its size: 5 vehicles with 3 placed read "3
    // mit GPS" and "2 ohne GPS".
    m_withoutGps->setText(u"%1 ohne GPS"_s.arg(m_vehicles.size() - placed));
}

QString VehicleMapContent::withGpsText() const
{
    return m_withGps->text();
}

QString VehicleMapContent::withoutGpsText() const
{
    return m_withoutGps->text();
}
