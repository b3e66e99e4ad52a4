#include "core/widgets/narrow_body.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

TEST(NarrowBody, LimitsToEightHundredAndCentres)
{
    struct Case {
        int windowWidth;
        int childX;
        int childWidth;
    };
    for (const Case &c : {Case{1200, 200, 800}, Case{500, 0, 500}, Case{800, 0, 800}}) {
        SCOPED_TRACE(c.windowWidth);
        QWidget window;
        auto *page = new QWidget;
        auto *body = new NarrowBody(page);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
        window.resize(c.windowWidth, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(page->geometry(), QRect(c.childX, 0, c.childWidth, 700));
    }
}

} // namespace
