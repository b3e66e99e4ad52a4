#include "core/widgets/app_bar.h"
#include "core/widgets/elided_label.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A title taken from a record must not widen the page: it is shortened where the bar is too
// narrow, keeps its full text for title() and screen readers, and shows whole again when wide.
TEST(AppBar, ALongTitleGivesWayToTheWidth)
{
    const QString longTitle = u"C-Detail-mit-einer-wirklich-sehr-langen-Nummer-000123-ohne-Leerzeichen"_s;
    AppBar bar(longTitle);
    bar.resize(300, 64);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto *label = bar.findChild<ElidedLabel *>(u"appBarTitle"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_LT(bar.minimumSizeHint().width(), 300);
    EXPECT_TRUE(label->isShortened());
    EXPECT_EQ(bar.title(), longTitle);
    EXPECT_EQ(label->accessibleName(), longTitle);

    bar.resize(1200, 64);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label->isShortened(); }));
    EXPECT_EQ(bar.title(), longTitle);
}
