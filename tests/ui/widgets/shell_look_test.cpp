// The shell and the shared controls under the real theme, rendered offscreen: the colours the look
// promises must reach the screen (a style-sheet rule can silently paint over a role). Set
// BRANTEL_SCREENSHOT_DIR to keep the renderings as PNG files.
#include "app/navigation.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgettest;

namespace
{

// Builds one list card whose look comes wholly from dynamic properties (card, textStyle, muted,
// chip) that the theme can select on. They are set before the widgets are first shown, so no
// repolish is needed. The frame comes back without a parent; the layout it is added to gives it
// one.
QFrame *card(const QString &title, const QString &subtitle, const QStringList &chips)
{
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    auto *heading = new QLabel(title);
    heading->setProperty("textStyle", "titleMedium");
    auto *sub = new QLabel(subtitle);
    sub->setProperty("muted", true);
    column->addWidget(heading);
    column->addWidget(sub);
    auto *row = new QHBoxLayout;
    for (const QString &chip : chips) {
        auto *label = new QLabel(chip);
        label->setProperty("chip", true);
        row->addWidget(label);
    }
    // Takes the spare width, so the chips keep their own size at the left instead of spreading
    // over the card.
    row->addStretch();
    column->addLayout(row);
    return frame;
}

// Puts the themed controls on one page: app bar with tabs, search field, cards, the button
// variants and the floating button. The action callbacks stay empty because no test presses them.
QWidget *fleetPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppBar("Flotte", page);
    bar->addAction("search", "Suchen", {});
    bar->addAction("refresh", "Aktualisieren", {});
    for (const char *tab : {"Fahrzeuge", "Geräte", "Vermietungen"})
        bar->tabBar()->addTab(tab);
    column->addWidget(bar);

    auto *list = new QWidget;
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(16, 16, 16, 96);
    cards->setSpacing(12);
    auto *search = new QLineEdit;
    search->setPlaceholderText("Fahrzeuge suchen...");
    cards->addWidget(search);
    cards->addWidget(card("L-BR 1024", "Abrollkipper · MAN TGS 26.440", {"Verfügbar", "26 t"}));
    cards->addWidget(card("L-BR 2048", "Absetzkipper · Mercedes Arocs", {"Auf Tour"}));
    cards->addWidget(card("L-BR 4096", "Sattelzug · Volvo FH", {"Werkstatt"}));
    auto *buttons = new QHBoxLayout;
    auto *filled = new QPushButton("Speichern");
    filled->setProperty("variant", "filled");
    auto *outlined = new QPushButton("Abbrechen");
    outlined->setProperty("variant", "outlined");
    buttons->addWidget(filled);
    buttons->addWidget(outlined);
    // No variant property here, so the default button look is rendered beside the filled and
    // outlined ones.
    buttons->addWidget(new QPushButton("Exportieren"));
    buttons->addStretch();
    cards->addLayout(buttons);
    cards->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width; without it the list would keep its own size
    // inside the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(list));
    column->addWidget(scroll, 1);
    // Given the page as parent but added to no layout, so it lies over the list instead of taking
    // a row below it.
    new ExtendedFab("add", "Neues Fahrzeug", page);
    return page;
}

// Counts exact matches only: blended pixels on antialiased edges are left out, and alpha plays no
// part because rgb() reports every colour as opaque. The bounds are inclusive, as QRect's bottom()
// and right() name the last row and column inside. The area must lie within the image.
int countPixels(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

// The widget's rectangle in window coordinates; mapTo needs the window to be an ancestor of the
// widget. The tests use the result directly as image coordinates, which fits while a grab has one
// image pixel per logical pixel.
QRect in(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// A shown shell with the fleet page at index 3. The width picks the layout under test: 1280 gives
// the navigation rail, 420 the bar at the bottom.
struct ThemedShell {
    explicit ThemedShell(int width)
    {
        AppTheme::apply(*qApp);
        scaffold =
            new AppScaffold(navigationSections(), fleetPage(), 3, ShellHooks{[] { return true; }, {}, {}});
        // The window takes ownership here, so the scaffold pointer is valid as long as this struct
        // and must not be deleted.
        window.setCentralWidget(scaffold);
        window.resize(width, 800);
        window.show();
        // An EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    // Renders the window and returns the image in any case; a file is written only when the
    // variable names a folder, which must already exist.
    QImage shoot(const QString &name)
    {
        const QImage image = window.grab().toImage();
        if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QDir(dir).filePath(name));
        return image;
    }

    QMainWindow window;
    AppScaffold *scaffold;
};

TEST(ShellLook, RailLayoutPaintsTheRoles)
{
    ThemedShell shell(1280);
    const ColorScheme &c = AppTheme::scheme();
    const QImage image = shell.shoot("shell-1280.png");

    auto *rail = shell.window.findChild<QWidget *>("navigationRail");
    ASSERT_NE(rail, nullptr);
    // right() is the last column inside the rail, so the probe at right() + 1 below reads the
    // first column beside it, where the divider runs.
    const QRect railRect = in(rail, &shell.window);
    // Rail background, also behind the entries and below them.
    EXPECT_EQ(image.pixelColor(railRect.left() + 2, railRect.center().y()).rgb(),
              c.surfaceContainerLow.rgb());
    EXPECT_EQ(image.pixelColor(railRect.left() + 2, 120).rgb(), c.surfaceContainerLow.rgb());
    // The divider right of it.
    EXPECT_EQ(image.pixelColor(railRect.right() + 1, 400).rgb(), c.outlineVariant.rgb());
    // The emblem in primary.
    EXPECT_GT(countPixels(image, QRect(railRect.left(), railRect.top(), railRect.width(), 60), c.primary),
              30);
    // "Flotte" selected: its indicator in primary-container.
    const QRect fleet = in(shell.scaffold->entryButton("Flotte"), &shell.window);
    // The probe sits 22 pixels left of the entry's centre, to hit the indicator rather than what
    // is drawn in the middle of it.
    EXPECT_EQ(image.pixelColor(fleet.center().x() - 22, fleet.top() + 20).rgb(), c.primaryContainer.rgb());
    const QRect clients = in(shell.scaffold->entryButton("Kunden"), &shell.window);
    // The same spot on an entry that is not selected shows the bare rail, which ties the colour
    // above to the selection.
    EXPECT_EQ(image.pixelColor(clients.center().x() - 22, clients.top() + 20).rgb(),
              c.surfaceContainerLow.rgb());
    // The page: app bar and list on the surface.
    const auto *appBar = shell.window.findChild<AppBar *>();
    EXPECT_EQ(image.pixelColor(in(appBar, &shell.window).center() + QPoint(-100, 0)).rgb(), c.surface.rgb());

    // The sign-out question on its rounded surface.
    shell.scaffold->confirmSignOut();
    // confirmSignOut returns while the question is still open, so the events are worked off before
    // the dialog is looked for.
    settle();
    auto *dialog = shell.window.findChild<ConfirmDialog *>();
    ASSERT_NE(dialog, nullptr);
    // The dialog is grabbed by itself, so the positions below are mapped to the dialog and not to
    // the shell's window.
    const QImage question = dialog->grab().toImage();
    if (const QString dir = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR"); !dir.isEmpty())
        question.save(QDir(dir).filePath("sign-out.png"));
    auto *surface = dialog->findChild<QFrame *>("dialogSurface");
    ASSERT_NE(surface, nullptr);
    const QRect surfaceRect(surface->mapTo(dialog, QPoint(0, 0)), surface->size());
    EXPECT_EQ(question.pixelColor(surfaceRect.left() + 12, surfaceRect.center().y()).rgb(),
              c.surfaceContainerHigh.rgb());
    dialog->reject();
    settle();
}

TEST(ShellLook, BarLayoutPaintsTheRoles)
{
    ThemedShell shell(420);
    const ColorScheme &c = AppTheme::scheme();
    Notices::show(&shell.window, "Fahrzeug gespeichert");
    const QImage image = shell.shoot("shell-420.png");

    auto *bar = shell.window.findChild<QWidget *>("navigationBar");
    ASSERT_NE(bar, nullptr);
    const QRect barRect = in(bar, &shell.window);
    // bottom() is the last row inside: in a window 800 high the bar must end at row 799, with no
    // gap below it.
    EXPECT_EQ(barRect.bottom(), shell.window.height() - 1);
    EXPECT_EQ(image.pixelColor(barRect.left() + 1, barRect.center().y()).rgb(), c.surfaceContainer.rgb());
    // The notice floats above the bar, not over its entries.
    auto *notice = shell.window.findChild<NoticeBar *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_LT(in(notice, &shell.window).bottom(), barRect.top());
    // Index 3 lives behind "Mehr": its indicator in secondary-container.
    const QRect more = in(shell.scaffold->entryButton("Mehr"), &shell.window);
    EXPECT_EQ(image.pixelColor(more.center().x() - 26, more.top() + 28).rgb(), c.secondaryContainer.rgb());

    shell.scaffold->openDrawer();
    settle();
    // A second rendering, because the first one was taken before the drawer opened.
    const QImage drawer = shell.shoot("shell-420-drawer.png");
    auto *sheet = shell.window.findChild<QWidget *>("navigationDrawer");
    ASSERT_NE(sheet, nullptr);
    // A sheet of 360 at the left edge of a 420 wide window leaves 60 columns of page. The scrim
    // probe at right() + 20 is then column 379, and its grey value must be more than 40 below that
    // of the plain surface.
    const QRect sheetRect = in(sheet, &shell.window);
    EXPECT_EQ(sheetRect.width(), 360);
    EXPECT_EQ(drawer.pixelColor(sheetRect.left() + 4, sheetRect.bottom() - 100).rgb(),
              c.surfaceContainerLow.rgb());
    // The scrim darkens what lies beside the sheet.
    EXPECT_LT(qGray(drawer.pixelColor(sheetRect.right() + 20, 300).rgb()), qGray(c.surface.rgb()) - 40);
}

} // namespace
