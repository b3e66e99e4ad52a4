/*
 * Checks the card list through what a user gets from it: signals for taps, long presses and a
 * card's own action, the accessible names and actions, and the text, colours and sizes actually
 * drawn. The tests fill the model of a shown list, send events to the view or its viewport, and
 * read back signals, a grabbed image or recorded text runs. Positions come from visualRect(), so
 * the list has to be laid out before they are used. One test covers rows whose cards are made on
 * demand, and the last one covers the search field.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/card_delegate.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/search_field.h"
#include "support/drawn_text.h"
#include "widget_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace widgettest;

namespace
{

// Three deliberately different shapes: one subtitle with a chip, two subtitles without a chip, and
// a bare title with a trailing text. The height and accessibility tests depend on these
// differences and on the order, so a change here reaches many expectations.
QList<CardListModel::Row> users()
{
    return {
        {"id-anna",
         {.avatarIcon = "admin_panel_settings",
          .title = "Anna Admin",
          .subtitles = {"anna@example.de"},
          .chips = {{"Administrator", {}, {}}}}},
        {"id-bernd",
         {.avatarIcon = "local_shipping",
          .title = "Bernd Fahrer",
          .subtitles = {"bernd@example.de", "LKW 3"}}},
        {"id-clara", {.title = "Clara", .trailingText = "12,50 €"}},
    };
}

struct ListWindow {
    ListWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new CardListView;
        layout->addWidget(view);
        // The rows are in place before the window is shown, so the first layout already measures
        // them.
        view->cardModel()->setRows(users());
        window.resize(500, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // The result is in viewport coordinates, so mouse events that use it must be sent to the
    // viewport and not to the view.
    QPoint centreOf(int row) const { return view->visualRect(view->cardModel()->index(row)).center(); }

    QWidget window;
    CardListView *view;
};

TEST(CardListView, ClickTapsAndAHeldPressOrRightClickLongPresses)
{
    ListWindow w;
    QSignalSpy taps(w.view, &CardListView::tapped);
    QSignalSpy longPresses(w.view, &CardListView::longPressed);
    QWidget *viewport = w.view->viewport();

    // The signals carry the row as their first argument; the model's id() turns it back into the
    // record's id.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, w.centreOf(1));
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0), 1);
    EXPECT_EQ(w.view->cardModel()->id(1), "id-bernd");

    // released in time: a tap only
    QTest::mousePress(viewport, Qt::LeftButton, {}, w.centreOf(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, w.centreOf(0));
    EXPECT_EQ(taps.size(), 2);

    // held past the long-press time: a long press and no tap on release; had the press before
    // left its timer running, that long press (of card 0) would come first
    QElapsedTimer held;
    // Started before the press, so it can only read longer than the view's own wait. The tenth
    // subtracted below leaves room for timers that fire slightly early, and the 5000 ms on top of
    // the wait leave room for a slow machine.
    held.start();
    QTest::mousePress(viewport, Qt::LeftButton, {}, w.centreOf(2));
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !longPresses.isEmpty(); }, CardListView::kLongPressMs + 5000));
    EXPECT_GE(held.elapsed(), CardListView::kLongPressMs * 9 / 10);
    ASSERT_EQ(longPresses.size(), 1);
    EXPECT_EQ(longPresses.at(0).at(0), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, w.centreOf(2));
    // The count is still 2, from the click and the short press: releasing after a long press must
    // not add a tap.
    EXPECT_EQ(taps.size(), 2);

    // pressed on one card, released on another: nothing
    QTest::mousePress(viewport, Qt::LeftButton, {}, w.centreOf(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, w.centreOf(2));
    EXPECT_EQ(taps.size(), 2);

    // Built and sent by hand, so the test does not depend on which mouse event makes the platform
    // ask for a context menu. It counts as a long press on the card under the pointer.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, w.centreOf(0),
                                 viewport->mapToGlobal(w.centreOf(0)));
    QCoreApplication::sendEvent(viewport, &rightClick);
    ASSERT_EQ(longPresses.size(), 2);
    EXPECT_EQ(longPresses.at(1).at(0), 0);

    // the keyboard reaches the same actions on the current card
    w.view->setFocus();
    w.view->setCurrentIndex(w.view->cardModel()->index(1));
    // A keyboard request has no useful position: QPoint() is the viewport's corner, which lies on
    // card 0. The expected row is 1, so the card has to come from the current index.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), viewport->mapToGlobal(QPoint()));
    QCoreApplication::sendEvent(viewport, &menuKey);
    ASSERT_EQ(longPresses.size(), 3);
    EXPECT_EQ(longPresses.at(2).at(0), 1);
    QTest::keyClick(w.view, Qt::Key_Return);
    ASSERT_EQ(taps.size(), 3);
    EXPECT_EQ(taps.at(2).at(0), 1);
}

TEST(CardListView, ExposesEachCardsTitleAndSubtitleToAccessibility)
{
    ListWindow w;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.view);
    ASSERT_NE(list, nullptr);
    struct Expected {
        const char *name;
        const char *description;
    };
    // The description joins whatever the card has besides its title with commas: subtitles first,
    // then chips. Clara has neither, so her trailing text is the whole description.
    const Expected expected[] = {{"Anna Admin", "anna@example.de, Administrator"},
                                 {"Bernd Fahrer", "bernd@example.de, LKW 3"},
                                 {"Clara", "12,50 €"}};
    // Only children with the list item role are collected, so other accessible children would not
    // shift the comparison by row.
    QList<QAccessibleInterface *> cells;
    for (int i = 0; i < list->childCount(); ++i)
        if (auto *child = list->child(i); child && child->role() == QAccessible::ListItem)
            cells.append(child);
    ASSERT_EQ(cells.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells.at(i)->text(QAccessible::Name), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(cells.at(i)->text(QAccessible::Description), QString::fromUtf8(expected[i].description));
    }
}

// A card's own action (a price card's delete icon) and its tap, for the keyboard and screen readers.
TEST(CardListView, KeyboardAndScreenReaderReachEachCardsActions)
{
    ListWindow w;
    // Tab moves the focus only in an active window, and the focused state checked further down
    // needs it as well.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QList<CardListModel::Row> rows = users();
    // Just the middle card gets an action, so each check has neighbours without one to compare
    // against.
    rows[1].card.trailingIcon = "delete_outline";
    rows[1].card.trailingAction = "Löschen";
    w.view->cardModel()->setRows(rows);
    QSignalSpy taps(w.view, &CardListView::tapped);
    QSignalSpy trailing(w.view, &CardListView::trailingTriggered);

    // Tab into the list, arrows move, Return taps, Delete takes the card's own action
    auto *before = new QLineEdit(&w.window);
    // Added to a window that is already visible, so it needs its own show() before it can take the
    // focus.
    before->show();
    before->setFocus();
    QWidget::setTabOrder(before, w.view);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(w.view->hasFocus());
    QTest::keyClick(w.view, Qt::Key_Delete); // the first card has no action of its own
    EXPECT_TRUE(trailing.isEmpty());
    QTest::keyClick(w.view, Qt::Key_Down);
    QTest::keyClick(w.view, Qt::Key_Delete);
    QTest::keyClick(w.view, Qt::Key_Return);
    // Delete was pressed on rows 0 and 1, but one signal arrives, for row 1. Moving down, and the
    // ignored Delete before it, caused no tap.
    ASSERT_EQ(trailing.size(), 1);
    EXPECT_EQ(trailing.at(0).at(0), 1);
    ASSERT_EQ(taps.size(), 1);
    EXPECT_EQ(taps.at(0).at(0), 1);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface *bernd = list->child(1);
    ASSERT_NE(bernd, nullptr);
    EXPECT_EQ(bernd->text(QAccessible::Name), "Bernd Fahrer");
    // The arrow key made row 1 current, and the accessible item has to report that as focus.
    EXPECT_TRUE(bernd->state().focused);
    EXPECT_EQ(list->indexOfChild(bernd), 1);
    ASSERT_NE(bernd->actionInterface(), nullptr);
    // The whole list is compared, order included: the standard press and focus actions, then the
    // card's own action under its label.
    EXPECT_EQ(bernd->actionInterface()->actionNames(),
              QStringList({QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::setFocusAction(), "Löschen"}));
    EXPECT_FALSE(list->child(0)->actionInterface()->actionNames().contains("Löschen"));
    // Both actions are addressed to a particular item. Row 2 is pressed while row 1 is current, so
    // the tap must report the item's own row and not the current one.
    bernd->actionInterface()->doAction("Löschen");
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(trailing.size(), 2);
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps.at(1).at(0), 2);
    // Both rect() and childAt() work in screen coordinates, so the item's centre can be handed
    // back without mapping.
    EXPECT_EQ(list->childAt(bernd->rect().center().x(), bernd->rect().center().y()), bernd);
}

TEST(CardListView, MutedTitleIsDrawnInTheMutedColour)
{
    ListWindow w;
    const auto &scheme = AppTheme::scheme();
    // Both titles have the same text, so the colour is what tells the two cards apart. The broad
    // letters give pixels fully covered by the text colour.
    const QList<CardListModel::Row> rows{{"a", {.title = "MMMMMM", .mutedTitle = false}},
                                         {"b", {.title = "MMMMMM", .mutedTitle = true}}};
    w.view->cardModel()->setRows(rows);
    settle();
    const QImage shot = w.view->viewport()->grab().toImage();
    // Looks for one exact match within the card's left 120 pixels; blended pixels at the letters'
    // edges do not count. Widget positions are used directly as image pixels, which holds at a
    // device pixel ratio of 1.
    const auto hasColour = [&](int row, const QColor &colour) {
        const QRect card = w.view->visualRect(w.view->cardModel()->index(row));
        for (int y = card.top(); y <= card.bottom(); ++y)
            for (int x = card.left(); x < card.left() + 120; ++x)
                if (shot.pixelColor(x, y).rgb() == colour.rgb())
                    return true;
        return false;
    };
    // Each card is checked for both colours, so a title drawn in the wrong one fails twice and a
    // card that draws nothing fails as well.
    EXPECT_TRUE(hasColour(0, scheme.onSurface));
    EXPECT_FALSE(hasColour(0, scheme.onSurfaceVariant));
    EXPECT_TRUE(hasColour(1, scheme.onSurfaceVariant));
    EXPECT_FALSE(hasColour(1, scheme.onSurface));
}

namespace
{

// What the card of the row draws, run by run.
QList<testsupport::DrawnText> drawnOnCard(CardListView *view, int row)
{
    // A run belongs to the card that contains the centre of its box, so text reaching slightly
    // over an edge is still counted, and for one card only.
    const QRect card = view->visualRect(view->cardModel()->index(row));
    QList<testsupport::DrawnText> runs;
    for (const auto &run : testsupport::drawnTextRuns(view->viewport()))
        if (card.contains(run.box.center().toPoint()))
            runs.append(run);
    return runs;
}

QStringList textsOf(const QList<testsupport::DrawnText> &runs)
{
    QStringList texts;
    for (const auto &run : runs)
        texts.append(run.text);
    return texts;
}

} // namespace

TEST(CardListView, TheTrailingTextIsDrawnWholeAndTheTitleGivesWay)
{
    AppTheme::apply(*qApp); // the program's fonts: the cut depended on their fractional widths
    ListWindow w;
    const QString longName = u"Bauschutt gemischt mit Ziegeln, Fliesen und Keramik aus dem Rückbau"_s;
    // Signs, grouping dots, units and a text without any number: the trailing text must appear as
    // one unbroken run whatever it holds. Each gets a row with a short title; the long title
    // follows as the last row, at index amounts.size().
    const QStringList amounts{u"-8.400 t"_s, u"-2.250 t"_s, u"+12.500 t"_s, u"-12345.678 m³"_s,
                              u"Warten auf Genehmigung"_s};
    QList<CardListModel::Row> rows;
    for (const QString &amount : amounts)
        rows.append(
            {amount, {.avatarIcon = u"arrow_upward"_s, .title = u"Bauschutt"_s, .trailingText = amount}});
    rows.append(
        {u"long"_s, {.avatarIcon = u"arrow_upward"_s, .title = longName, .trailingText = amounts.at(0)}});
    w.view->cardModel()->setRows(rows);
    // One window is narrowed step by step, so a title cut for one width must be cut again for the
    // next.
    for (const int width : {1280, 600, 360}) {
        SCOPED_TRACE(width);
        w.window.resize(width, 900);
        settle();
        for (int row = 0; row < amounts.size(); ++row)
            EXPECT_TRUE(textsOf(drawnOnCard(w.view, row)).contains(amounts.at(row)))
                << textsOf(drawnOnCard(w.view, row)).join(u" | "_s).toStdString();
        // the title gives way and never runs under the amount
        const auto runs = drawnOnCard(w.view, int(amounts.size()));
        const auto amount = std::find_if(runs.begin(), runs.end(), [&](const testsupport::DrawnText &r) {
            return r.text == amounts.at(0);
        });
        // The title is found as the run that is not the amount, because its text may have been
        // shortened. This works since the card draws exactly two runs, as checked below; the
        // avatar icon does not appear among them.
        const auto title = std::find_if(runs.begin(), runs.end(), [&](const testsupport::DrawnText &r) {
            return r.text != amounts.at(0);
        });
        ASSERT_NE(amount, runs.end()) << textsOf(runs).join(u" | "_s).toStdString();
        ASSERT_NE(title, runs.end());
        EXPECT_EQ(runs.size(), 2);
        // At 1280 the long title may fit, so an ellipsis is demanded only at 600 and 360.
        if (width < 1280) {
            EXPECT_TRUE(title->text.endsWith(u"…"_s)) << title->text.toStdString();
        }
        EXPECT_LT(title->box.right(), amount->box.left());
    }
}

TEST(CardListView, SubtitleLinesTakeTheirOwnStyle)
{
    ListWindow w;
    // Both cards have the same text; only the first names a style for each subtitle line.
    // Differences in slant and height can therefore come from the styles alone.
    const QList<CardListModel::Row> rows{
        {"note",
         {.title = u"Bauschutt"_s,
          .subtitles = {u"Manuelle Entnahme"_s, u"16.12.2026 10:00"_s, u"Bruch beim Verladen"_s},
          .subtitleStyles = {CardLineStyle::Body, CardLineStyle::Small, CardLineStyle::SmallItalic}}},
        {"plain",
         {.title = u"Bauschutt"_s,
          .subtitles = {u"Manuelle Entnahme"_s, u"16.12.2026 10:00"_s, u"Bruch beim Verladen"_s}}},
    };
    w.view->cardModel()->setRows(rows);
    settle();
    struct Line {
        QString text;
        int pixelSize;
        bool italic;
    };
    const Line styled[] = {{u"Manuelle Entnahme"_s, 14, false},
                           {u"16.12.2026 10:00"_s, 12, false},
                           {u"Bruch beim Verladen"_s, 12, true}};
    const auto runs = drawnOnCard(w.view, 0);
    for (const Line &line : styled) {
        SCOPED_TRACE(line.text.toStdString());
        const auto run = std::find_if(runs.begin(), runs.end(),
                                      [&](const testsupport::DrawnText &r) { return r.text == line.text; });
        ASSERT_NE(run, runs.end());
        EXPECT_EQ(run->font.pixelSize(), line.pixelSize);
        EXPECT_EQ(run->font.italic(), line.italic);
    }
    // The card without styles must not pick up the italic of the card before it.
    for (const auto &run : drawnOnCard(w.view, 1))
        EXPECT_FALSE(run.font.italic()) << run.text.toStdString();
    // small lines take less room than body lines
    EXPECT_LT(w.view->visualRect(w.view->cardModel()->index(0)).height(),
              w.view->visualRect(w.view->cardModel()->index(1)).height());
}

TEST(CardListView, RowsFillTheWidthAndGrowWithTheirLines)
{
    ListWindow w;
    const QRect one = w.view->visualRect(w.view->cardModel()->index(0));
    const QRect two = w.view->visualRect(w.view->cardModel()->index(1));
    const QRect three = w.view->visualRect(w.view->cardModel()->index(2));
    EXPECT_EQ(one.width(), w.view->viewport()->width());
    // chips and a second subtitle line take room; a bare title row is the smallest
    EXPECT_GT(one.height(), three.height());
    EXPECT_GT(two.height(), three.height());
    // QRect::bottom() is top + height - 1, so the + 1 means the rows touch without a gap: a row of
    // height 80 at top 0 has bottom 79, and the next starts at 80.
    EXPECT_EQ(two.top(), one.bottom() + 1);
}

TEST(CardListView, LazyRowsMakeEachCardOnceWhenAskedAndLookLikeGivenOnes)
{
    ListWindow w;
    const auto given = users();
    QList<int> heights;
    // Measured while the list still holds ready-made rows, as the reference for the same cards
    // made on demand.
    for (int row = 0; row < given.size(); ++row)
        heights.append(w.view->visualRect(w.view->cardModel()->index(row)).height());

    QList<int> made;
    QList<QVariant> ids;
    for (const auto &row : given)
        ids.append(row.id);
    // The maker records every row it is asked for. It refers to made and given, which are
    // destroyed before the window, so it must not be called after they are gone; the setRows() at
    // the end takes its place.
    w.view->cardModel()->setLazyRows(ids, [&](int row) {
        made.append(row);
        return given.at(row).card;
    });
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(w.view->cardModel()->rowCount(), given.size());
    EXPECT_EQ(w.view->cardModel()->id(1), QVariant("id-bernd"));
    EXPECT_TRUE(made.isEmpty()); // an id needs no card

    // Reading one row's description makes that card and no other, which the next check shows as
    // the single entry 1.
    EXPECT_EQ(w.view->cardModel()->index(1).data(Qt::AccessibleDescriptionRole).toString(),
              "bernd@example.de, LKW 3");
    EXPECT_EQ(made, QList<int>{1});
    settle();
    // Asking for the rectangles needs the height of each card; they must equal the reference, so
    // an on-demand card may not be laid out with a guessed size.
    for (int row = 0; row < given.size(); ++row)
        EXPECT_EQ(w.view->visualRect(w.view->cardModel()->index(row)).height(), heights.at(row)) << row;
    const auto &rows = w.view->cardModel()->rows();
    ASSERT_EQ(rows.size(), given.size());
    for (int row = 0; row < given.size(); ++row) {
        EXPECT_EQ(rows.at(row).id, given.at(row).id);
        EXPECT_EQ(rows.at(row).card, given.at(row).card);
    }
    // Row 1 was made first and the order of the others is up to the layout, so the list is sorted
    // before comparing. A card made twice would still show, as a fourth entry.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (QList<int>{0, 1, 2})); // each once, however often painted or measured

    // given rows replace the maker: it is not called again
    made.clear();
    w.view->cardModel()->setRows({given.at(2)});
    settle();
    EXPECT_EQ(w.view->cardModel()->card(0).title, "Clara");
    EXPECT_TRUE(made.isEmpty());
}

TEST(SearchField, EmitsEveryChangeAndClearsWithItsButton)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *search = new SearchField("Benutzer suchen...");
    layout->addWidget(search);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy queries(search, &SearchField::queryChanged);

    EXPECT_EQ(search->accessibleName(), "Benutzer suchen...");
    EXPECT_FALSE(search->clearAction()->isVisible());
    search->setFocus();
    // Sent as three separate keys, so there is one signal per character. The trailing space is
    // part of the last query.
    QTest::keyClicks(search, "An ");
    EXPECT_EQ(queries.size(), 3);
    EXPECT_EQ(queries.last().at(0), "An "); // not trimmed
    EXPECT_TRUE(search->clearAction()->isVisible());
    // The clear button is found by its label, as a user or screen reader would, and its click has
    // to empty the field, report the empty query and hide the button again.
    auto *clear = button(search, "Suche leeren");
    ASSERT_NE(clear, nullptr);
    click(clear);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(queries.last().at(0), "");
    EXPECT_FALSE(search->clearAction()->isVisible());
}

} // namespace
