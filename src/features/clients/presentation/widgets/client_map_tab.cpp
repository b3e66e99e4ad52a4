#include "features/clients/presentation/widgets/client_map_tab.h"

#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QLabel *iconLabel(const QString &icon, const QColor &color)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, 18, IconStyle::Filled));
    return label;
}

} // namespace

ClientMapTab::ClientMapTab(MapSettings settings, QWidget *parent) : QWidget(parent), m_settings(std::move(settings))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    layout->addWidget(m_map);

    auto *legend = new QFrame;
    legend->setProperty("card", true);
    legend->setAccessibleName(u"Legende"_s);
    auto *grid = new QGridLayout(legend);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    auto *title = new QLabel(u"Legende"_s);
    title->setProperty("bold", true);
    grid->addWidget(title, 0, 0, 1, 2);
    m_companies = new QLabel;
    m_private = new QLabel;
    m_total = new QLabel;
    grid->addWidget(iconLabel(u"business"_s, companyColor), 1, 0);
    grid->addWidget(m_companies, 1, 1);
    grid->addWidget(iconLabel(u"person_pin"_s, privateColor), 2, 0);
    grid->addWidget(m_private, 2, 1);
    grid->addWidget(iconLabel(u"people"_s, AppTheme::scheme().onSurfaceVariant), 3, 0);
    grid->addWidget(m_total, 3, 1);
    m_map->addOverlay(legend, Qt::AlignLeft | Qt::AlignTop, QMargins(16, 16, 16, 16));

    connect(m_map, &MapView::markerTapped, this, [this](int, const QString &id) {
        for (const auto &client : std::as_const(m_clients))
            if (client.id == id) {
                Q_EMIT clientTapped(client);
                return;
            }
    });
    setClients({});
}

void ClientMapTab::setClients(const QList<ClientModel> &clients)
{
    m_clients = clients;
    QList<MapMarker> markers;
    markers.reserve(clients.size() + 1);
    MapMarker home = MapMarker::tag(m_settings.home, u"Homebase"_s, u"home"_s, homeColor, MapMarker::homeTagBox, 28);
    home.id = u"home"_s;
    home.tappable = false;
    markers.append(home);
    int companies = 0;
    for (const auto &client : clients) {
        if (client.isCompany)
            ++companies;
        MapMarker marker = MapMarker::tag(GeoPoint{client.latitude, client.longitude}, client.displayName(),
                                          client.isCompany ? u"business"_s : u"person_pin"_s,
                                          client.isCompany ? companyColor : privateColor, MapMarker::siteBox, 28);
        marker.id = client.id;
        markers.append(std::move(marker));
    }
    m_map->setMarkers(std::move(markers));
    m_companies->setText(u"Firmen (%1)"_s.arg(companies));
    m_private->setText(u"Privat (%1)"_s.arg(clients.size() - companies));
    m_total->setText(u"Gesamt: %1"_s.arg(clients.size()));
}

QStringList ClientMapTab::legendLines() const
{
    return {m_companies->text(), m_private->text(), m_total->text()};
}
