#include "core/widgets/narrow_body.h"

#include <QLabel>
#include <QScrollArea>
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

TEST(NarrowBody, InAScrollAreaWrappedTextKeepsTheHeightItNeeds)
{
    // A column of long wrapping labels, taller than the view: the scroll area must give the body
    // the height for its width, not the one-line minimum of every label.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    QList<QLabel *> labels;
    for (int i = 0; i < 30; ++i) {
        auto *label =
            new QLabel(QStringLiteral("Karl-Heine-Straße an der Weißen Elster gegenüber dem Felsenkeller %1 ")
                           .arg(i)
                           .repeated(3));
        label->setWordWrap(true);
        column->addWidget(label);
        labels.append(label);
    }
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setWidget(new NarrowBody(page));
    for (const int width : {1200, 400}) {
        SCOPED_TRACE(width);
        scroll.resize(width, 600);
        scroll.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (const QLabel *label : labels)
                if (label->height() < label->heightForWidth(label->width()))
                    return false;
            return true;
        }));
        EXPECT_LE(page->width(), 800);
    }
}

TEST(NarrowBody, ASectionShownLaterGetsItsRoomInTheScrollArea)
{
    // A form that shows a section once a switch changes: the body has no layout of its own, so
    // the change must still reach the scroll area, or the section is squeezed.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    for (int i = 0; i < 12; ++i)
        column->addWidget(new QLabel(QStringLiteral("Feld %1").arg(i)));
    auto *section = new QWidget;
    auto *sectionColumn = new QVBoxLayout(section);
    for (int i = 0; i < 12; ++i) {
        auto *line = new QLabel(QStringLiteral("Abschnitt %1").arg(i));
        line->setMinimumHeight(40);
        sectionColumn->addWidget(line);
    }
    section->hide();
    column->addWidget(section);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setWidget(new NarrowBody(page));
    scroll.resize(600, 300);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    section->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return section->height() >= section->minimumSizeHint().height(); }));
}

} // namespace
