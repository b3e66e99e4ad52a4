/*
 * Checks the queue of short messages that a window shows one at a time. A message may be raised
 * from a page or from the window itself; either way it joins the queue of that window, which
 * outlives the page and is separate from other windows' queues. The tests read the state through
 * the current text, kind and number waiting, and let real timers move the queue on. The last test
 * instead looks at the bar's position and painted colour.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/notices.h"
#include "widget_helpers.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace widgettest;

namespace
{

// Runs the event loop while it waits, which the notice timers need in order to fire. An empty text
// waits for the moment when nothing is shown.
bool waitForText(QWidget *window, const QString &text, int timeoutMs = 3000)
{
    return QTest::qWaitFor([&] { return Notices::currentText(window) == text; }, timeoutMs);
}

TEST(Notices, QueueOneAfterAnotherEachForItsTime)
{
    ParentWindow window;
    auto *page = new QLabel(&window.widget);
    // Started before the first notice, so the measured time cannot come out shorter than the
    // notice was really up.
    QElapsedTimer shown;
    shown.start();
    Notices::show(page, "Kunde gespeichert", NoticeKind::Info, 400);
    Notices::show(page, "Benutzer gespeichert", NoticeKind::Info, 150);
    Notices::show(&window.widget, "Dritter", NoticeKind::Error, 150);

    EXPECT_EQ(Notices::currentText(page), "Kunde gespeichert");
    // Three were raised, but the one on screen does not count as waiting, which leaves 2. The
    // third came through the window and still joined the page's queue.
    EXPECT_EQ(Notices::pendingCount(page), 2);
    // The first keeps its full time even though shorter ones wait behind it (timers may be a
    // few percent early, never by the 250 ms a shorter one would cut).
    EXPECT_TRUE(waitForText(page, "Benutzer gespeichert"));
    // 400 ms less 50 ms of leeway; had the 150 ms of the next notice applied, about 150 would have
    // passed.
    EXPECT_GE(shown.elapsed(), 350);
    EXPECT_TRUE(waitForText(page, "Dritter"));
    EXPECT_TRUE(waitForText(page, ""));
    EXPECT_EQ(Notices::pendingCount(page), 0);

    // An empty queue shows the next notice at once.
    Notices::show(page, "Wieder da");
    EXPECT_EQ(Notices::currentText(&window.widget), "Wieder da");
}

TEST(Notices, OutliveThePageThatRaisedThem)
{
    ParentWindow window;
    auto *page = new QLabel(&window.widget);
    Notices::show(page, "Auftrag gelöscht", NoticeKind::Info, 300);
    Notices::show(page, "Danach", NoticeKind::Info, 300);
    // The page goes while its first notice is up and its second still waits, so neither may depend
    // on the widget that raised it.
    delete page;
    EXPECT_EQ(Notices::currentText(&window.widget), "Auftrag gelöscht");
    EXPECT_TRUE(waitForText(&window.widget, "Danach"));
}

TEST(Notices, EachWindowHasItsOwnQueue)
{
    ParentWindow first;
    ParentWindow second;
    Notices::show(&first.widget, "Im ersten Fenster", NoticeKind::Info, 1000);
    Notices::show(&second.widget, "Im zweiten Fenster", NoticeKind::Info, 1000);
    EXPECT_EQ(Notices::currentText(&first.widget), "Im ersten Fenster");
    EXPECT_EQ(Notices::currentText(&second.widget), "Im zweiten Fenster");
}

TEST(Notices, FloatAtTheBottomOnTheirColour)
{
    struct Case {
        NoticeKind kind;
        QColor background;
    };
    const ColorScheme &c = AppTheme::scheme();
    for (const Case &kase : {Case{NoticeKind::Info, c.inverseSurface}, Case{NoticeKind::Success, c.success},
                             Case{NoticeKind::Error, c.error}}) {
        ParentWindow window;
        // A page added to the window after the notice must not cover it.
        Notices::show(&window.widget, "Ungültiger Code", kase.kind);
        auto *laterPage = new QLabel(&window.widget);
        laterPage->setAutoFillBackground(true);
        laterPage->setGeometry(window.widget.rect());
        laterPage->show();
        // Lets the bar find its place above the page added after it; the page fills its
        // background, so a covered bar would show in the picture.
        settle();

        auto *bar = window.widget.findChild<NoticeBar *>();
        ASSERT_NE(bar, nullptr);
        // QRect::bottom() is the last row inside, hence the 1: in a window 600 high a gap of 16
        // puts it at 583.
        EXPECT_EQ(bar->geometry().bottom(), window.widget.height() - 1 - 16);
        EXPECT_EQ(bar->geometry().center().x(), window.widget.rect().center().x());
        const QImage shot = window.widget.grab().toImage();
        // Near the left edge at mid-height, to hit the bar's background and not its text.
        const QPoint inside(bar->geometry().left() + 6, bar->geometry().center().y());
        EXPECT_EQ(shot.pixelColor(inside).rgb(), kase.background.rgb());
        EXPECT_EQ(Notices::currentKind(&window.widget), kase.kind);
    }
}

} // namespace
