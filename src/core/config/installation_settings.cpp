/*
 * Gathers the build-time values into one settings object and builds route planner links from a
 * host and a position.
 */
#include "core/config/installation_settings.h"

#include "core/config/build_settings.h"

#include <QLocale>
#include <QUrlQuery>

namespace
{

QString coordinate(double value)
{
    // The shortest text that reads back as the same double: 51.5 stays "51.5", while 52 gives "52"
    // and becomes "52.0". A text with an exponent, such as "1e-05", is left alone.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QUrl routePlannerLink(const QUrl &host, double latitude, double longitude)
{
    // Works on a copy; a path or query the host address already had is replaced.
    QUrl link = host;
    link.setPath(QStringLiteral("/maps/dir/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("destination"), coordinate(latitude) + u',' + coordinate(longitude));
    link.setQuery(query);
    return link;
}

InstallationSettings InstallationSettings::fromBuild()
{
    InstallationSettings settings;
    settings.serverUrl = QUrl(QString::fromUtf8(brantel::build::serverUrl));
    settings.tileHost = QUrl(QString::fromUtf8(brantel::build::tileUrl));
    settings.routePlanner = QUrl(QString::fromUtf8(brantel::build::routePlannerUrl));
    settings.appId = QString::fromUtf8(brantel::build::appId);
    settings.homeLatitude = brantel::build::homeLatitude;
    settings.homeLongitude = brantel::build::homeLongitude;
    settings.defaultScaleHost = QString::fromUtf8(brantel::build::defaultScaleHost);
    settings.defaultScalePort = brantel::build::defaultScalePort;
    return settings;
}
