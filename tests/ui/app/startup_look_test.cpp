// The look as start-up sets it: the style and its sheet first, while the fonts still load, the
// application font after. The first widgets made then must carry both: the bundled Noto Sans at
// the sheet's sizes and weights, and the sheet's colours.
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StartUpLook, TheFirstWidgetsCarryTheSheetAndTheApplicationFont)
{
    AppTheme::applyStyle(*qApp);
    AppTheme::applyFont(*qApp);

    struct Case {
        const char *textStyle; // none: the application font alone
        int pixelSize;
        int weight;
    };
    const Case cases[] = {
        {nullptr, 14, QFont::Normal},
        {"titleLarge", 22, QFont::Normal},
        {"titleMedium", 16, QFont::DemiBold},
        {"labelSmall", 11, QFont::DemiBold},
    };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    QList<QLabel *> labels;
    for (const auto &c : cases) {
        auto *label = new QLabel(u"Anmelden"_s, &window);
        if (c.textStyle)
            label->setProperty("textStyle", c.textStyle);
        column->addWidget(label);
        labels.append(label);
    }
    window.ensurePolished();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.textStyle ? c.textStyle : "plain");
        const QFontInfo drawn(labels[i]->font());
        EXPECT_EQ(drawn.family(), u"Noto Sans"_s);
        EXPECT_EQ(drawn.pixelSize(), c.pixelSize);
        EXPECT_EQ(labels[i]->font().weight(), c.weight);
        EXPECT_EQ(labels[i]->palette().color(QPalette::WindowText), AppTheme::scheme().onSurface);
    }
}
