/*
 * Shows chips in real windows and checks what a user would meet: where a row puts them, which
 * inputs count as a click and which colour a chosen chip is painted in. Each test builds its own
 * window, hands the widgets to a layout and waits for exposure before it looks at geometry, focus
 * or pixels, because layout and focus are not settled earlier. The application object is shared,
 * and the colour test applies the theme to it before it builds its chips.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/filter_chip.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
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
    // The same six chips must share one top edge at 1200 px and need more than one at 220 px.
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
        // Distinct top edges stand for lines, which works because chips on the same line start at
        // the same height.
        QList<int> tops;
        for (int i = 0; i < chips.size(); ++i) {
            const QRect a = chips.at(i)->geometry();
            EXPECT_GE(a.left(), 0);
            // QRect::right() is left + width - 1, so in a row 220 px wide a chip that ends flush
            // has right() 219 and still fits.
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

// A page filters on clicked(); every way of choosing a chip must reach it, checked or not.
TEST(FilterChip, KeysAndScreenReaderActionsActAsAClick)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *chip = new FilterChip("Gewerbe (2)");
    layout->addWidget(chip);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(chip, &QAbstractButton::clicked);

    chip->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(chip, key);
    EXPECT_EQ(clicks.size(), 3);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Gewerbe (2)");
    EXPECT_TRUE(accessible->state().checkable);
    for (const QString &action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        // The spy already holds the three key presses, so each action is measured against the
        // count just before it. setChecked() emits toggled() but not clicked() and does not
        // disturb that count.
        const qsizetype before = clicks.size();
        chip->setChecked(true); // selecting the selected chip filters too
        accessible->actionInterface()->doAction(action);
        EXPECT_EQ(clicks.size(), before + 1);
    }
}

} // namespace

// A chip given a status colour fills with it once chosen, and only then; one without keeps the
// theme's colour for the chosen face.
TEST(FilterChip, AChosenChipShowsItsOwnColour)
{
    AppTheme::apply(*qApp);
    const QColor orange(0xFF, 0xE0, 0xB2);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *own = new FilterChip(QStringLiteral("Ausstehend (3)"));
    own->setSelectedColor(orange);
    auto *plain = new FilterChip(QStringLiteral("Alle (9)"));
    layout->addWidget(own);
    layout->addWidget(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // a point inside the rounded border, left of the tick and the text
    const auto fillOf = [](FilterChip *chip) {
        // grab() paints the chip anew, so no repaint has to be awaited after a change of state.
        return chip->grab().toImage().pixelColor(QPoint(4, chip->height() / 2)).rgb();
    };
    EXPECT_NE(fillOf(own), orange.rgb());
    own->setChecked(true);
    plain->setChecked(true);
    EXPECT_EQ(fillOf(own), orange.rgb());
    EXPECT_EQ(fillOf(plain), AppTheme::scheme().secondaryContainer.rgb());
    // An invalid colour takes the chip's own one away; still checked, it falls back to the
    // theme's.
    own->setSelectedColor(QColor());
    EXPECT_EQ(fillOf(own), AppTheme::scheme().secondaryContainer.rgb());
}
