#pragma once
#include <QCache>
#include <QImage>
#include <QString>
#include <memory>

// Decoded map tiles in memory (images, not pixmaps: the shared cache may outlive the application object),
// keyed by their address, the least recently used dropped first once more than `capacity` tiles are held.
// Nothing is ever written to disk.
class TileCache
{
public:
    // 256 tiles of 256 x 256 pixels: about 64 MiB, some three full-screen views.
    static constexpr int defaultCapacity = 256;

    explicit TileCache(int capacity = defaultCapacity);

    // The cache every map of the process uses unless it is given one of its own.
    static std::shared_ptr<TileCache> shared();

    // The tile, marked as just used; null when it is not held.
    const QImage *find(const QString &url);
    void insert(const QString &url, const QImage &tile);
    bool contains(const QString &url) const { return m_tiles.contains(url); }
    int size() const { return int(m_tiles.size()); }
    int capacity() const { return int(m_tiles.maxCost()); }

private:
    QCache<QString, QImage> m_tiles;
};
