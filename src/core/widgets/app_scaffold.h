#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class ConfirmDialog;
class NavEntry;

// One section of the program as the frame shows it, with the paths that belong to it. The
// program's table of them lives in app/ (the frame knows no section of its own); its order is the
// rail's, and a section's position is the selected index the frame is given.
struct NavSection {
    enum class Place { Bar, Drawer }; // where it stands in the narrow layout

    QString label;
    QString icon;         // Material ligature; drawn filled when selected
    QString path;         // where choosing it goes
    QStringList prefixes; // paths beginning with one of these select it (the path itself first)
    bool adminOnly = false;
    Place place = Place::Drawer;
};

// What the frame needs from outside: whether the signed-in user is an administrator (read at every
// build of the navigation), where to go, and how to sign out.
struct ShellHooks {
    std::function<bool()> isAdmin;
    std::function<void(const QString &path)> go;
    std::function<void()> signOut;
};

// The frame around every page of a signed-in user: a navigation rail on windows wider than 600
// logical pixels, otherwise a bottom bar with the sections placed there and "Mehr", which opens a
// drawer with the rest. Sections only administrators may use are shown to them alone. The layout follows the
// window's width live. Choosing an entry hands its path to ShellHooks::go on the next turn of the event loop
// (the router may replace this frame in response); the frame itself keeps the selected index it was given.
class AppScaffold : public QWidget
{
    Q_OBJECT
public:
    enum class Layout { Rail, Bar };
    static constexpr int kRailAbove = 600;

    AppScaffold(QList<NavSection> sections, QWidget *content, int selectedIndex, ShellHooks hooks,
                QWidget *parent = nullptr);
    ~AppScaffold() override;

    QWidget *content() const { return m_content; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // Builds the navigation again (reads isAdmin anew).
    void refresh();

    Layout layoutMode() const { return m_layout; }
    QStringList railEntries() const;
    QStringList barEntries() const;
    // The drawer's entries from top to bottom, "Abmelden" last; empty in the rail layout.
    QStringList drawerEntries() const;
    // The label of the highlighted entry, empty when none is.
    QString highlightedRailEntry() const;
    QString highlightedBarEntry() const;
    QString highlightedDrawerEntry() const;

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;

    // The control a user presses for an entry of the current layout ("Abmelden" included; drawer
    // entries only while the drawer exists).
    QAbstractButton *entryButton(const QString &label) const;
    // Opens "Wirklich abmelden?" (once: a second call while it is open does nothing).
    void confirmSignOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class DrawerOverlay;

    Layout wantedLayout() const;
    void watchWindow();
    void updateLayout();
    void rebuild();
    void clearNavigation();
    QWidget *buildRail();
    QWidget *buildBar();
    void buildDrawer();
    void applySelection();
    void navigate(const QString &path);
    bool shown(int section) const;

    QList<NavSection> m_sections;
    QWidget *m_content;
    int m_selectedIndex;
    ShellHooks m_hooks;
    bool m_admin = false;
    Layout m_layout = Layout::Rail;
    QBoxLayout *m_box;
    QWidget *m_navigation = nullptr; // the rail or the bar
    QWidget *m_divider = nullptr;
    DrawerOverlay *m_drawer = nullptr;
    QList<NavEntry *> m_railEntries;
    QList<int> m_railSections;
    QList<NavEntry *> m_barEntries;
    QList<int> m_barSections;          // -1: "Mehr"
    QList<NavEntry *> m_drawerEntries; // sections, then "Abmelden"
    QList<int> m_drawerSections;
    QAbstractButton *m_railSignOut = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QPointer<ConfirmDialog> m_signOutDialog;
};
