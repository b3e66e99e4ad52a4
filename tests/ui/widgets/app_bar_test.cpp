#include "core/widgets/app_bar.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A title taken from a record must not widen the page: it ends in an ellipsis where the bar is
// too narrow, keeps its full text for title() and the tooltip, and shows whole again when wide.
TEST(AppBar, AnElidedTitleGivesWayToTheWidth)
{
    const QString longTitle = u"C-Detail-mit-einer-wirklich-sehr-langen-Nummer-000123-ohne-Leerzeichen"_s;
    AppBar bar(longTitle);
    bar.setTitleElided(true);
    bar.resize(300, 64);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto *label = bar.findChild<QLabel *>(u"appBarTitle"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_LT(bar.minimumSizeHint().width(), 300);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(bar.title(), longTitle);
    EXPECT_EQ(label->toolTip(), longTitle);

    bar.resize(1200, 64);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == longTitle; }));
    EXPECT_TRUE(label->toolTip().isEmpty());
}
