#pragma once
#include "support/recording_proxy.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace testsupport
{

// The query of the last request the proxy passed on.
inline QUrlQuery lastQuery(const RecordingProxy &proxy)
{
    return QUrlQuery(QUrl(QString::fromUtf8(proxy.requests().last().path)));
}

// One item of a query, decoded.
inline QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace testsupport
