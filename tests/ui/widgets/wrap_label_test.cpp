/*
 * Checks that WrapLabel, which remembers its heights, never answers with a stale one. One test
 * changes a WrapLabel and a plain word-wrapping QLabel in the same way and compares their heights
 * at several widths; the other checks that a longer text also reaches the layout around the label.
 */
#include "core/widgets/wrap_label.h"

#include <QApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

const QString kLong = QStringLiteral(
    "Container 7 m³ stellen, abholen und den Inhalt fachgerecht entsorgen, mit Anfahrt und Wartezeit");

// The remembered heights must follow every change that moves the text's lines, and equal what a
// plain label reports after the same change.
TEST(WrapLabel, ItsHeightFollowsTextFontStyleAndMargins)
{
    struct Case {
        const char *name;
        // Takes a QLabel reference so that one change serves both labels. QLabel::setText is not
        // virtual, so a setter redefined in WrapLabel would not be called here.
        std::function<void(QLabel &)> change;
    };
    const Case cases[] = {
        {"longer text", [](QLabel &label) { label.setText(kLong + QLatin1Char(' ') + kLong); }},
        {"shorter text", [](QLabel &label) { label.setText(QStringLiteral("Kurz")); }},
        {"bigger font",
         [](QLabel &label) {
             QFont font = label.font();
             font.setPointSizeF(font.pointSizeF() * 2);
             label.setFont(font);
         }},
        {"style sheet", [](QLabel &label) { label.setStyleSheet(QStringLiteral("font-size: 30px;")); }},
        {"margins", [](QLabel &label) { label.setContentsMargins(0, 20, 0, 20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WrapLabel label(kLong);
        QLabel plain(kLong);
        plain.setWordWrap(true);
        // Fills the remembered heights before the change; without these calls nothing could go
        // stale.
        for (const int width : {120, 300, 900})
            ASSERT_EQ(label.heightForWidth(width), plain.heightForWidth(width));
        c.change(label);
        c.change(plain);
        // 120 comes twice, to ask again after other widths have been answered.
        for (const int width : {120, 300, 900, 120})
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << width;
    }
}

TEST(WrapLabel, AColumnOfThemGrowsWhenOneTextGetsLonger)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QList<WrapLabel *> labels;
    for (int i = 0; i < 5; ++i)
        layout->addWidget(labels.emplace_back(new WrapLabel(QStringLiteral("Zeile %1").arg(i))));
    window.resize(200, 100);
    window.show();
    QCoreApplication::sendPostedEvents();
    const int before = window.heightForWidth(200);
    labels[2]->setText(kLong);
    // Delivers the pending layout requests before the column is measured again.
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(window.heightForWidth(200), before);
}

} // namespace
