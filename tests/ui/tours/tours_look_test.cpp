// The tour pieces under the real theme, rendered offscreen at a wide and a narrow window. Set
// BRANTEL_SCREENSHOT_DIR to keep the renderings as PNG files.
#include "core/map/map_marker.h"
#include "core/theme/app_theme.h"
#include "core/widgets/narrow_body.h"
#include "features/tours/presentation/widgets/tour_pricing_card.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The four stops cover a listed price, a second action at the same place, an estimate by hours and
// a stop without a price. They add up to 442.50 plus 12.40 toll.
TourPricing workedPricing()
{
    TourPricing pricing;
    TourStepPricing listed;
    listed.locationName = u"Musterstadt"_s;
    listed.price = 85;
    listed.maut = 12.40;
    // The copy keeps the place, so everything else that should differ, including the toll, is set
    // again below.
    TourStepPricing fetched = listed;
    fetched.category = ContainerCategory::rolloff;
    fetched.action = ContainerTransportAction::abholen;
    fetched.price = 120;
    fetched.maut = 0;
    TourStepPricing estimated;
    estimated.locationName = u"Irgendwo"_s;
    estimated.category = ContainerCategory::kombi;
    estimated.price = 237.5;
    estimated.isFallback = true;
    estimated.fallbackHours = 2.5;
    // Copied from the estimate to stay a fallback; the hours must be cleared, or it would still
    // count as estimated by hours.
    TourStepPricing unknown = estimated;
    unknown.locationName = u"Nirgendwo"_s;
    unknown.price = 0;
    unknown.fallbackHours.reset();
    pricing.steps = {listed, fetched, estimated, unknown};
    return pricing;
}

// Allows a difference of 2 per channel for rounding when colours are mixed and painted; alpha is
// not compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

TEST(ToursLook, PricingCardPaintsTheTotalBoxAndTheZeroPrice)
{
    // The theme goes on before any widget is built, and the expected colours are read from the
    // same scheme.
    AppTheme::apply(*qApp);
    const ColorScheme &c = AppTheme::scheme();
    for (const int width : {1280, 600}) {
        SCOPED_TRACE(width);
        QMainWindow window;
        auto *card = new TourPricingCard;
        card->setPricing(workedPricing(), false);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(new NarrowBody(card));
        window.setCentralWidget(scroll);
        window.resize(width, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        // Points in window coordinates are used below as pixel positions in this image, which
        // needs a device pixel ratio of 1.
        const QImage image = window.grab().toImage();
        if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(u"tour-pricing-%1.png"_s.arg(width)));

        auto *box = card->findChild<QFrame *>(u"priceTotalBox"_s);
        ASSERT_NE(box, nullptr);
        // Halfway across and 4 pixels below the top edge, to hit the fill rather than the border
        // or the text.
        const QPoint inBox = box->mapTo(&window, QPoint(box->width() / 2, 4));
        EXPECT_TRUE(near(image.pixelColor(inBox), blend(c.surfaceContainerLow, c.primaryContainer, 0.3)))
            << image.pixelColor(inBox).name().toStdString();
        // This has force at 1280, where an unlimited card would fill the window; at 600 the window
        // itself keeps it narrower.
        EXPECT_LE(card->width(), 800);

        // the zero price is drawn in the error colour: some of its pixels are
        QLabel *zero = nullptr;
        // Only one stop in the worked pricing costs nothing, so at most one price label can match.
        for (auto *label : card->findChildren<QLabel *>(u"stopPrice"_s))
            if (label->text() == u"0.00 €"_s)
                zero = label;
        ASSERT_NE(zero, nullptr);
        const QImage price = zero->grab().toImage();
        bool red = false;
        for (int y = 0; y < price.height() && !red; ++y)
            for (int x = 0; x < price.width() && !red; ++x) {
                // Smoothed glyph edges mix with the background, so one clearly red pixel is enough
                // and no exact colour is asked for. Both loops end at the first hit.
                const QColor pixel = price.pixelColor(x, y);
                red = pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
            }
        EXPECT_TRUE(red);
    }
}

// A stop's number sits on the head of its pin, where the bare pin shows its hole.
TEST(ToursLook, AStopMarkerCarriesItsNumberOnThePinsHead)
{
    MapMarker stop =
        MapMarker::tag(GeoPoint{51.3, 12.4}, u"Baustelle Nordring mit langem Namen"_s, u"location_on"_s,
                       QColor(0xFFFF9800), MapMarker::stopBox, 36, u"→ Bringen"_s);
    // The image starts fully transparent, so the alpha of a pixel tells whether the marker painted
    // there.
    const auto render = [](const MapMarker &marker) {
        QImage image(marker.size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        marker.draw(painter, QRectF(QPointF(0, 0), marker.size));
        return image;
    };
    // Rendered before the badge is set; the same marker is drawn twice, so the badge is the only
    // difference between the images.
    const QImage bare = render(stop);
    stop.badge = u"3"_s;
    const QImage numbered = render(stop);
    const QRectF pin = stop.tagLayout().iconArea;
    // The head lies above the middle of the icon: 36 * 0.14 is about 5 pixels up from the centre.
    const QPoint head = QPointF(pin.center().x(), pin.center().y() - 36 * 0.14).toPoint();
    EXPECT_LT(qAlpha(bare.pixel(head)), 64) << "the bare pin's head is open";
    EXPECT_GT(qAlpha(numbered.pixel(head)), 200) << "the badge covers it";
    if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // Saving an image does not create missing directories, so the directory is made first.
        QDir().mkpath(dir);
        numbered.scaled(numbered.size() * 3).save(dir + u"/stop_marker.png"_s);
    }
}
