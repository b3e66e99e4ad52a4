/*
 * Drives the navigation frame inside a real main window and checks which entries it shows, which
 * one it highlights and where each one leads, on both sides of the 600 pixel threshold. Each test
 * builds a Shell, whose hooks stand in for the program: one answers whether the user is an
 * administrator, one records requested paths and one counts sign-outs. Clicks, keys and accessible
 * actions therefore end up in paths or signOuts, and no router answers by moving the selection.
 * Width changes go through resizeTo(), which settles before the frame is read again.
 */
#include "app/navigation.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/confirm_dialog.h"
#include "widget_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace widgettest;

namespace
{

// The order matters as much as the names: a position here is the index passed to Shell or
// setSelectedIndex(), so 2 is "Baustellen" and 6 is "Aufträge". An administrator gets
// "Einstellungen" appended as index 9.
const QStringList kDispatcherRail{"Karte",  "Kunden",   "Baustellen", "Flotte", "Container",
                                  "Touren", "Aufträge", "Waage",      "Preise"};
// Four of the nine sections, then "Mehr", which opens the drawer holding the rest. Positions here
// do not match section indexes: "Container" is fourth on the bar but has index 4, because "Flotte"
// (index 3) lives in the drawer.
const QStringList kBar{"Karte", "Kunden", "Baustellen", "Container", "Mehr"};

// A window like the application's: the frame is the central widget of a main window.
struct Shell {
    // The role and the content are set before the frame is built, so a hook that is asked during
    // construction already gives the right answer. The window must be active as well as exposed,
    // because the keyboard tests rely on real focus.
    Shell(int selectedIndex, bool admin, int width, const QList<NavSection> &sections = navigationSections())
    {
        isAdmin = admin;
        content = new QLabel(QStringLiteral("Seiteninhalt"));
        // The hooks capture this, so a Shell has to stay where it was built: a copied or moved one
        // would leave them pointing at the old object.
        scaffold = new AppScaffold(sections, content, selectedIndex,
                                   ShellHooks{[this] { return isAdmin; },
                                              [this](const QString &path) { paths.append(path); },
                                              [this] { ++signOuts; }});
        window.setCentralWidget(scaffold);
        window.resize(width, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void resizeTo(int width)
    {
        // The height stays at the constructor's 800, so width alone decides what a test sees
        // change.
        window.resize(width, 800);
        settle();
    }

    // Null when no confirmation exists, which the tests use to prove it is gone. The search runs
    // through the window's children, so it finds a dialog only while that dialog is parented
    // somewhere below the window.
    ConfirmDialog *dialog() { return window.findChild<ConfirmDialog *>(); }

    QMainWindow window;
    // Owned by the window once it is the central widget, so it is never deleted here.
    AppScaffold *scaffold;
    QLabel *content;
    // Read through the hook each time the frame asks, so a test can change the role of a living
    // frame.
    bool isAdmin = false;
    QStringList paths;
    int signOuts = 0;
};

TEST(AppScaffold, RailAboveSixHundredPixelsBarAtSixHundredAndBelow)
{
    struct Case {
        int width;
        AppScaffold::Layout layout;
    };
    // 601 and 600 pin the exact edge, with 600 still belonging to the bar; 1280 and 420 are
    // ordinary widths well away from it.
    for (const Case &c : {Case{601, AppScaffold::Layout::Rail}, Case{600, AppScaffold::Layout::Bar},
                          Case{1280, AppScaffold::Layout::Rail}, Case{420, AppScaffold::Layout::Bar}}) {
        SCOPED_TRACE(c.width);
        Shell shell(0, false, c.width);
        EXPECT_EQ(shell.scaffold->layoutMode(), c.layout);
        if (c.layout == AppScaffold::Layout::Rail) {
            EXPECT_EQ(shell.scaffold->railEntries(), kDispatcherRail);
            EXPECT_TRUE(shell.scaffold->barEntries().isEmpty());
            EXPECT_TRUE(shell.scaffold->drawerEntries().isEmpty());
            EXPECT_NE(button(&shell.window, "Abmelden"), nullptr);
        } else {
            EXPECT_EQ(shell.scaffold->barEntries(), kBar);
            EXPECT_TRUE(shell.scaffold->railEntries().isEmpty());
        }
        EXPECT_TRUE(shell.content->isVisible());
    }
}

TEST(AppScaffold, EntriesForAdministratorAndDispatcher)
{
    Shell dispatcher(0, false, 420);
    // The drawer holds the sections missing from the bar, in table order, with the sign-out last.
    // For an administrator "Einstellungen" comes before the sign-out, not after it.
    EXPECT_EQ(dispatcher.scaffold->drawerEntries(),
              QStringList({"Flotte", "Touren", "Aufträge", "Waage", "Preise", "Abmelden"}));
    dispatcher.resizeTo(1000);
    EXPECT_EQ(dispatcher.scaffold->railEntries(), kDispatcherRail);

    Shell admin(0, true, 1000);
    EXPECT_EQ(admin.scaffold->railEntries(), kDispatcherRail + QStringList{"Einstellungen"});
    admin.resizeTo(420);
    EXPECT_EQ(admin.scaffold->drawerEntries(),
              QStringList({"Flotte", "Touren", "Aufträge", "Waage", "Preise", "Einstellungen", "Abmelden"}));
}

TEST(AppScaffold, HighlightFollowsSelectedIndexInEveryLayout)
{
    struct Case {
        int index;
        bool admin;
        QString rail, bar, drawer;
    };
    // A section without a place on the bar lights two entries: index 3 gives "Mehr" on the bar and
    // "Flotte" in the drawer. A section on the bar leaves the drawer without a highlight, so index
    // 4 expects "Container" and an empty string. In the last case a dispatcher's rail ends at
    // index 8, so 9 falls back to "Preise" there, while the drawer highlights nothing.
    const Case cases[] = {
        {0, false, "Karte", "Karte", ""},         {2, false, "Baustellen", "Baustellen", ""},
        {3, false, "Flotte", "Mehr", "Flotte"}, // /fleet
        {4, false, "Container", "Container", ""}, {5, false, "Touren", "Mehr", "Touren"},
        {8, true, "Preise", "Mehr", "Preise"},    {9, true, "Einstellungen", "Mehr", "Einstellungen"},
        {9, false, "Preise", "Mehr", ""}, // nine rail entries: the index is clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << (c.admin ? " admin" : " dispatcher"));
        Shell shell(c.index, c.admin, 601);
        EXPECT_EQ(shell.scaffold->highlightedRailEntry(), c.rail);
        // The same frame, live across the threshold.
        shell.resizeTo(600);
        ASSERT_EQ(shell.scaffold->layoutMode(), AppScaffold::Layout::Bar);
        EXPECT_EQ(shell.scaffold->highlightedBarEntry(), c.bar);
        EXPECT_EQ(shell.scaffold->highlightedDrawerEntry(), c.drawer);
    }
}

TEST(AppScaffold, SetSelectedIndexMovesTheHighlight)
{
    Shell shell(0, false, 900);
    // Set in the rail layout and read again after the switch to the bar, so the new index has to
    // outlive the change of layout. Index 1 is then set while the bar shows, which must also take
    // the highlight out of the drawer.
    shell.scaffold->setSelectedIndex(6);
    EXPECT_EQ(shell.scaffold->highlightedRailEntry(), "Aufträge");
    shell.resizeTo(500);
    EXPECT_EQ(shell.scaffold->highlightedDrawerEntry(), "Aufträge");
    shell.scaffold->setSelectedIndex(1);
    EXPECT_EQ(shell.scaffold->highlightedBarEntry(), "Kunden");
    EXPECT_EQ(shell.scaffold->highlightedDrawerEntry(), "");
}

TEST(AppScaffold, RailEntriesGoToTheirSection)
{
    Shell shell(0, true, 1280);
    const QStringList paths{"/dashboard", "/clients", "/construction-sites", "/fleet",   "/containers",
                            "/tours",     "/orders",  "/weighing",           "/pricing", "/settings"};
    // The administrator's rail has all ten sections. Clicking them in rail order makes the
    // recorded list comparable to paths position by position, so two swapped targets would fail as
    // surely as a missing one.
    for (const QString &label : shell.scaffold->railEntries()) {
        auto *entry = button(&shell.window, label);
        ASSERT_NE(entry, nullptr) << label.toStdString();
        click(entry);
        settle();
    }
    EXPECT_EQ(shell.paths, paths);
    // The frame keeps its index until the router hands it a new one.
    EXPECT_EQ(shell.scaffold->highlightedRailEntry(), "Karte");
}

TEST(AppScaffold, BarEntriesGoToTheirSectionAndMehrOpensTheDrawer)
{
    Shell shell(0, false, 600);
    for (const char *label : {"Karte", "Kunden", "Baustellen", "Container"}) {
        click(button(&shell.window, label));
        settle();
    }
    EXPECT_EQ(shell.paths, QStringList({"/dashboard", "/clients", "/construction-sites", "/containers"}));
    EXPECT_FALSE(shell.scaffold->isDrawerOpen());

    click(button(&shell.window, "Mehr"));
    settle();
    EXPECT_TRUE(shell.scaffold->isDrawerOpen());
    EXPECT_EQ(shell.paths.size(), 4); // "Mehr" goes nowhere
}

TEST(AppScaffold, DrawerEntryClosesTheDrawerAndGoesToItsPath)
{
    struct Case {
        QString label;
        QString path;
    };
    for (const Case &c :
         {Case{"Flotte", "/fleet"}, Case{"Touren", "/tours"}, Case{"Aufträge", "/orders"},
          Case{"Waage", "/weighing"}, Case{"Preise", "/pricing"}, Case{"Einstellungen", "/settings"}}) {
        SCOPED_TRACE(c.label.toStdString());
        // A new Shell for each case keeps paths empty at the start, so the comparison below also
        // proves that one click requests exactly one path.
        Shell shell(0, true, 420);
        shell.scaffold->openDrawer();
        settle();
        auto *entry = button(&shell.window, c.label);
        ASSERT_NE(entry, nullptr);
        click(entry);
        settle();
        EXPECT_FALSE(shell.scaffold->isDrawerOpen());
        EXPECT_EQ(shell.paths, QStringList{c.path});
    }
}

TEST(AppScaffold, DrawerClosesOnTheScrimAndOnEscape)
{
    Shell shell(3, false, 420);
    shell.scaffold->openDrawer();
    settle();
    // Beside the sheet: whatever the user hits there.
    const QPoint beside(shell.scaffold->width() - 10, 300);
    // childAt() names the widget that really lies at that point, 10 pixels in from the right edge,
    // so the test needs no knowledge of what covers the page. The click position is then mapped
    // into that widget's own coordinates.
    QWidget *hit = shell.scaffold->childAt(beside);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(shell.scaffold, beside));
    EXPECT_FALSE(shell.scaffold->isDrawerOpen());

    shell.scaffold->openDrawer();
    settle();
    // Escape is sent to whatever holds the focus after opening, so the drawer has to react from
    // there. Without a focus widget the next line would send a key to null.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(shell.scaffold->isDrawerOpen());
    EXPECT_TRUE(shell.paths.isEmpty());
}

TEST(AppScaffold, SignOutAsksFirstInBothLayouts)
{
    for (const int width : {1280, 420}) {
        SCOPED_TRACE(width);
        Shell shell(5, false, width);
        // On the rail the sign-out is directly visible; at 420 it sits in the drawer, which has to
        // be opened first. The lambda uses EXPECT and an if because ASSERT returns without a value
        // and cannot be used in a function that returns one.
        auto openConfirmation = [&] {
            if (width <= AppScaffold::kRailAbove) {
                shell.scaffold->openDrawer();
                settle();
            }
            auto *signOut = button(&shell.window, "Abmelden");
            EXPECT_NE(signOut, nullptr);
            if (signOut)
                click(signOut);
            settle();
            return shell.dialog();
        };

        ConfirmDialog *dialog = openConfirmation();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), "Wirklich abmelden?");
        EXPECT_EQ(dialog->text(), "");
        EXPECT_FALSE(shell.scaffold->isDrawerOpen());
        // The guard turns null only when the dialog is destroyed, so cancelling must delete it and
        // not merely hide it. After that the raw pointer dangles until it is assigned again below.
        QPointer<ConfirmDialog> guard(dialog);
        click(button(dialog, "Abbrechen"));
        settle();
        EXPECT_TRUE(guard.isNull());
        EXPECT_EQ(shell.signOuts, 0);

        dialog = openConfirmation();
        ASSERT_NE(dialog, nullptr);
        // Looked up inside the dialog, since the frame has an entry of the same name.
        click(button(dialog, "Abmelden"));
        settle();
        EXPECT_EQ(shell.signOuts, 1);
        EXPECT_TRUE(shell.paths.isEmpty());
        EXPECT_EQ(shell.dialog(), nullptr);
    }
}

// What a screen reader offers for an entry, and what its press and toggle actions do.
TEST(AppScaffold, AccessibleActionsOfEveryEntryNavigate)
{
    for (const int width : {1280, 420}) {
        SCOPED_TRACE(width);
        Shell shell(0, false, width);
        // Each label is visible in its layout and differs from the selected index 0, so the entry
        // starts unchecked and must still be unchecked after the action.
        const QString label = width > AppScaffold::kRailAbove ? "Touren" : "Baustellen";
        const QString path = width > AppScaffold::kRailAbove ? "/tours" : "/construction-sites";
        for (const QString &action :
             {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
            SCOPED_TRACE(action.toStdString());
            // Cleared so that press and toggle are judged separately: each has to request the path
            // once by itself.
            shell.paths.clear();
            QAccessibleInterface *entry =
                QAccessible::queryAccessibleInterface(shell.scaffold->entryButton(label));
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->actionInterface(), nullptr);
            EXPECT_EQ(entry->text(QAccessible::Name), label);
            EXPECT_TRUE(entry->state().checkable);
            EXPECT_TRUE(entry->actionInterface()->actionNames().contains(action));
            entry->actionInterface()->doAction(action);
            settle();
            EXPECT_EQ(shell.paths, QStringList{path});
            // the highlight stays the router's to move
            EXPECT_FALSE(entry->state().checked);
        }
    }
}

TEST(AppScaffold, KeyboardReachesAndChoosesEveryEntry)
{
    Shell shell(0, false, 1280);
    QAbstractButton *first = shell.scaffold->entryButton("Karte");
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());
    // arrows walk the rail, Return and Space choose
    QTest::keyClick(first, Qt::Key_Down);
    // Keys go to the current focus widget because each arrow moves the focus. From "Karte" two
    // steps down reach "Baustellen", where Return requests /construction-sites; one step up is
    // "Kunden", where Space requests /clients.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), shell.scaffold->entryButton("Baustellen"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(shell.paths, QStringList({"/construction-sites", "/clients"}));
    // Tab reaches every entry and the sign-out
    QStringList reached;
    // The limit ends the loop should Tab circle without ever meeting the sign-out; the
    // expectations below then fail instead of the test hanging.
    for (int i = 0; i < 12 && !reached.contains("Abmelden"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget()->accessibleName());
    }
    EXPECT_TRUE(reached.contains("Preise"));
    EXPECT_TRUE(reached.contains("Abmelden"));

    shell.resizeTo(420);
    QAbstractButton *more = shell.scaffold->entryButton("Mehr");
    more->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad's key, distinct from Key_Return in Qt, so both have to trigger an
    // entry.
    QTest::keyClick(more, Qt::Key_Enter);
    settle();
    ASSERT_TRUE(shell.scaffold->isDrawerOpen());
    QAbstractButton *weighing = shell.scaffold->entryButton("Waage");
    weighing->setFocus(Qt::TabFocusReason);
    QTest::keyClick(weighing, Qt::Key_Return);
    settle();
    EXPECT_FALSE(shell.scaffold->isDrawerOpen());
    EXPECT_EQ(shell.paths.last(), "/weighing");
}

// The frame shows whatever table it is given: an administrator's section in the middle, a
// different bar.
TEST(AppScaffold, FollowsTheTableItIsGiven)
{
    using Place = NavSection::Place;
    // "Verwaltung" is for administrators only and stands at index 1, so for a dispatcher table
    // indexes and rail positions differ from there on: "Lager" has index 2 but is the second entry
    // shown.
    const QList<NavSection> table{
        {"Start", "home", "/start", {"/start"}, false, Place::Bar},
        {"Verwaltung", "settings", "/admin", {"/admin"}, true, Place::Drawer},
        {"Lager", "inventory_2", "/store", {"/store"}, false, Place::Drawer},
        {"Kasse", "euro", "/till", {"/till"}, false, Place::Bar},
    };
    Shell dispatcher(1, false, 1000, table);
    EXPECT_EQ(dispatcher.scaffold->railEntries(), QStringList({"Start", "Lager", "Kasse"}));
    EXPECT_EQ(dispatcher.scaffold->highlightedRailEntry(), "Start"); // the hidden section's neighbour
    dispatcher.resizeTo(420);
    EXPECT_EQ(dispatcher.scaffold->barEntries(), QStringList({"Start", "Kasse", "Mehr"}));
    EXPECT_EQ(dispatcher.scaffold->drawerEntries(), QStringList({"Lager", "Abmelden"}));
    // The selected section is hidden from this user, yet the bar expects "Mehr", the entry that
    // leads to the drawer where the table places it.
    EXPECT_EQ(dispatcher.scaffold->highlightedBarEntry(), "Mehr");

    Shell admin(1, true, 420, table);
    EXPECT_EQ(admin.scaffold->drawerEntries(), QStringList({"Verwaltung", "Lager", "Abmelden"}));
    EXPECT_EQ(admin.scaffold->highlightedDrawerEntry(), "Verwaltung");
}

TEST(AppScaffold, RefreshReadsTheRoleAgain)
{
    // The rail clamps 9 to its last entry, "Preise" at index 8, but the frame keeps the 9 it was
    // given. Once refresh() has asked for the role again and a tenth entry exists, the same index
    // means "Einstellungen".
    Shell shell(9, false, 1000);
    EXPECT_EQ(shell.scaffold->railEntries().size(), 9);
    EXPECT_EQ(shell.scaffold->highlightedRailEntry(), "Preise");
    shell.isAdmin = true;
    shell.scaffold->refresh();
    EXPECT_EQ(shell.scaffold->railEntries().size(), 10);
    EXPECT_EQ(shell.scaffold->highlightedRailEntry(), "Einstellungen");
}

TEST(AppScaffold, ContentSurvivesLayoutChanges)
{
    Shell shell(0, false, 1000);
    // Turns null if a layout change deletes the page, where a raw pointer would dangle unnoticed.
    QPointer<QLabel> content(shell.content);
    // Starting from 1000, every step crosses the threshold: bar, rail, bar, rail.
    for (const int width : {600, 601, 420, 1280}) {
        shell.resizeTo(width);
        ASSERT_FALSE(content.isNull());
        EXPECT_TRUE(content->isVisible());
        // A page left without a parent would be its own window, so this checks that it is still
        // inside the frame's.
        EXPECT_EQ(content->window(), &shell.window);
    }
}

} // namespace
