#pragma once
// Shared by the map tests: a tile host of their own, settings that point at it, waiting.
#include "core/map/map_settings.h"
#include "support/tile_server.h"

#include <QTest>
#include <functional>

namespace maptest
{

inline const QString kUserAgent = QStringLiteral("de.brantel.test");
inline const GeoPoint kHome{51.3397, 12.3731};

inline MapSettings settingsFor(const testsupport::TileServer &server)
{
    return {server.url(), kUserAgent, kHome};
}

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace maptest
