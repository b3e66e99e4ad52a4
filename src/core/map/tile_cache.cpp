/*
 * Keeps decoded tiles in a QCache at a cost of 1 each, so its cost limit is a number of tiles.
 */
#include "core/map/tile_cache.h"

TileCache::TileCache(int capacity) : m_tiles(qMax(1, capacity)) {}

std::shared_ptr<TileCache> TileCache::shared()
{
    static const auto cache = std::make_shared<TileCache>();
    return cache;
}

const QImage *TileCache::find(const QString &url)
{
    return m_tiles.object(url);
}

void TileCache::insert(const QString &url, const QImage &tile)
{
    // The cache owns this copy; replacing or dropping it leaves pointers from find dangling.
    m_tiles.insert(url, new QImage(tile), 1);
}
