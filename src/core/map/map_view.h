#pragma once
#include "core/map/geo_point.h"
#include "core/map/map_marker.h"
#include "core/map/map_settings.h"
#include "core/map/tile_cache.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// A slippy map: web-Mercator tiles from the installation's tile host, painted markers, cards laid
// over it, taps reported as geographic positions. Only the tiles in view are fetched (each with the
// application's User-Agent), held in a memory cache, and requests the view no longer needs are
// aborted. The map shows grey (#E0E0E0) where a tile has not arrived.
class MapView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double defaultMinZoom = 5;
    static constexpr double defaultMaxZoom = 18;

    // Opens on the home yard at zoom 12.
    explicit MapView(MapSettings settings, QWidget *parent = nullptr);
    ~MapView() override;

    // The cache this view reads and fills (by default the one of the whole process).
    void setTileCache(std::shared_ptr<TileCache> cache);

    void setCamera(GeoPoint center, double zoom);
    GeoPoint center() const;
    double zoom() const { return m_zoom; }
    // Zoom stays between these (5 and 18 unless set otherwise).
    void setZoomLimits(double minZoom, double maxZoom);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    // Centres the points and takes the deepest zoom (within the limits) that shows them all with
    // `padding` pixels to spare at each edge. Waits for the first size when the view has none yet.
    void fitPoints(const QList<GeoPoint> &points, int padding = 48);

    // Off: no panning, zooming or taps, for small maps that only show a place.
    void setGesturesEnabled(bool enabled) { m_gestures = enabled; }
    bool gesturesEnabled() const { return m_gestures; }

    // Drawn in list order: a later marker lies over an earlier one.
    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker> &markers() const { return m_markerList; }

    // A widget laid over the map at its edges. Without a horizontal alignment it stretches between
    // the left and right margins; otherwise it keeps its preferred width. The view owns it and
    // places it again when its contents change size.
    void addOverlay(QWidget *overlay, Qt::Alignment alignment, QMargins margins);

    // Where a position lies in the widget, and which position lies under a widget point.
    QPointF screenPosition(GeoPoint point) const;
    GeoPoint geoPosition(QPointF widgetPoint) const;

    // The zoom level of the tiles drawn now, and the tile addresses still on their way.
    int tileZoom() const;
    QStringList pendingTileUrls() const;
    // The addresses of the tiles that cover the view now.
    QStringList visibleTileUrls() const;

Q_SIGNALS:
    // A tap on the map (not on a tappable marker), at this position.
    void tapped(GeoPoint position);
    // A tap on a tappable marker: its place in markers() and its id.
    void markerTapped(int index, const QString &id);
    void cameraChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Tile {
        int z, x, y;   // x already wrapped into the world
        QRectF target; // where it lands in the widget
    };
    struct PlacedMarker {
        QPointF unit; // projected once, scaled by the zoom when drawn
        // Made at the marker's first frame in view: the key of its shared image (empty for a
        // marker that paints itself) and, for a tag, its laid-out texts drawn over that image.
        bool prepared = false;
        bool tag = false;
        QString imageKey;
        QString ownKey; // of the marker's whole look, for a marker with a cache key
        // A keyed marker's first frame draws its parts straight into the frame; its own image is
        // made when it is drawn again (a map's first frame shows sooner, and a marker only ever
        // drawn once never pays for the image).
        bool drawnOnce = false;
        MapMarker::TagLayout layout;
        QStaticText label;
        QStaticText detail;
        QPointF labelAt;
        QPointF detailAt;
    };
    struct Overlay {
        QPointer<QWidget> widget;
        Qt::Alignment alignment;
        QMargins margins;
    };

    QList<Tile> coveringTiles() const;
    QString tileUrl(int z, int x, int y) const;
    void refreshTiles();
    void request(const QString &url);
    void tileArrived(QNetworkReply *reply, const QString &url);
    void moveCamera(QPointF centerUnit, double zoom);
    void zoomAround(QPointF widgetPoint, double zoom);
    void placeOverlays();
    int markerAt(QPointF widgetPoint) const;
    bool drawFallback(class QPainter &painter, const Tile &tile);
    void prepareMarker(int index);
    const QPixmap *markerImage(int index); // null when the marker is drawn each time
    void drawMarker(QPainter &painter, int index, const QRectF &box);
    void drawParts(QPainter &painter, int index, const QRectF &box);
    // null when over budget, or when the image is not made yet and `make` is false: the parts
    // are drawn instead
    const QPixmap *ownImage(int index, bool make);

    MapSettings m_settings;
    QString m_tileBase;
    std::shared_ptr<TileCache> m_cache;
    QNetworkAccessManager *m_network;
    QHash<QString, QNetworkReply *> m_pending;
    QHash<QString, qint64> m_failedAt; // a failed tile is tried again after a while, not on every move
    QElapsedTimer m_clock;

    QPointF m_centerUnit;
    double m_zoom = 12;
    double m_minZoom = defaultMinZoom;
    double m_maxZoom = defaultMaxZoom;
    bool m_gestures = true;
    std::optional<QPair<QList<GeoPoint>, int>> m_pendingFit;

    QList<MapMarker> m_markerList;
    QList<PlacedMarker> m_placed;
    QCache<QString, QPixmap> m_markerImages;
    qsizetype m_frameImageCost = 0; // of the images the frame being painted uses
    QFont m_labelFont;
    QFont m_detailFont;
    QList<Overlay> m_overlays;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
};
