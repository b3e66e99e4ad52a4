#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

TEST(ChipRow, WrapsOntoFurtherLinesWithoutOverlapOrOverflow)
{
    struct Case {
        int width;
        bool oneLine;
    };
    for (const Case &c : {Case{1200, true}, Case{220, false}}) {
        SCOPED_TRACE(c.width);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *row = new ChipRow;
        for (const char *text : {"Alle", "Geplant", "Aktiv", "Pausiert", "Abgeschlossen"})
            row->addChip(new FilterChip(QString::fromUtf8(text)));
        row->addChip(new StatusChip("aktiv", Qt::darkGreen));
        layout->addWidget(row);
        layout->addStretch();
        window.resize(c.width, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const auto chips = row->chips();
        ASSERT_EQ(chips.size(), 6);
        QList<int> tops;
        for (int i = 0; i < chips.size(); ++i) {
            const QRect a = chips.at(i)->geometry();
            EXPECT_GE(a.left(), 0);
            EXPECT_LE(a.right(), row->width() - 1) << i;
            EXPECT_LE(a.bottom(), row->height() - 1) << i;
            for (int j = i + 1; j < chips.size(); ++j)
                EXPECT_FALSE(a.intersects(chips.at(j)->geometry())) << i << " " << j;
            if (!tops.contains(a.top()))
                tops.append(a.top());
        }
        EXPECT_EQ(tops.size() == 1, c.oneLine);
    }
}

} // namespace
