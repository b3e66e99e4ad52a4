/*
 * Shows a pannable, zoomable tile map in a widget, with painted markers and overlay widgets on
 * top. The camera is a centre in unit world coordinates (0 to 1 on each axis) plus a zoom; after
 * construction it changes through moveCamera(), which clamps it, refreshes the tiles, repaints and
 * signals. refreshTiles() requests missing tiles, tileArrived() puts them into the tile cache, and
 * painting reads that cache without ever starting a request. The marker list and the placed
 * markers run in parallel by index, and a marker's texts and image keys are made when it first
 * comes into view.
 */
#include "core/map/map_view.h"

#include "core/map/web_mercator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace
{

const QColor kBackground(0xFFE0E0E0);
// Measured on m_clock. No timer fires when it runs out: the retry comes with the next
// refreshTiles(), for instance after a camera move or a resize.
constexpr qint64 kRetryFailedAfterMs = 30000;
constexpr int kTransferTimeoutMs = 30000;
// Drawn marker images are kept up to this many bytes per view (some 1,100 tags of 120 x 60).
constexpr int kMarkerImageBudget = 32 * 1024 * 1024;

// Apart from the keys of shared looks and tag bodies.
QString ownImageKey(const QString &cacheKey)
{
    return QStringLiteral("own|") + cacheKey;
}

// Brings a position back into the world: x wraps around, y stops at the edge. fmod keeps the sign,
// so x = -0.25 stays -0.25 and needs the added 1 to become 0.75, while 1.25 gives 0.25 directly.
QPointF wrapUnit(QPointF unit)
{
    double x = std::fmod(unit.x(), 1.0);
    if (x < 0)
        x += 1.0;
    return {x, std::clamp(unit.y(), 0.0, 1.0)};
}

} // namespace

MapView::MapView(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_cache(TileCache::shared()),
      m_network(new QNetworkAccessManager(this)), m_markerImages(kMarkerImageBudget)
{
    // tileUrl() puts its own slash after the base, so a trailing one here would double it.
    m_tileBase = m_settings.tileHost.toString(QUrl::StripTrailingSlash);
    // Set directly rather than through moveCamera(), so that construction neither requests tiles
    // nor emits a signal.
    m_centerUnit = webmercator::toUnit(m_settings.home);
    m_clock.start();
    setAccessibleName(QStringLiteral("Karte"));
    // Qt then does not clear the widget before painting, so paintEvent() must cover the whole rect
    // itself; it does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setMinimumSize(1, 1);
}

MapView::~MapView()
{
    // abort() emits finished() at once. Without the disconnect before it, tileArrived() would run
    // in a half-destroyed view and change m_pending during this loop.
    for (QNetworkReply *reply : std::as_const(m_pending)) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    m_pending.clear();
}

void MapView::setTileCache(std::shared_ptr<TileCache> cache)
{
    // Null goes back to the shared cache. Requests already under way go on, and their tiles land
    // in the new cache.
    m_cache = cache ? std::move(cache) : TileCache::shared();
    refreshTiles();
    update();
}

// --- camera ---------------------------------------------------------------------------------------

void MapView::setCamera(GeoPoint center, double zoom)
{
    // An explicit camera replaces a fit that is still waiting for the view's size; otherwise the
    // next resize would move the map away again.
    m_pendingFit.reset();
    moveCamera(webmercator::toUnit(center), zoom);
}

GeoPoint MapView::center() const
{
    return webmercator::fromUnit(m_centerUnit);
}

void MapView::setZoomLimits(double minZoom, double maxZoom)
{
    // Limits given in the wrong order are swapped, because std::clamp needs low <= high. The call
    // below brings the current zoom inside the new range.
    m_minZoom = std::min(minZoom, maxZoom);
    m_maxZoom = std::max(minZoom, maxZoom);
    moveCamera(m_centerUnit, m_zoom);
}

void MapView::moveCamera(QPointF centerUnit, double zoom)
{
    const QPointF unit = wrapUnit(centerUnit);
    const double clamped = std::clamp(zoom, m_minZoom, m_maxZoom);
    // Compared after wrapping and clamping, so that zooming on at a limit causes no repaint and no
    // signal.
    if (unit == m_centerUnit && clamped == m_zoom)
        return;
    m_centerUnit = unit;
    m_zoom = clamped;
    refreshTiles();
    update();
    Q_EMIT cameraChanged();
}

void MapView::fitPoints(const QList<GeoPoint> &points, int padding)
{
    if (points.isEmpty())
        return;
    // Without a real size there is no room to compute a zoom from. Only the latest request is
    // kept, and resizeEvent() runs it.
    if (width() <= 1 || height() <= 1) {
        m_pendingFit = qMakePair(points, padding);
        return;
    }
    m_pendingFit.reset();
    QPointF low = webmercator::toUnit(points.first());
    QPointF high = low;
    for (const GeoPoint &point : points) {
        const QPointF unit = webmercator::toUnit(point);
        low = {std::min(low.x(), unit.x()), std::min(low.y(), unit.y())};
        high = {std::max(high.x(), unit.x()), std::max(high.y(), unit.y())};
    }
    const double spanX = high.x() - low.x();
    const double spanY = high.y() - low.y();
    // The zoom solves span * tileSize * 2^zoom = room. With a width of 896 and a padding of 48 the
    // room is 800; if tileSize is 256, a span of 1/1024 of the world gives log2(800 / 0.25), about
    // 11.64. The narrower axis decides. The lower bound of 1 keeps log2 defined when the padding
    // uses up the view, and moveCamera() raises a result below the minimum zoom.
    const double roomX = std::max(1, width() - 2 * padding);
    const double roomY = std::max(1, height() - 2 * padding);
    // Points that coincide fit at any zoom: take the deepest allowed.
    double zoom = m_maxZoom;
    if (spanX > 0)
        zoom = std::min(zoom, std::log2(roomX / (spanX * webmercator::tileSize)));
    if (spanY > 0)
        zoom = std::min(zoom, std::log2(roomY / (spanY * webmercator::tileSize)));
    moveCamera((low + high) / 2, zoom);
}

QPointF MapView::screenPosition(GeoPoint point) const
{
    const double world = webmercator::worldSize(m_zoom);
    return (webmercator::toUnit(point) - m_centerUnit) * world + QPointF(width() / 2.0, height() / 2.0);
}

GeoPoint MapView::geoPosition(QPointF widgetPoint) const
{
    const double world = webmercator::worldSize(m_zoom);
    const QPointF unit = m_centerUnit + (widgetPoint - QPointF(width() / 2.0, height() / 2.0)) / world;
    // A point beside the world's left or right edge gives the position on the repeated world; one
    // above or below gives the edge.
    const QPointF wrapped = wrapUnit(unit);
    return webmercator::fromUnit(wrapped);
}

void MapView::zoomAround(QPointF widgetPoint, double zoom)
{
    const double clamped = std::clamp(zoom, m_minZoom, m_maxZoom);
    const QPointF offset = widgetPoint - QPointF(width() / 2.0, height() / 2.0);
    const QPointF anchor = m_centerUnit + offset / webmercator::worldSize(m_zoom);
    moveCamera(anchor - offset / webmercator::worldSize(clamped), clamped);
}

// --- tiles ----------------------------------------------------------------------------------------

int MapView::tileZoom() const
{
    // The nearest whole level keeps the scaling small: 12.4 draws level 12 enlarged by 2^0.4,
    // about 1.32, and 12.5 draws level 13 reduced to about 0.71. Beyond the native maximum the
    // deepest tiles are enlarged further.
    return std::clamp(int(std::lround(m_zoom)), 0, webmercator::nativeMaxZoom);
}

QString MapView::tileUrl(int z, int x, int y) const
{
    return m_tileBase + QStringLiteral("/%1/%2/%3.png").arg(z).arg(x).arg(y);
}

QList<MapView::Tile> MapView::coveringTiles() const
{
    QList<Tile> tiles;
    if (width() <= 0 || height() <= 0)
        return tiles;
    const int z = tileZoom();
    const int count = 1 << z;
    const double side = webmercator::tileSize * std::exp2(m_zoom - z);
    // Where the world's top left corner lies in widget pixels; it is usually far outside the view.
    const QPointF origin = QPointF(width() / 2.0, height() / 2.0) - m_centerUnit * (side * count);
    // With an origin of -300, a side of 256 and a width of 800, the columns run from floor(1.17) =
    // 1 to ceil(4.30) - 1 = 4. Columns may run past the world and are wrapped below; rows do not
    // repeat, so they are cut to 0 .. count - 1.
    const int firstX = int(std::floor(-origin.x() / side));
    const int lastX = int(std::ceil((width() - origin.x()) / side)) - 1;
    const int firstY = std::max(0, int(std::floor(-origin.y() / side)));
    const int lastY = std::min(count - 1, int(std::ceil((height() - origin.y()) / side)) - 1);
    // A world narrower than the view would show a tile twice; one copy is enough.
    const int spanX = std::min(lastX - firstX + 1, count);
    for (int y = firstY; y <= lastY; ++y) {
        for (int i = 0; i < spanX; ++i) {
            const int x = firstX + i;
            // % keeps the sign of its left operand: with 8 columns, x = -1 gives -1, then 7 after
            // adding count. The target rectangle still uses the unwrapped x, so that the tile
            // lands where it is seen.
            const int wrapped = ((x % count) + count) % count;
            tiles.append({z, wrapped, y, QRectF(origin.x() + x * side, origin.y() + y * side, side, side)});
        }
    }
    // Nearest to the middle first: those are fetched first.
    const QPointF middle(width() / 2.0, height() / 2.0);
    // Squared distances sort in the same order and need no square root.
    std::sort(tiles.begin(), tiles.end(), [&](const Tile &a, const Tile &b) {
        const QPointF da = a.target.center() - middle, db = b.target.center() - middle;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    return tiles;
}

QStringList MapView::visibleTileUrls() const
{
    QStringList urls;
    for (const Tile &tile : coveringTiles())
        urls.append(tileUrl(tile.z, tile.x, tile.y));
    return urls;
}

QStringList MapView::pendingTileUrls() const
{
    return m_pending.keys();
}

void MapView::refreshTiles()
{
    // A hidden view fetches nothing; showEvent() calls this again once it is visible.
    if (!isVisible())
        return;
    const QStringList wanted = visibleTileUrls();
    // What the view has moved away from is no longer worth the wait.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply *reply = it.value();
        // Taken out of the table and disconnected before abort(), whose immediate finished() would
        // otherwise enter tileArrived() and record a failure for a tile that was merely dropped.
        it = m_pending.erase(it);
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    for (const QString &url : wanted) {
        if (m_pending.contains(url) || m_cache->contains(url))
            continue;
        // A tile that failed recently is left alone, so that dragging the map does not send the
        // same failing request with every move.
        if (const auto failed = m_failedAt.constFind(url);
            failed != m_failedAt.cend() && m_clock.elapsed() - *failed < kRetryFailedAfterMs)
            continue;
        request(url);
    }
}

void MapView::request(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    // A stalled transfer ends in finished() with an error, so its address leaves m_pending and can
    // be requested again later.
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_pending.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { tileArrived(reply, url); });
}

void MapView::tileArrived(QNetworkReply *reply, const QString &url)
{
    reply->deleteLater();
    // Only the reply registered for this address may change the state. It is already scheduled for
    // deletion above, so each return below is free to leave it.
    if (m_pending.value(url) != reply)
        return;
    m_pending.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage tile;
    if (reply->error() == QNetworkReply::NoError && status == 200)
        tile.loadFromData(reply->readAll());
    // Covers network errors, any status but 200 and data that does not decode as an image: in each
    // case the tile was never filled.
    if (tile.isNull()) {
        m_failedAt.insert(url, m_clock.elapsed());
        return;
    }
    m_failedAt.remove(url);
    // QPainter draws these two formats fastest. Converting once on arrival spares a conversion in
    // each frame.
    if (tile.format() != QImage::Format_RGB32 && tile.format() != QImage::Format_ARGB32_Premultiplied)
        tile = tile.convertToFormat(tile.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
    m_cache->insert(url, tile);
    update();
}

// --- markers and overlays -------------------------------------------------------------------------

void MapView::setMarkers(QList<MapMarker> markers)
{
    // Images of markers that are gone are dropped now rather than aging out of the cache.
    QSet<QString> kept;
    for (const MapMarker &marker : std::as_const(markers))
        if (!marker.cacheKey.isEmpty())
            kept.insert(marker.cacheKey);
    // Must be formatted as in ownImage(), or the keys would not match and nothing would be
    // removed.
    const QString ratio = QString::number(devicePixelRatioF());
    for (const MapMarker &marker : std::as_const(m_markerList))
        if (!marker.cacheKey.isEmpty() && !kept.contains(marker.cacheKey))
            m_markerImages.remove(ownImageKey(marker.cacheKey) + QLatin1Char('@') + ratio);
    m_markerList = std::move(markers);
    // Rebuilt from scratch so that index i means the same marker in both lists. Texts are laid out
    // anew at the next painting, but images whose keys have not changed are found in the cache
    // again.
    m_placed.clear();
    m_placed.reserve(m_markerList.size());
    for (const MapMarker &marker : std::as_const(m_markerList)) {
        PlacedMarker placed;
        placed.unit = webmercator::toUnit(marker.position);
        m_placed.append(std::move(placed));
    }
    update();
}

namespace
{
// A text laid out once, and where it goes so that it sits centred in `line`.
QStaticText laidOut(const QString &text, const QFont &font, const QRectF &line, QPointF *at)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    // Prepared with the font it is later drawn with; a painter with another font would force a new
    // layout. size() is read afterwards because it depends on that font.
    laid.prepare(QTransform(), font);
    const QSizeF size = laid.size();
    *at = line.topLeft() + QPointF((line.width() - size.width()) / 2, (line.height() - size.height()) / 2);
    return laid;
}
} // namespace

void MapView::prepareMarker(int index)
{
    PlacedMarker &placed = m_placed[index];
    const MapMarker &marker = m_markerList[index];
    placed.prepared = true;
    if (!marker.cacheKey.isEmpty())
        placed.ownKey = ownImageKey(marker.cacheKey);
    // A marker that paints itself keeps an empty imageKey, which is how drawParts() knows to call
    // its draw() directly. Its ownKey is already set above, so with a cache key its drawing is
    // still kept as an image.
    if (marker.paint)
        return;
    if (marker.label.isEmpty()) {
        placed.imageKey = marker.lookKey();
        return;
    }
    // A tag: one shared body per colour, icon and tag size; its texts are its own.
    placed.tag = true;
    placed.layout = marker.tagLayout();
    placed.imageKey = marker.tagBodyKey(placed.layout);
    placed.label =
        laidOut(placed.layout.label, MapMarker::labelFont(), placed.layout.labelLine, &placed.labelAt);
    if (!marker.detail.isEmpty())
        placed.detail = laidOut(placed.layout.detail, MapMarker::detailFont(), placed.layout.detailLine,
                                &placed.detailAt);
}

void MapView::drawMarker(QPainter &painter, int index, const QRectF &box)
{
    if (!m_placed[index].prepared)
        prepareMarker(index);
    PlacedMarker &placed = m_placed[index];
    if (!placed.ownKey.isEmpty()) {
        // drawnOnce decides whether a missing image may be made now. In the first frame an image
        // is used only if it is already in the cache, for instance from an earlier marker list
        // with the same key.
        if (const QPixmap *own = ownImage(index, placed.drawnOnce)) {
            painter.drawPixmap(box.topLeft(), *own);
            return;
        }
        placed.drawnOnce = true;
        // drawn straight, from the state its image's own painter would start with: not with
        // what the markers before it left set
        painter.save();
        painter.setPen(QPen());
        painter.setBrush(QBrush());
        painter.setFont(QFont());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        drawParts(painter, index, box);
        painter.restore();
        return;
    }
    drawParts(painter, index, box);
}

// The marker's parts: its shared image (or its own drawing) and, for a tag, its texts.
void MapView::drawParts(QPainter &painter, int index, const QRectF &box)
{
    const PlacedMarker &placed = m_placed[index];
    const MapMarker &marker = m_markerList[index];
    // The cache owns the image and a later insert may evict it, so the pointer is used at once and
    // never stored.
    const QPixmap *image = placed.imageKey.isEmpty() ? nullptr : markerImage(index);
    if (!placed.tag) {
        if (image)
            painter.drawPixmap(box.topLeft(), *image);
        else
            marker.draw(painter, box);
        return;
    }
    if (image)
        painter.drawPixmap(box.topLeft(), *image);
    else
        marker.drawTagBody(painter, box, placed.layout);
    painter.setPen(Qt::white);
    // paintEvent() sets both fonts before any marker is drawn; they must be those the texts were
    // prepared with.
    painter.setFont(m_labelFont);
    painter.drawStaticText(box.topLeft() + placed.labelAt, placed.label);
    if (!marker.detail.isEmpty()) {
        painter.setPen(MapMarker::detailColor());
        painter.setFont(m_detailFont);
        painter.drawStaticText(box.topLeft() + placed.detailAt, placed.detail);
    }
    // Last, so that the badge lies over the icon; it is drawn for each marker rather than with the
    // shared body.
    marker.drawTagBadge(painter, box, placed.layout);
}

const QPixmap *MapView::markerImage(int index)
{
    const PlacedMarker &placed = m_placed[index];
    const qreal ratio = devicePixelRatioF();
    // The pixel ratio is part of the key, so a view moved to a screen with another ratio gets
    // images of the right sharpness.
    const QString key = placed.imageKey + QLatin1Char('@') + QString::number(ratio);
    const MapMarker &marker = m_markerList[index];
    const QSize pixels = (marker.size * ratio).toSize();
    // Four bytes per pixel: a 120 x 60 tag costs 28,800 bytes at ratio 1 and 115,200 at ratio 2,
    // where about 290 of them fill the budget.
    const qsizetype cost = qsizetype(pixels.width()) * pixels.height() * 4;
    if (const QPixmap *image = m_markerImages.object(key)) {
        m_frameImageCost += cost;
        return image;
    }
    // More looks in view than the budget holds: the rest is drawn each time rather than pushing out
    // images this frame still uses (which would leave every frame drawing everything twice).
    if (pixels.isEmpty() || m_frameImageCost + cost > m_markerImages.maxCost())
        return nullptr;
    m_frameImageCost += cost;
    auto *image = new QPixmap(pixels);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::transparent);
    {
        QPainter painter(image);
        const QRectF box(QPointF(0, 0), marker.size);
        if (placed.tag)
            marker.drawTagBody(painter, box, placed.layout);
        else
            marker.draw(painter, box);
    }
    // The cache takes ownership and deletes at once an image that costs more than its maximum. The
    // check above rules that out, so the pointer returned here is valid.
    m_markerImages.insert(key, image, cost);
    return image;
}

// A keyed marker's whole look in one image, made from its parts (the shared body blitted, the
// texts laid out once), so that making it costs about one frame's drawing of the marker.
const QPixmap *MapView::ownImage(int index, bool make)
{
    const PlacedMarker &placed = m_placed[index];
    const qreal ratio = devicePixelRatioF();
    const QString key = placed.ownKey + QLatin1Char('@') + QString::number(ratio);
    const MapMarker &marker = m_markerList[index];
    const QSize pixels = (marker.size * ratio).toSize();
    const qsizetype cost = qsizetype(pixels.width()) * pixels.height() * 4;
    // Looked up before `make` is tested, so that an existing image is used even in a marker's
    // first frame.
    if (const QPixmap *image = m_markerImages.object(key)) {
        m_frameImageCost += cost;
        return image;
    }
    if (!make || pixels.isEmpty() || m_frameImageCost + cost > m_markerImages.maxCost())
        return nullptr;
    auto *image = new QPixmap(pixels);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::transparent);
    {
        QPainter painter(image);
        // Calls drawParts() and not drawMarker(), which would come back here for the same marker.
        // The box starts at the origin because the image holds nothing but this marker.
        drawParts(painter, index, QRectF(QPointF(0, 0), marker.size));
    }
    m_frameImageCost += cost;
    m_markerImages.insert(key, image, cost);
    return image;
}

int MapView::markerAt(QPointF widgetPoint) const
{
    const double world = webmercator::worldSize(m_zoom);
    const QPointF middle(width() / 2.0, height() / 2.0);
    // Backwards, because later markers are painted on top: where boxes overlap, the one seen gets
    // the tap. Markers that are not tappable let it through to those below. The whole box counts,
    // including parts the marker leaves transparent.
    for (int i = int(m_markerList.size()) - 1; i >= 0; --i) {
        const MapMarker &marker = m_markerList[i];
        if (!marker.tappable)
            continue;
        const QPointF at = (m_placed[i].unit - m_centerUnit) * world + middle;
        const QRectF box(at - QPointF(marker.size.width() / 2, marker.size.height() / 2), marker.size);
        if (box.contains(widgetPoint))
            return i;
    }
    return -1;
}

void MapView::addOverlay(QWidget *overlay, Qt::Alignment alignment, QMargins margins)
{
    // setParent() hides the widget, hence the show() below. The event filter lets the view notice
    // later changes of the overlay's layout.
    overlay->setParent(this);
    m_overlays.append({overlay, alignment, margins});
    overlay->installEventFilter(this);
    overlay->show();
    placeOverlays();
}

bool MapView::eventFilter(QObject *watched, QEvent *event)
{
    // a line shown or hidden, a text changed: the overlay's size hint moved
    if (event->type() == QEvent::LayoutRequest)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void MapView::placeOverlays()
{
    for (const Overlay &overlay : std::as_const(m_overlays)) {
        QWidget *widget = overlay.widget;
        if (!widget)
            continue;
        const QRect room = rect().marginsRemoved(overlay.margins);
        const Qt::Alignment horizontal = overlay.alignment & Qt::AlignHorizontal_Mask;
        const QSize hint = widget->sizeHint().expandedTo(widget->minimumSizeHint());
        const int w = horizontal ? std::min(hint.width(), room.width()) : room.width();
        // The width is settled first because the height of wrapped text depends on it.
        const int h =
            std::min(widget->hasHeightForWidth() ? widget->heightForWidth(w) : hint.height(), room.height());
        int x = room.left();
        // QRect::right() is the last pixel inside, hence the + 1. With a view 400 wide, margins of
        // 10 and w = 100, right() is 389 and x becomes 290, which leaves 10 pixels free.
        if (horizontal & Qt::AlignRight)
            x = room.right() + 1 - w;
        else if (horizontal & Qt::AlignHCenter)
            x = room.left() + (room.width() - w) / 2;
        int y = room.top();
        if (overlay.alignment & Qt::AlignBottom)
            y = room.bottom() + 1 - h;
        else if (overlay.alignment & Qt::AlignVCenter)
            y = room.top() + (room.height() - h) / 2;
        // Margins larger than the view make the room negative; the overlay then shrinks to
        // nothing.
        widget->setGeometry(x, y, std::max(0, w), std::max(0, h));
        widget->raise();
    }
}

// --- events ---------------------------------------------------------------------------------------

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const QList<Tile> tiles = coveringTiles();
    // At a whole zoom level tiles are drawn at their own pixel size without smoothing, which keeps
    // them crisp. The tolerance absorbs rounding left over from zoom arithmetic.
    const bool scaled = std::abs(m_zoom - tileZoom()) > 1e-9;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    for (const Tile &tile : tiles) {
        if (const QImage *image = m_cache->find(tileUrl(tile.z, tile.x, tile.y)))
            painter.drawImage(scaled ? tile.target : QRectF(tile.target.topLeft(), QSizeF(image->size())),
                              *image);
        else
            drawFallback(painter, tile);
    }

    // Only markers whose box meets the view are drawn.
    const double world = webmercator::worldSize(m_zoom);
    const QPointF middle(width() / 2.0, height() / 2.0);
    const QRectF view = rect();
    // Counted anew for each frame: markerImage() and ownImage() add to it and make no further
    // images once the budget would be exceeded.
    m_frameImageCost = 0;
    m_labelFont = MapMarker::labelFont();
    m_detailFont = MapMarker::detailFont();
    for (int i = 0; i < m_markerList.size(); ++i) {
        const MapMarker &marker = m_markerList[i];
        const QPointF at = (m_placed[i].unit - m_centerUnit) * world + middle;
        const QRectF box(at - QPointF(marker.size.width() / 2, marker.size.height() / 2), marker.size);
        if (!box.intersects(view))
            continue;
        drawMarker(painter, i, box);
    }
}

// A tile still on its way is stood in for by a coarser one from the cache, enlarged.
bool MapView::drawFallback(QPainter &painter, const Tile &tile)
{
    // Tries up to three levels up, the nearest first. Tile 5/2 at level 3 has the parent 2/1 at
    // level 2; with a parent 256 pixels wide, its part is the 128 pixel square at (128, 0). If
    // none is cached, the background stays visible.
    for (int up = 1; up <= 3 && tile.z - up >= 0; ++up) {
        const QImage *parent = m_cache->find(tileUrl(tile.z - up, tile.x >> up, tile.y >> up));
        if (!parent)
            continue;
        const int parts = 1 << up;
        const double part = double(parent->width()) / parts;
        const QRectF source((tile.x % parts) * part, (tile.y % parts) * part, part, part);
        // Saved so that smoothing switched on for this tile does not carry over to the tiles after
        // it.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(tile.target, *parent, source);
        painter.restore();
        return true;
    }
    return false;
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    if (m_pendingFit) {
        // A copy, because fitPoints() resets m_pendingFit before it reads the points it was given
        // by reference.
        const auto fit = *m_pendingFit;
        fitPoints(fit.first, fit.second);
    }
    // Needed even if the camera did not move: a larger view shows tiles that were not requested
    // before.
    refreshTiles();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeOverlays();
    refreshTiles();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (!m_gestures || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    // m_pressPos stays put to measure the drag threshold, while m_lastPos follows the pointer.
    m_pressPos = m_lastPos = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF pos = event->position();
    // Below the threshold m_lastPos is not moved on, so the first step of a drag covers the whole
    // way since the press and the map catches up with the pointer.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    // Subtracted because the map follows the hand: dragging to the right moves the centre to the
    // left.
    moveCamera(m_centerUnit - delta / webmercator::worldSize(m_zoom), m_zoom);
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // The release that ends a drag is not a tap.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    const QPointF pos = event->position();
    if (const int index = markerAt(pos); index >= 0)
        Q_EMIT markerTapped(index, m_markerList[index].id);
    else
        Q_EMIT tapped(geoPosition(pos));
}

// Qt sends this in place of the second press, so m_pressed stays false and the second release
// reports no tap. The first click has already been reported as one.
void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_gestures || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Goes to the next whole level: 12.4 and 12 both lead to 13. The small addition makes a zoom
    // just under 12 through rounding count as 12, where it would otherwise barely move.
    zoomAround(event->position(), std::floor(m_zoom + 1e-9) + 1);
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!m_gestures) {
        event->ignore();
        return;
    }
    // One notch of a wheel is half a zoom level; touchpads send smaller steps.
    const double steps = event->angleDelta().y() / 120.0;
    // Purely horizontal scrolling has no vertical part and leaves the zoom alone. One notch (120)
    // adds 0.5, a touchpad step of 30 adds 0.125.
    if (steps != 0)
        zoomAround(event->position(), m_zoom + steps * 0.5);
    // Accepted in either case, so that a scrolling parent does not move along with the map.
    event->accept();
}
