#include "core/theme/icons.h"

#include <QFontMetrics>
#include <QImage>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace
{

// The glyphs the icon font shapes a name into: a known ligature is one glyph, a name the font does
// not know stays one glyph per letter.
int glyphCount(const QString &ligature, IconStyle style)
{
    QTextLayout layout(ligature, Icons::font(style, 24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int count = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        count += static_cast<int>(run.glyphIndexes().size());
    return count;
}

TEST(Icons, EveryNameTheScreensUseIsAGlyphInBothFaces)
{
    const QStringList names{"map",           "people",   "location_city", "local_shipping",
                            "inventory_2",   "route",    "description",   "scale",
                            "euro",          "settings", "logout",        "more_horiz",
                            "construction",  "email",    "pin",           "arrow_back",
                            "error_outline", "refresh",  "add",           "search"};
    for (const QString &name : names)
        for (const IconStyle style : {IconStyle::Outlined, IconStyle::Filled})
            EXPECT_EQ(glyphCount(name, style), 1)
                << name.toStdString() << (style == IconStyle::Filled ? " filled" : " outlined");
    EXPECT_GT(glyphCount("no_such_icon", IconStyle::Outlined), 1);
}

TEST(Icons, PixmapIsTheGlyphInTheColourAtTheScale)
{
    const QColor colour(0x15, 0x65, 0xC0);
    const QPixmap pixmap = Icons::pixmap("map", colour, 24, IconStyle::Filled, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(48, 48));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage();
    int solid = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255) {
                ++solid;
                EXPECT_EQ(image.pixelColor(x, y).rgb(), colour.rgb());
            }
    // A filled map covers a good part of its square; letters "map" would not.
    EXPECT_GT(solid, 48 * 48 / 4);

    const QIcon icon = Icons::icon("map", colour, 24);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));
}

} // namespace
