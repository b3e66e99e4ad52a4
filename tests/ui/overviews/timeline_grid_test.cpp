#include "core/theme/app_theme.h"
#include "features/shared/presentation/week_timeline_view.h"
#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Monday 23 March 2026: four weeks with weekends, today on the Wednesday of the second.
const TimelineWindow kWindow{QDate(2026, 3, 23), QDate(2026, 4, 19)};
const QDate kToday(2026, 4, 1);

QList<TimelineRow> rows()
{
    QList<TimelineRow> list;
    for (int i = 0; i < 30; ++i) {
        TimelineRow row{u"Fahrzeug %1 mit langem Namen"_s.arg(i), u"Abroller"_s, {}};
        for (int day = i % 3; day < 28; day += 4)
            row.bars.append({kWindow.first.addDays(day), kWindow.first.addDays(day + 1 + i % 2),
                             i % 2 ? QColor(0xFF2196F3) : QColor(0xFF4CAF50), u"Baustelle %1"_s.arg(day)});
        list.append(row);
    }
    return list;
}

// What the screen shows of the grid's viewport right now.
QImage onScreen(TimelineGrid &grid)
{
    QWidget *top = grid.QWidget::window();
    const QPoint at = grid.viewport()->mapTo(top, QPoint(0, 0));
    const QSize size = grid.viewport()->size();
    return top->windowHandle()
        ->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The viewport painted from scratch at its scroll position.
QImage painted(TimelineGrid &grid)
{
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A scroll moves what stays in view on screen and paints only the uncovered strip: after any mix of
// steps the screen shows what a full paint at that position shows, head row and name column in place.
TEST(TimelineGrid, AScrolledGridShowsWhatAFullPaintShows)
{
    AppTheme::apply(*qApp);
    TimelineGrid grid;
    grid.setContent(kWindow, u"Fahrzeug"_s, rows(), kToday);
    grid.resize(700, 420);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    QScrollBar *down = grid.verticalScrollBar();
    QScrollBar *across = grid.horizontalScrollBar();
    ASSERT_GT(down->maximum(), 200);
    ASSERT_GT(across->maximum(), 200);

    struct Step {
        const char *what;
        int x, y;
    };
    const QList<Step> steps{
        {"down a few pixels", 0, 7},
        {"down past a row", 0, 61},
        {"right a few pixels", 13, 61},
        {"right past a day", 140, 61},
        {"both at once", 151, 90},
        {"back up and left", 40, 20},
        {"a whole page down", 40, 20 + down->pageStep()},
        {"to the far corner", across->maximum(), down->maximum()},
        {"back to the start", 0, 0},
    };
    for (const auto &step : steps) {
        across->setValue(step.x);
        down->setValue(step.y);
        EXPECT_TRUE(waitFor([&] { return onScreen(grid) == painted(grid); })) << step.what;
    }
}
