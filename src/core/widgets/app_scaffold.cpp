/*
 * Keeps the content widget and one form of navigation in a single box layout, turned sideways for
 * the rail and downwards for the bar. Width changes arrive through the frame's own resize and
 * through a filter on its top-level window; both end in updateLayout(), which rebuilds only when
 * the wanted layout differs. A rebuild deletes all navigation widgets and creates new ones,
 * filling pairs of lists in which an entry and its section index stand at the same position.
 * applySelection() reads those pairs to set the highlight, so it has to follow every rebuild.
 * Presses on section entries go through navigate(), which waits for the event loop before calling
 * the hook.
 */
#include "core/widgets/app_scaffold.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/divider.h"
#include "core/widgets/nav_entry.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace
{

QLabel *emblem(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Icons::pixmap(QStringLiteral("construction"), AppTheme::scheme().primary, 32));
    label->setFixedSize(32, 32);
    label->setAccessibleName(QStringLiteral("Brantel"));
    return label;
}

QLabel *productName(const QString &objectName, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Brantel"), parent);
    label->setObjectName(objectName);
    label->setFont(AppFonts::text(pixelSize, QFont::Bold));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, AppTheme::scheme().primary);
    label->setPalette(p);
    return label;
}

void fillBackground(QWidget *widget, const QColor &color)
{
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
}

} // namespace

// The modal drawer of the bar layout: a scrim over the whole frame and the sheet at the start edge.
class AppScaffold::DrawerOverlay : public QWidget
{
public:
    // The explicit hide() matters: a child that was never hidden on purpose would appear together
    // with the frame at its first show. Strong focus lets the overlay itself receive Escape once
    // openDrawer() has focused it.
    explicit DrawerOverlay(AppScaffold *scaffold) : QWidget(scaffold), m_scaffold(scaffold)
    {
        setFocusPolicy(Qt::StrongFocus);
        sheet = new QWidget(this);
        sheet->setObjectName(QStringLiteral("navigationDrawer"));
        fillBackground(sheet, AppTheme::scheme().surfaceContainerLow);
        hide();
    }

    // The overlay belongs to no layout, so its geometry is set by hand here, before each opening
    // and at every size change.
    void place()
    {
        setGeometry(m_scaffold->rect());
        // At least 56 pixels of scrim stay free to press beside the sheet: a frame 400 wide gives
        // a sheet of 344, one of 600 gives the full 360, and one narrower than 56 gives 0 instead
        // of a negative width.
        const int width = qMax(0, qMin(360, this->width() - 56));
        sheet->setGeometry(0, 0, width, height());
    }

    QWidget *sheet;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor scrim = AppTheme::scheme().scrim;
        scrim.setAlphaF(0.32f);
        painter.fillRect(rect(), scrim);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A press on a bare part of the sheet propagates up to the overlay as well, so this test
        // is what keeps it from closing the drawer.
        if (!sheet->geometry().contains(event->position().toPoint()))
            m_scaffold->closeDrawer();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            m_scaffold->closeDrawer();
        else
            QWidget::keyPressEvent(event);
    }

private:
    AppScaffold *m_scaffold;
};

// Adding the content to the box makes it a child of the frame, which then owns it; a null content
// becomes an empty widget, so content() has something to return. The stretch of 1 gives it all the
// room the navigation leaves.
AppScaffold::AppScaffold(QList<NavSection> sections, QWidget *content, int selectedIndex, ShellHooks hooks,
                         QWidget *parent)
    : QWidget(parent), m_sections(std::move(sections)), m_content(content ? content : new QWidget),
      m_selectedIndex(selectedIndex), m_hooks(std::move(hooks))
{
    fillBackground(this, AppTheme::scheme().surface);
    m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    m_box->addWidget(m_content, 1);
    // Has to come before rebuild(), which builds whatever m_layout says. The choice is
    // provisional, as the frame may still get another parent or size; event() and the resize paths
    // correct it.
    m_layout = wantedLayout();
    rebuild();
    watchWindow();
}

// The pointer is guarded, so a window destroyed earlier reads as null here. The comparison mirrors
// watchWindow(), which installs no filter when the frame is its own window.
AppScaffold::~AppScaffold()
{
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->removeEventFilter(this);
}

// Measures the top-level window, not the frame, so a frame that fills only part of a window still
// follows the window's width. The limit itself belongs to the bar: 600 gives Bar, 601 gives Rail.
AppScaffold::Layout AppScaffold::wantedLayout() const
{
    return window()->width() > kRailAbove ? Layout::Rail : Layout::Bar;
}

// Moves the filter to the current top-level window and does nothing when that is unchanged, so it
// may be called at any time. A frame that is its own window needs no filter, since resizeEvent()
// already reports its size.
void AppScaffold::watchWindow()
{
    QWidget *current = window();
    if (current == m_watchedWindow)
        return;
    if (m_watchedWindow && m_watchedWindow != this)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = current;
    if (current != this)
        current->installEventFilter(this);
}

// An existing drawer is fitted to the new size even when the layout stays the same. The rebuild is
// limited to a real change of layout; otherwise each step of a resize would throw away the entries
// and the focus on them.
void AppScaffold::updateLayout()
{
    if (m_drawer)
        m_drawer->place();
    if (wantedLayout() != m_layout) {
        m_layout = wantedLayout();
        rebuild();
    }
}

void AppScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// The base class goes first, then the window is looked up again. Show is handled besides
// ParentChange because moving an ancestor to another window sends this frame no ParentChange of
// its own.
bool AppScaffold::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        watchWindow();
        updateLayout();
    }
    return handled;
}

// The window already has its new width when its resize event is delivered, so wantedLayout() can
// read it here. The event is only observed, and the window still handles it itself.
bool AppScaffold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        updateLayout();
    return QWidget::eventFilter(watched, event);
}

// Only moves the highlight: no hook is called, and the index is stored without a range check
// because applySelection() copes with values that match no section.
void AppScaffold::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    applySelection();
}

void AppScaffold::refresh()
{
    rebuild();
}

// The lists and m_railSignOut point at children of the widgets deleted below, so they are emptied
// along with them to leave no dangling pointers. Deleting a widget also takes it out of m_box. The
// deletion is immediate, so this must not run inside the click of one of these entries.
void AppScaffold::clearNavigation()
{
    m_railEntries.clear();
    m_railSections.clear();
    m_barEntries.clear();
    m_barSections.clear();
    m_drawerEntries.clear();
    m_drawerSections.clear();
    m_railSignOut = nullptr;
    delete m_navigation;
    m_navigation = nullptr;
    delete m_divider;
    m_divider = nullptr;
    delete m_drawer;
    m_drawer = nullptr;
}

void AppScaffold::rebuild()
{
    // Has to be read before clearNavigation() deletes the drawer. An open drawer thus survives
    // refresh() in the bar layout, but not a detour through the rail, where no drawer exists to
    // remember it.
    const bool drawerWasOpen = isDrawerOpen();
    clearNavigation();
    // Set before anything is built, because shown() relies on it. A missing hook counts as "not an
    // administrator".
    m_admin = m_hooks.isAdmin && m_hooks.isAdmin();
    // The content stays in the box throughout. The rail and divider are inserted in front of it at
    // 0 and 1, while the bar is appended and so lands below it.
    if (m_layout == Layout::Rail) {
        m_box->setDirection(QBoxLayout::LeftToRight);
        m_navigation = buildRail();
        m_divider = new Divider(Qt::Vertical, this);
        m_box->insertWidget(0, m_navigation);
        m_box->insertWidget(1, m_divider);
    } else {
        m_box->setDirection(QBoxLayout::TopToBottom);
        m_navigation = buildBar();
        m_box->addWidget(m_navigation);
        buildDrawer();
        if (drawerWasOpen)
            openDrawer();
    }
    // The new entries know nothing of the selection yet.
    applySelection();
}

// The range check comes first and protects at(); -1 and indices past the end are simply not shown.
// The answer rests on the m_admin of the last rebuild, not on a fresh call of the hook.
bool AppScaffold::shown(int section) const
{
    return section >= 0 && section < m_sections.size() && (m_admin || !m_sections.at(section).adminOnly);
}

QWidget *AppScaffold::buildRail()
{
    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("navigationRail"));
    fillBackground(rail, AppTheme::scheme().surfaceContainerLow);

    // Wide enough for the longest label, at least the 80 of the Material rail.
    const QFontMetrics metrics(AppFonts::text(12, QFont::DemiBold));
    int width = 80;
    // Hidden sections do not widen the rail. A longest label of 50 pixels needs 70 and leaves the
    // 80; one of 75 gives 95.
    for (int i = 0; i < m_sections.size(); ++i)
        if (shown(i))
            width = qMax(width, metrics.horizontalAdvance(m_sections.at(i).label) + 20);
    rail->setFixedWidth(width);

    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(0, 16, 0, 12);
    column->setSpacing(0);
    column->addWidget(emblem(rail), 0, Qt::AlignHCenter);
    column->addSpacing(2);
    column->addWidget(productName(QStringLiteral("railProductName"), 11, rail), 0, Qt::AlignHCenter);
    column->addSpacing(20);

    // The entries scroll when the window is too short for all of them.
    auto *scroll = new QScrollArea(rail);
    scroll->setObjectName(QStringLiteral("navigationRailEntries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // the entries take the focus, not their frame
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    // Created without a parent, as setWidget() below hands it to the scroll area.
    auto *entries = new QWidget;
    entries->setObjectName(QStringLiteral("navigationRailList"));
    fillBackground(entries, AppTheme::scheme().surfaceContainerLow);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(entries);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (int i = 0; i < m_sections.size(); ++i) {
        if (!shown(i))
            continue;
        const NavSection &section = m_sections.at(i);
        auto *entry = new NavEntry(NavEntry::Kind::Rail, section.label, section.icon, entries);
        // The path is copied into the lambda, so the click does not depend on the loop's
        // reference.
        connect(entry, &QAbstractButton::clicked, this, [this, path = section.path] { navigate(path); });
        list->addWidget(entry);
        // Both lists grow together, and the second holds positions in m_sections, not in the rail.
        // With four sections of which number 2 is hidden, it becomes 0, 1, 3.
        m_railEntries.append(entry);
        m_railSections.append(i);
    }
    list->addStretch();
    scroll->setWidget(entries);
    column->addWidget(scroll, 1);

    // Sits in the outer column, not in the scrolled list, so it stays in view however many entries
    // there are. It is kept apart from m_railEntries because it can never be the selected one.
    auto *signOut = makeIconButton(QStringLiteral("logout"), QStringLiteral("Abmelden"), rail);
    connect(signOut, &QToolButton::clicked, this, &AppScaffold::confirmSignOut);
    column->addSpacing(8);
    column->addWidget(signOut, 0, Qt::AlignHCenter);
    m_railSignOut = signOut;
    return rail;
}

// The entries share the width equally through their stretch of 1. "Mehr" is added whatever the
// user may see, since the drawer behind it also holds the way to sign out.
QWidget *AppScaffold::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navigationBar"));
    fillBackground(bar, AppTheme::scheme().surfaceContainer);
    bar->setFixedHeight(80);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < m_sections.size(); ++i) {
        const NavSection &section = m_sections.at(i);
        if (!shown(i) || section.place != NavSection::Place::Bar)
            continue;
        auto *entry = new NavEntry(NavEntry::Kind::Bar, section.label, section.icon, bar);
        connect(entry, &QAbstractButton::clicked, this, [this, path = section.path] { navigate(path); });
        row->addWidget(entry, 1);
        m_barEntries.append(entry);
        m_barSections.append(i);
    }
    auto *more = new NavEntry(NavEntry::Kind::Bar, QStringLiteral("Mehr"), QStringLiteral("more_horiz"), bar);
    connect(more, &QAbstractButton::clicked, this, &AppScaffold::openDrawer);
    row->addWidget(more, 1);
    m_barEntries.append(more);
    // No section has the index -1, so it can mark "Mehr" in the list that otherwise holds section
    // indices.
    m_barSections.append(-1);
    return bar;
}

// Fills m_drawerSections first and creates the entries from it in the same order. Signing out is
// appended to the entries alone, which leaves that list one longer than the sections;
// applySelection() allows for this.
void AppScaffold::buildDrawer()
{
    m_drawer = new DrawerOverlay(this);
    QWidget *sheet = m_drawer->sheet;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 16);
    header->setSpacing(12);
    header->addWidget(emblem(sheet));
    header->addWidget(productName(QStringLiteral("drawerProductName"), 22, sheet));
    header->addStretch();
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, sheet));
    column->addSpacing(8);

    for (int i = 0; i < m_sections.size(); ++i)
        if (shown(i) && m_sections.at(i).place == NavSection::Place::Drawer)
            m_drawerSections.append(i);
    for (int index : std::as_const(m_drawerSections)) {
        const NavSection &section = m_sections.at(index);
        auto *entry = new NavEntry(NavEntry::Kind::Drawer, section.label, section.icon, sheet);
        // Closing only hides the drawer, so the pressed entry lives on while its click is handled.
        connect(entry, &QAbstractButton::clicked, this, [this, path = section.path] {
            closeDrawer();
            navigate(path);
        });
        column->addWidget(entry);
        m_drawerEntries.append(entry);
    }
    column->addStretch(1);
    column->addWidget(new Divider(Qt::Horizontal, sheet));
    column->addSpacing(8);
    auto *signOut =
        new NavEntry(NavEntry::Kind::Drawer, QStringLiteral("Abmelden"), QStringLiteral("logout"), sheet);
    // The drawer closes first, so that it does not stand open behind the question.
    connect(signOut, &QAbstractButton::clicked, this, [this] {
        closeDrawer();
        confirmSignOut();
    });
    column->addWidget(signOut);
    m_drawerEntries.append(signOut);
}

void AppScaffold::applySelection()
{
    // The rail highlights the selected section, or the nearest shown one before it (a section the
    // user may not see, an index past the end); the bar its entry, else "Mehr".
    int railSelected = 0;
    // The indices ascend, so the last match is the nearest. With 0, 1, 3 in the rail, a selected 2
    // gives position 1 and a 9 gives position 2; a negative index matches nothing and leaves the
    // first entry highlighted.
    for (int i = 0; i < m_railSections.size(); ++i)
        if (m_railSections.at(i) <= m_selectedIndex)
            railSelected = i;
    for (int i = 0; i < m_railEntries.size(); ++i)
        m_railEntries[i]->setSelected(i == railSelected);
    // With 0, 1, 4, -1 in the bar, a selected 2 is not found, and the second search gives position
    // 3, "Mehr". In the rail layout both searches fail and the loop below has nothing to do.
    int barSelected = int(m_barSections.indexOf(m_selectedIndex));
    if (barSelected < 0)
        barSelected = int(m_barSections.indexOf(-1));
    for (int i = 0; i < m_barEntries.size(); ++i)
        m_barEntries[i]->setSelected(i == barSelected);
    // The bounds test has to stand before the lookup: the last entry, "Abmelden", has no section
    // and is never highlighted.
    for (int i = 0; i < m_drawerEntries.size(); ++i)
        m_drawerEntries[i]->setSelected(i < m_drawerSections.size() &&
                                        m_drawerSections[i] == m_selectedIndex);
}

// With this frame as the timer's context, the call is dropped if the frame is gone before it
// fires. The path is captured by value, as the caller's string belongs to the pressed entry's
// connection.
void AppScaffold::navigate(const QString &path)
{
    // Later, not now: the router may delete this frame, and the entry that was pressed with it.
    QTimer::singleShot(0, this, [this, path] {
        if (m_hooks.go)
            m_hooks.go(path);
    });
}

// The guarded pointer turns null when the dialog is deleted, which is what allows the question to
// be asked again. The callback holds its own copy of the signOut hook and not the frame, so it
// does not depend on the frame still existing.
void AppScaffold::confirmSignOut()
{
    if (m_signOutDialog)
        return;
    // The answer comes after the dialog has closed; signing out may tear down this frame.
    m_signOutDialog = ConfirmDialog::ask(this, QStringLiteral("Wirklich abmelden?"), QString(),
                                         QStringLiteral("Abmelden"), QStringLiteral("Abbrechen"),
                                         ButtonRole::Filled, [signOut = m_hooks.signOut](bool confirmed) {
                                             if (confirmed && signOut)
                                                 signOut();
                                         });
}

// Does nothing in the rail layout, which has no drawer. The overlay is raised above its siblings
// so that the scrim covers the whole frame, and it takes the focus after show(), so that Escape
// reaches it.
void AppScaffold::openDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->place();
    m_drawer->show();
    m_drawer->raise();
    m_drawer->setFocus(Qt::PopupFocusReason);
}

void AppScaffold::closeDrawer()
{
    if (m_drawer)
        m_drawer->hide();
}

// Asks isHidden() and not isVisible(): a drawer opened while the frame itself is not on screen
// still counts as open, and rebuild() can restore it.
bool AppScaffold::isDrawerOpen() const
{
    return m_drawer && !m_drawer->isHidden();
}

namespace
{
template <typename Entries> QStringList labelsOf(const Entries &entries)
{
    QStringList labels;
    for (const auto *entry : entries)
        labels.append(entry->text());
    return labels;
}
// Returns the first checked entry's text, or an empty string for an empty list or one with nothing
// checked.
template <typename Entries> QString selectedOf(const Entries &entries)
{
    for (const auto *entry : entries)
        if (entry->isChecked())
            return entry->text();
    return {};
}
} // namespace

QStringList AppScaffold::railEntries() const
{
    return labelsOf(m_railEntries);
}
QStringList AppScaffold::barEntries() const
{
    return labelsOf(m_barEntries);
}
QStringList AppScaffold::drawerEntries() const
{
    return labelsOf(m_drawerEntries);
}
QString AppScaffold::highlightedRailEntry() const
{
    return selectedOf(m_railEntries);
}
QString AppScaffold::highlightedBarEntry() const
{
    return selectedOf(m_barEntries);
}
QString AppScaffold::highlightedDrawerEntry() const
{
    return selectedOf(m_drawerEntries);
}

// Looks through all three lists, as those of the other layout are empty; the first match wins.
// Drawer entries are found even while the drawer is closed. The rail's sign-out button shows only
// an icon, so it is matched by its accessible name.
QAbstractButton *AppScaffold::entryButton(const QString &label) const
{
    for (const auto *list : {&m_railEntries, &m_barEntries, &m_drawerEntries})
        for (NavEntry *entry : *list)
            if (entry->text() == label)
                return entry;
    if (m_railSignOut && label == m_railSignOut->accessibleName())
        return m_railSignOut;
    return nullptr;
}
