#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class AppBar;
class ExtendedFab;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class QWidget;
class StatePanel;

// The frame of a list page, built into the page itself: the app bar with the title, the
// "Aktualisieren" action and, for a page of several views, a row of tabs with one view per tab
// that follows the row; then the floating button for a new record. The page fills the views and
// follows its own state.
class ListPageFrame : public QObject
{
    Q_OBJECT
public:
    struct Tab {
        QString icon;
        QString label;
    };
    struct Options {
        QString title;        // also the page's accessible name
        QList<Tab> tabs = {}; // none: no tab row
        int tabIconSize = 24;
        QString tabsName = {}; // the accessible name of the tab row; none when empty
        QString addLabel = {}; // none: no button for a new record
        // The page's own actions in the bar, before "Aktualisieren".
        std::function<void(AppBar *)> addActions = {};
    };
    // Narrow: the body keeps to the narrow column of a wide window.
    enum class Width { Full, Narrow };

    ListPageFrame(QWidget *page, Options options, std::function<void()> onRefresh,
                  std::function<void()> onAdd);

    AppBar *bar() const { return m_bar; }
    // Null for a list without tabs.
    QTabBar *tabs() const { return m_tabs; }
    // Null until the body is set, and for a page without one: the button comes last in the
    // keyboard's order.
    ExtendedFab *addButton() const { return m_fab; }
    QStackedWidget *views() const { return m_views; }
    // Null unless the body was set with setFacedBody or setFacedList.
    StatePanel *panel() const { return m_panel; }

    // The views in the order of the tabs; the stack shows the chosen tab's view before the tab
    // row's other receivers hear of it.
    QStackedWidget *setViews(const QList<QWidget *> &views);
    // The body under the bar: what stands above the views (a search row, chips), then the views,
    // all in the four faces of one state panel whose retry refreshes.
    StatePanel *setFacedBody(const QList<QWidget *> &above);
    // The body of a list without tabs: what stands above the list, then the list, in the four
    // faces of one state panel whose retry refreshes.
    StatePanel *setFacedList(const QList<QWidget *> &above, QWidget *list, Width width = Width::Full);
    // The views alone under the bar, for a page whose tabs show faces of their own.
    void setPlainBody();
    // A body of the page's own under the bar, for tabs that do not each show one view of their
    // own (the price tabs share one state panel); the page follows the tab row itself.
    void setOwnBody(QWidget *body);

private:
    StatePanel *addFaced(const QList<QWidget *> &above, QWidget *main, Width width);
    void addFab();

    QWidget *m_page;
    QString m_addLabel;
    std::function<void()> m_onAdd;
    QVBoxLayout *m_layout;
    AppBar *m_bar;
    QTabBar *m_tabs = nullptr;
    ExtendedFab *m_fab = nullptr;
    QStackedWidget *m_views = nullptr;
    StatePanel *m_panel = nullptr;
    std::function<void()> m_onRefresh;
};

// The search field's row at the top of a list: 16 px from the sides and the top, 8 below.
QWidget *searchRow(QWidget *field);
