/*
 * Draws clients as tags on a map beside a home marker and counts them in a legend. The constructor
 * builds map and legend and wires taps to the clientTapped signal; setClients() then replaces
 * markers, counts and the kept list together, so the three agree.
 */
#include "features/clients/presentation/widgets/client_map_tab.h"

#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/map/page_maps.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QLabel>

using namespace Qt::StringLiterals;

ClientMapTab::ClientMapTab(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    m_map = addListMap(this, m_settings);
    m_map->setGesturesEnabled(true);

    auto *legend = new MapLegend;
    m_companies = legend->addLine(u"business"_s, companyColor);
    m_private = legend->addLine(u"person_pin"_s, privateColor);
    m_total = legend->addLine(u"people"_s, AppTheme::scheme().onSurfaceVariant);
    addMapLegend(m_map, legend);
    // The handler gets the address of m_clients, so setClients() must go on assigning to this same
    // member.
    onRecordTapped(m_map, this, &m_clients,
                   [this](const ClientModel &client) { Q_EMIT clientTapped(client); });
    // Puts the home marker and zero counts in place; it needs the legend labels created above.
    setClients({});
}

void ClientMapTab::setClients(const QList<ClientModel> &clients)
{
    m_clients = clients;
    QList<MapMarker> markers;
    // One more than the clients, for the home marker.
    markers.reserve(clients.size() + 1);
    markers.append(homeBaseMarker(m_settings.home, u"home"_s));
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
    // Taken as the remainder, so both groups add up to the total: 12 clients with 5 companies give
    // 5, 7 and 12.
    m_private->setText(u"Privat (%1)"_s.arg(clients.size() - companies));
    m_total->setText(u"Gesamt: %1"_s.arg(clients.size()));
}

QStringList ClientMapTab::legendLines() const
{
    return {m_companies->text(), m_private->text(), m_total->text()};
}
