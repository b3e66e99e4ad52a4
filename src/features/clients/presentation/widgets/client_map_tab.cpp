#include "features/clients/presentation/widgets/client_map_tab.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClientMapTab::ClientMapTab(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapView(m_settings);
    m_map->setZoomLimits(5, 18);
    m_map->setCamera(m_settings.home, 12);
    m_map->setGesturesEnabled(true);
    layout->addWidget(m_map);

    auto *legend = new MapLegend;
    m_companies = legend->addLine(u"business"_s, companyColor);
    m_private = legend->addLine(u"person_pin"_s, privateColor);
    m_total = legend->addLine(u"people"_s, AppTheme::scheme().onSurfaceVariant);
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
    MapMarker home =
        MapMarker::tag(m_settings.home, u"Homebase"_s, u"home"_s, homeColor, MapMarker::homeTagBox, 28);
    home.id = u"home"_s;
    home.tappable = false;
    markers.append(home);
    int companies = 0;
    for (const auto &client : clients) {
        if (client.isCompany)
            ++companies;
        MapMarker marker =
            MapMarker::tag(GeoPoint{client.latitude, client.longitude}, client.displayName(),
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
