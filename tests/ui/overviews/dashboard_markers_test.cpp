#include "features/dashboard/presentation/widgets/dashboard_markers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A site's count stands in a badge beside its name, inside the box, whatever the name's length;
// without containers there is no badge and the name has the box to itself.
TEST(DashboardMarkers, TheCountBadgeStandsBesideTheNameInsideTheBox)
{
    const QRectF whole(QPointF(0, 0), DashboardMarkers::siteBox);
    struct Case {
        const char *what;
        QString nickname;
        QString count;
        bool elided;
    } cases[] = {
        {"short name with containers", u"Halle 4"_s, u"3"_s, false},
        {"long name with many containers", u"Erweiterung Logistikzentrum Nordost"_s, u"128"_s, true},
        {"long name without containers", u"Erweiterung Logistikzentrum Nordost"_s, QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = DashboardMarkers::siteLayout(c.nickname, c.count);
        EXPECT_TRUE(whole.contains(layout.box));
        EXPECT_TRUE(layout.box.contains(layout.nameLine));
        EXPECT_EQ(layout.name != c.nickname, c.elided);
        EXPECT_NEAR(layout.box.center().x(), whole.center().x(), 0.5); // centred on the site
        EXPECT_EQ(layout.badge.isEmpty(), c.count.isEmpty());
        if (!c.count.isEmpty()) {
            EXPECT_GT(layout.badge.left(), layout.nameLine.right());
            EXPECT_TRUE(layout.box.contains(layout.badge));
            EXPECT_NEAR(layout.badge.center().y(), layout.nameLine.center().y(), 0.5);
        }
        // the city symbol under the box, within the marker
        EXPECT_GE(layout.icon.top(), layout.box.bottom());
        EXPECT_TRUE(whole.contains(layout.icon));
    }
}

TEST(DashboardMarkers, SizesAreTheDashboards)
{
    ConstructionSiteModel site;
    site.id = u"s1"_s;
    site.nickname = u"Halle 4"_s;
    VehicleModel vehicle;
    vehicle.id = u"v1"_s;
    vehicle.nickname = u"Kipper 3"_s;
    EXPECT_EQ(DashboardMarkers::home(GeoPoint{51.3, 12.4}, u"7"_s).size, QSizeF(120, 60));
    EXPECT_EQ(DashboardMarkers::site(site, 2, Qt::green).size, QSizeF(120, 60));
    EXPECT_EQ(DashboardMarkers::vehicle(vehicle).size, QSizeF(100, 50));
    EXPECT_EQ(DashboardMarkers::site(site, 2, Qt::green).detail, u"2"_s);
    EXPECT_EQ(DashboardMarkers::site(site, 0, Qt::green).detail, QString());
}

} // namespace
