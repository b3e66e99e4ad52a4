#pragma once
// Shared by the map tests: a tile host of their own, settings that point at it, waiting.
#include "core/map/map_settings.h"
#include "support/tile_server.h"
#include "support/wait.h"

namespace maptest
{

inline const QString kUserAgent = QStringLiteral("de.brantel.test");
inline const GeoPoint kHome{51.3397, 12.3731};

inline MapSettings settingsFor(const testsupport::TileServer &server)
{
    return {server.url(), kUserAgent, kHome};
}

using testsupport::waitFor;

} // namespace maptest
