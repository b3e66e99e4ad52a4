/*
 * Tests the map widget and its tile cache against a local tile server that records requests and
 * can hold its answers back. A Map gives the view an empty cache and a fixed size; a test sets the
 * camera, shows the view, sends it mouse or wheel events, and then reads the camera, the signals,
 * the recorded requests or a grabbed image. Fetching starts only with a shown view, so tests that
 * count requests wait until the server has seen some and none are pending.
 */
#include "core/map/map_view.h"
#include "core/map/tile_cache.h"
#include "map_test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>

using namespace maptest;
using testsupport::TileServer;

namespace
{

// A shown map of a given size with a cache of its own.
struct Map {
    explicit Map(TileServer &server, QSize size = {512, 512}) : view(settingsFor(server))
    {
        // Starting from an empty cache, each tile the view needs has to come from the server,
        // where it can be counted.
        view.setTileCache(std::make_shared<TileCache>());
        view.resize(size);
    }
    void show()
    {
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    MapView view;
};

// Takes a copy and orders it bytewise, because parallel requests reach the server in no fixed
// order.
QList<QByteArray> sorted(QList<QByteArray> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The event is delivered directly and handled before this returns, so a test can read the view's
// state right afterwards. The buttons argument is the state after the event, hence none for a
// release.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Moves in eight equal steps. From x 300 to 556 they are 32 pixels each: 332, 364 and so on; the
// eighth lands exactly on the target, so the release adds no movement.
void drag(QWidget *widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Qt counts 120 units for one notch of a common wheel. Positive notches zoom in, negative ones
// zoom out, and a single event carries them all.
void wheel(QWidget *widget, QPointF pos, int notches)
{
    QWheelEvent event(pos, widget->mapToGlobal(pos), {}, QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void expectNear(GeoPoint actual, GeoPoint expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.latitude, expected.latitude, tolerance);
    EXPECT_NEAR(actual.longitude, expected.longitude, tolerance);
}

} // namespace

TEST(MapView, RequestsExactlyTheTilesInViewWithTheApplicationsUserAgent)
{
    TileServer server;
    Map map(server);
    // Zoom 5, equator and meridian in the middle: the world is 8192 px wide, the view spans
    // world pixels 3840..4352 on both axes, so columns and rows 15 and 16 and nothing else.
    map.view.setCamera({0, 0}, 5);
    EXPECT_TRUE(server.requests().isEmpty()) << "a map that is not shown fetches nothing";
    map.show();
    // Both conditions are needed: before the first paint nothing is pending either, so an empty
    // pending list alone would pass too early.
    ASSERT_TRUE(
        waitFor([&] { return server.requests().size() >= 4 && map.view.pendingTileUrls().isEmpty(); }));
    // A repaint asking for more would leave them pending.
    map.view.repaint();
    testsupport::settle();
    ASSERT_TRUE(waitFor([&] { return map.view.pendingTileUrls().isEmpty(); }));
    EXPECT_EQ(sorted(server.paths()),
              (QList<QByteArray>{"/5/15/15.png", "/5/15/16.png", "/5/16/15.png", "/5/16/16.png"}));
    for (const auto &request : server.requests())
        EXPECT_EQ(request.userAgent, kUserAgent.toUtf8()) << request.path.constData();

    // What arrived is drawn; the grey background shows only where nothing is.
    const QImage shot = map.view.grab().toImage();
    EXPECT_NE(shot.pixelColor(100, 100), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(shot.pixelColor(100, 100),
              QImage::fromData(TileServer::tilePng(5, 15, 15)).pixelColor(100 + 0, 100 + 0));
}

TEST(MapView, GreyWhileTilesLoad)
{
    TileServer server;
    server.setHold(true);
    Map map(server, {300, 200});
    map.show();
    // Once a request is recorded the view has painted and asked for tiles, while the held answers
    // keep it without any to draw.
    ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
    const QImage shot = map.view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 100), QColor(0xE0, 0xE0, 0xE0));
    server.release();
}

TEST(MapView, TileSeenBeforeIsNotFetchedAgain)
{
    TileServer server;
    Map map(server, {256, 256});
    // At zoom 6 the world is 16384 pixels wide, so this view spans 8064 to 8320 and touches
    // columns and rows 31 and 32.
    map.view.setCamera({0, 0}, 6);
    map.show();
    ASSERT_TRUE(
        waitFor([&] { return map.view.pendingTileUrls().isEmpty() && !server.requests().isEmpty(); }));
    const QList<QByteArray> first = server.paths();

    map.view.setCamera({40, 60}, 6); // far away: other tiles
    ASSERT_TRUE(waitFor([&] { return map.view.pendingTileUrls().isEmpty(); }));
    map.view.setCamera({0, 0}, 6);
    map.view.repaint();
    // Leaves time for a wrong second request to reach the server before the counts are read.
    testsupport::settle();
    ASSERT_TRUE(waitFor([&] { return map.view.pendingTileUrls().isEmpty(); }));
    for (const QByteArray &path : first)
        EXPECT_EQ(server.count(path), 1) << path.constData();
    EXPECT_TRUE(map.view.pendingTileUrls().isEmpty());
}

TEST(MapView, RequestsLeftBehindAreAborted)
{
    TileServer server;
    server.setHold(true);
    Map map(server);
    map.view.setCamera({0, 0}, 5);
    map.show();
    // Exactly the four tiles around 0, 0 are on their way, held by the server, when the camera
    // jumps.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 4; }));
    const QList<QByteArray> before = sorted(server.paths());

    // Longitude 100 lies about 2276 pixels east of the meridian at this zoom, in columns 23 to 25,
    // so none of the four old tiles is still in view.
    map.view.setCamera({60, 100}, 5);
    ASSERT_TRUE(waitFor([&] { return server.abandoned().size() == 4; }));
    EXPECT_EQ(sorted(server.abandoned()), before);
    // What is pending after the jump may only be tiles of the new view.
    for (const QString &url : map.view.pendingTileUrls())
        EXPECT_TRUE(map.view.visibleTileUrls().contains(url)) << qPrintable(url);
    server.release();
}

TEST(MapView, CacheKeepsTheRecentlyUsedWithinItsBound)
{
    TileCache cache(2);
    QImage tile(4, 4, QImage::Format_RGB32);
    cache.insert(QStringLiteral("a"), tile);
    cache.insert(QStringLiteral("b"), tile);
    ASSERT_NE(cache.find(QStringLiteral("a")), nullptr); // a is now the most recent
    // A third entry in a cache of two pushes one out. Without the lookup above it would be a, the
    // older insert; the lookup counts as a use, so b goes.
    cache.insert(QStringLiteral("c"), tile);
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    EXPECT_FALSE(cache.contains(QStringLiteral("b")));
    EXPECT_TRUE(cache.contains(QStringLiteral("c")));
}

TEST(MapView, ZoomStaysWithinItsLimits)
{
    TileServer server;
    Map map(server);
    struct Case {
        double asked, expected;
    };
    // Values outside 5 to 18 are clamped to the nearer limit, and 11.5 stays as it is: the zoom is
    // not rounded to whole levels.
    for (const Case &c : {Case{20, 18}, Case{18, 18}, Case{2, 5}, Case{5, 5}, Case{11.5, 11.5}}) {
        SCOPED_TRACE(c.asked);
        map.view.setCamera(kHome, c.asked);
        EXPECT_DOUBLE_EQ(map.view.zoom(), c.expected);
    }

    map.show();
    map.view.setCamera(kHome, 17);
    // A notch is half a level, so 40 notches ask for 17 + 20 and stop at 18; 80 back ask for 18 -
    // 40 and stop at 5.
    wheel(&map.view, {100, 100}, 40);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 18);
    wheel(&map.view, {100, 100}, -80);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 5);
    ASSERT_TRUE(waitFor([&] { return map.view.pendingTileUrls().isEmpty(); }));
    for (const QByteArray &path : server.paths()) {
        // The path starts with a slash, so piece 0 is empty and piece 1 is the zoom:
        // "/5/15/15.png" gives 5. A piece that is no number gives 0 and fails the check below.
        const int z = path.split('/').value(1).toInt();
        EXPECT_TRUE(z >= 5 && z <= 18) << path.constData();
    }

    // New limits apply to the current camera at once: zoom 5 lies under the new minimum and is
    // raised to 8 without another call.
    map.view.setZoomLimits(8, 10);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 8);
}

TEST(MapView, WheelZoomKeepsThePlaceUnderTheCursor)
{
    TileServer server;
    Map map(server);
    map.view.setCamera(kHome, 12);
    map.show();
    // Away from the centre at 256, 256. At the centre itself, a zoom that ignored the cursor would
    // pass as well.
    const QPointF cursor(400, 120);
    const GeoPoint under = map.view.geoPosition(cursor);
    // Two notches add one level, 12 to 13; the three back below take off 1.5, giving 11.5. The
    // place is compared with the one read before the first zoom, so drift over both steps would
    // show.
    wheel(&map.view, cursor, 2);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 13);
    expectNear(map.view.geoPosition(cursor), under, 1e-9);
    wheel(&map.view, cursor, -3);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 11.5);
    expectNear(map.view.geoPosition(cursor), under, 1e-9);
}

TEST(MapView, TapGivesThePositionUnderIt)
{
    TileServer server;
    Map map(server);
    map.view.setCamera({0, 0}, 5);
    map.show();
    QSignalSpy taps(&map.view, &MapView::tapped);
    struct Case {
        QPoint at;
        GeoPoint expected;
    };
    // At zoom 5 one 256-px tile spans 11.25 degrees of longitude; the tile row above the equator
    // ends at 11.1784 degrees north.
    for (const Case &c : {Case{{256, 256}, {0, 0}}, Case{{512, 256}, {0, 11.25}}, Case{{0, 256}, {0, -11.25}},
                          Case{{256, 0}, {11.178401873711781, 0}}}) {
        // Names the failing case by its point: 512, 256 becomes 512256.
        SCOPED_TRACE(c.at.x() * 1000 + c.at.y());
        // Each case counts its own tap only.
        taps.clear();
        QTest::mouseClick(&map.view, Qt::LeftButton, {}, c.at);
        ASSERT_EQ(taps.size(), 1);
        expectNear(taps.first().first().value<GeoPoint>(), c.expected);
    }
    EXPECT_DOUBLE_EQ(map.view.zoom(), 5) << "a tap does not move the map";
    expectNear(map.view.center(), {0, 0});
}

TEST(MapView, DragPansAndIsNoTap)
{
    TileServer server;
    Map map(server);
    map.view.setCamera({0, 0}, 5);
    map.show();
    QSignalSpy taps(&map.view, &MapView::tapped);
    drag(&map.view, {300, 256}, {556, 256}); // the world moves right: the centre goes west
    EXPECT_TRUE(taps.isEmpty());
    // The drag covers 256 pixels, one tile at zoom 5, which is 360 / 32 = 11.25 degrees.
    expectNear(map.view.center(), {0, -11.25});
}

TEST(MapView, MarkerTapNamesTheTopmostTappableMarker)
{
    TileServer server;
    Map map(server);
    map.view.setCamera({0, 0}, 10);
    map.show();
    auto below = MapMarker::pin({0, 0}, QStringLiteral("place"), Qt::red);
    below.id = QStringLiteral("below");
    auto above = MapMarker::pin({0, 0}, QStringLiteral("place"), Qt::blue);
    above.id = QStringLiteral("above");
    // Its position is computed from the screen point tapped later, so the camera has to be set
    // before this line.
    auto markOnly = MapMarker::pin(map.view.geoPosition({100, 100}), QStringLiteral("home"), Qt::blue);
    markOnly.tappable = false;
    // List order decides both the stacking and the index reported: above comes after below at the
    // same position, so it lies on top and is reported as 1.
    map.view.setMarkers({below, above, markOnly});
    QSignalSpy markerTaps(&map.view, &MapView::markerTapped);
    QSignalSpy taps(&map.view, &MapView::tapped);

    QTest::mouseClick(&map.view, Qt::LeftButton, {}, QPoint(256 + 15, 256 - 15)); // inside the 40 x 40 box
    ASSERT_EQ(markerTaps.size(), 1);
    EXPECT_EQ(markerTaps.first().at(0).toInt(), 1);
    EXPECT_EQ(markerTaps.first().at(1).toString(), QStringLiteral("above"));
    EXPECT_TRUE(taps.isEmpty());

    // A marker that is not tappable lets the tap through, so the map reports it as an ordinary
    // one. The spies are not cleared; their counts add up from here on.
    QTest::mouseClick(&map.view, Qt::LeftButton, {}, QPoint(100, 100)); // on the marker that only marks
    EXPECT_EQ(markerTaps.size(), 1);
    EXPECT_EQ(taps.size(), 1);
    // Half of 40 is 20, so 15 pixels to the side was inside the box and 25 is outside.
    QTest::mouseClick(&map.view, Qt::LeftButton, {}, QPoint(256 + 25, 256)); // just beside the box
    EXPECT_EQ(markerTaps.size(), 1);
    EXPECT_EQ(taps.size(), 2);
}

TEST(MapView, FitShowsEveryPointAtTheDeepestZoomThatHoldsThem)
{
    TileServer server;
    const GeoPoint leipzig{51.3397, 12.3731}, dresden{51.0504, 13.7373}, halle{51.4825, 11.9697};
    const GeoPoint lisbon{38.7223, -9.1393}, moscow{55.7558, 37.6173};
    struct Case {
        const char *name;
        QList<GeoPoint> points;
        std::optional<double> zoom; // when the limits decide it
    };
    // One point, or two equal ones, have no extent and fit at any zoom, so the upper limit 18
    // decides. Lisbon to Moscow is about 1064 pixels wide at zoom 5 but has 520 to fit in, so the
    // lower limit decides and the points do not all fit.
    const QList<Case> cases{{"three towns", {leipzig, dresden, halle}, std::nullopt},
                            {"one point", {dresden}, 18.0},
                            {"the same point twice", {halle, halle}, 18.0},
                            {"across Europe", {lisbon, moscow}, 5.0}};
    const int padding = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Map map(server, {600, 400});
        map.show();
        map.view.fitPoints(c.points, padding);
        // With 40 pixels of padding, 520 x 320 remain of the 600 x 400 view.
        const QRectF room = QRectF(map.view.rect()).adjusted(padding, padding, -padding, -padding);
        if (c.zoom) {
            EXPECT_DOUBLE_EQ(map.view.zoom(), *c.zoom);
            // At a limit the points need not fill the room, so the check on how tightly they fit
            // would not apply.
            continue;
        }
        double widest = 0; // how much of the room the points use, on the fuller axis
        for (const GeoPoint &point : c.points) {
            const QPointF at = map.view.screenPosition(point);
            EXPECT_TRUE(room.adjusted(-0.01, -0.01, 0.01, 0.01).contains(at)) << at.x() << "," << at.y();
            // The distance from the view's centre, 300, 200, as a share of half the room: a point
            // at x 560 gives 260 / 260 = 1, right on the padding's edge.
            widest = std::max({widest, std::abs(at.x() - 300) / (room.width() / 2),
                               std::abs(at.y() - 200) / (room.height() / 2)});
        }
        // At 1.0 a point touches the edge, so any deeper zoom would push it out; a smaller value
        // would mean the fit stopped too early.
        EXPECT_NEAR(widest, 1.0, 0.001);
    }

    // A fit asked for before the map has a size takes effect once it has one.
    Map early(server, {1, 1});
    // A view of 1 x 1 has no room left after 40 pixels of padding, so the request must be kept
    // until the resize below.
    early.view.fitPoints({dresden}, padding);
    early.view.resize(300, 300);
    early.show();
    expectNear(early.view.center(), dresden, 1e-9);
    EXPECT_DOUBLE_EQ(early.view.zoom(), 18);
}

TEST(MapView, WithoutGesturesTheMapOnlyShows)
{
    TileServer server;
    Map map(server);
    map.view.setCamera(kHome, 15);
    map.view.setGesturesEnabled(false);
    map.show();
    QSignalSpy taps(&map.view, &MapView::tapped);
    // Attached after the camera is set, so a signal counted here would come from showing the map
    // or from the gestures below.
    QSignalSpy moves(&map.view, &MapView::cameraChanged);
    QTest::mouseClick(&map.view, Qt::LeftButton, {}, QPoint(100, 100));
    drag(&map.view, {100, 100}, {300, 300});
    wheel(&map.view, {100, 100}, 3);
    QTest::mouseDClick(&map.view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_TRUE(moves.isEmpty());
    expectNear(map.view.center(), kHome, 1e-9);
    EXPECT_DOUBLE_EQ(map.view.zoom(), 15);
}

TEST(MapView, OverlayCardsSitAtTheirEdges)
{
    TileServer server;
    Map map(server, {500, 400});
    auto *stretched = new QLabel(QStringLiteral("oben"));
    auto *legend = new QLabel(QStringLiteral("Legende"));
    // Top alone names no horizontal side, so the card spans the width between its margins. The
    // legend names left and bottom and keeps its own width.
    map.view.addOverlay(stretched, Qt::AlignTop, QMargins(8, 8, 8, 0));
    map.view.addOverlay(legend, Qt::AlignLeft | Qt::AlignBottom, QMargins(16, 0, 0, 16));
    map.show();
    EXPECT_EQ(stretched->geometry().left(), 8);
    EXPECT_EQ(stretched->geometry().top(), 8);
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: 500 - 8 - 1 = 491.
    EXPECT_EQ(stretched->geometry().right(), 500 - 8 - 1);
    EXPECT_EQ(legend->geometry().left(), 16);
    EXPECT_EQ(legend->geometry().bottom(), 400 - 16 - 1);
    EXPECT_LT(legend->width(), 200);
    map.view.resize(700, 400);
    // A stretched card has to follow a resize, not just the first layout.
    EXPECT_EQ(stretched->geometry().right(), 700 - 8 - 1);
}

TEST(MapView, MarkerDrawnOnceUnderItsKeyShowsItsNewTextsAfterAChange)
{
    TileServer server;
    server.setHold(true); // grey under the markers, the same on both maps
    auto site = [](const QString &label, const QString &detail) {
        auto marker = MapMarker::tag({0, 0}, label, QStringLiteral("location_city"), QColor(0xFFFF9800),
                                     {120, 70}, 24, detail);
        // The key is taken from the finished marker. If two markers with different texts got the
        // same key, the second would be drawn with the first one's image.
        marker.cacheKey = marker.lookKey();
        return marker;
    };
    Map changed(server, {200, 200});
    changed.view.setCamera({0, 0}, 10);
    changed.show();
    changed.view.setMarkers({site(QStringLiteral("Nordstraße"), QStringLiteral("3 Container"))});
    const QImage before = changed.view.grab().toImage();
    changed.view.setMarkers({site(QStringLiteral("Südring"), QStringLiteral("4 Container"))});
    const QImage after = changed.view.grab().toImage();

    // Same size, camera and grey background as the other map, but it has never drawn the first
    // marker, so its image shows how the second should look.
    Map fresh(server, {200, 200});
    fresh.view.setCamera({0, 0}, 10);
    fresh.show();
    fresh.view.setMarkers({site(QStringLiteral("Südring"), QStringLiteral("4 Container"))});
    // Guards the comparison below: two frames in which the texts made no difference would be equal
    // for the wrong reason.
    EXPECT_NE(before, after);
    EXPECT_EQ(after, fresh.view.grab().toImage());
    server.release();
}

// A keyed marker's first frame draws its parts straight onto the map; the frames after it blit the
// image it then gets. Both must look the same, whatever the marker leaves set on the painter.
TEST(MapView, KeyedMarkerLooksTheSameDrawnStraightAndFromItsImage)
{
    TileServer server;
    server.setHold(true); // grey under the markers
    auto tag = MapMarker::tag({0, 0}, QStringLiteral("Nordstraße"), QStringLiteral("location_city"),
                              QColor(0xFFFF9800), {120, 70}, 24, QStringLiteral("3 Container"));
    tag.cacheKey = tag.lookKey();
    MapMarker painted;
    painted.position = {0.02, 0.02};
    painted.size = {80, 40};
    painted.cacheKey = QStringLiteral("painted");
    // Returns with antialiasing on, a white pen and a blue brush still set, which would reach
    // whatever is drawn next on the same painter.
    painted.paint = [](QPainter &painter, const QRectF &box) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF2196F3));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("12"));
    };
    Map map(server, {300, 300});
    // The markers are 0.02 degrees apart, about 58 pixels at zoom 12, and the camera sits halfway,
    // so both are inside the 300 x 300 view.
    map.view.setCamera({0.01, 0.01}, 12);
    map.show();
    const QImage empty = map.view.grab().toImage();
    map.view.setMarkers({tag, painted});
    const QImage straight = map.view.grab().toImage(); // the first frame of both
    const QImage made = map.view.grab().toImage();     // their images made and blitted
    const QImage blitted = map.view.grab().toImage();
    EXPECT_EQ(made, blitted);
    // The loop below reads both images with the bounds of one, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(straight.size(), made.size());
    // A glyph's edge is blended against the opaque map when drawn straight and against a
    // transparent image otherwise, which moves edge pixels by up to about a quarter; a text in
    // another font or colour, or a shape left out, moves some by far more.
    int largest = 0;
    for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x) {
            const QRgb a = straight.pixel(x, y), b = made.pixel(x, y);
            // Keeps the greatest difference of any one colour channel at any pixel, so a single
            // wrong spot is not averaged away.
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    // 96 of 255 is a bit over a third, which leaves some room above the quarter that edges may
    // differ by.
    EXPECT_LE(largest, 96);
    EXPECT_NE(straight, empty); // the markers are in view
    server.release();
}
