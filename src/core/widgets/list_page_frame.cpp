/*
 * Builds a list page's bar, optional tabs, body and add button into the page's own layout. The
 * constructor places the bar; the page then calls setViews if it has views, and after that one of
 * the body setters, which fills the rest of the layout and adds the button. The refresh action and
 * the state panel's retry share one callback. setFacedBody and setPlainBody use the stack that
 * setViews made, so it must exist by then.
 */
#include "core/widgets/list_page_frame.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/tab_bodies.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The frame is a child of the page and is deleted with it, so the raw pointers to the page's
// widgets need no cleanup here.
ListPageFrame::ListPageFrame(QWidget *page, Options options, std::function<void()> onRefresh,
                             std::function<void()> onAdd)
    : QObject(page), m_page(page), m_addLabel(options.addLabel), m_onAdd(std::move(onAdd)),
      m_onRefresh(std::move(onRefresh))
{
    page->setAccessibleName(options.title);
    m_layout = new QVBoxLayout(page);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_bar = new AppBar(options.title);
    if (options.addActions)
        options.addActions(m_bar);
    m_bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] {
        if (m_onRefresh)
            m_onRefresh();
    });
    if (!options.tabs.isEmpty()) {
        m_tabs = m_bar->tabBar();
        const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
        for (const Tab &tab : std::as_const(options.tabs))
            m_tabs->addTab(Icons::icon(tab.icon, tabIcon, options.tabIconSize), tab.label);
        if (!options.tabsName.isEmpty())
            m_tabs->setAccessibleName(options.tabsName);
    }
    m_layout->addWidget(m_bar);
}

// The button is a child of the page but joins no layout, so it floats over the body. Each body
// setter ends with this call, so a second setter would add a second button.
void ListPageFrame::addFab()
{
    if (m_addLabel.isEmpty())
        return;
    m_fab = new ExtendedFab(u"add"_s, m_addLabel, m_page);
    connect(m_fab, &QPushButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
    });
}

QStackedWidget *ListPageFrame::setViews(const QList<QWidget *> &views)
{
    m_views = new TabBodies;
    for (QWidget *view : views)
        m_views->addWidget(view);
    // Qt calls receivers in the order they were connected, so a page that connects to the tab row
    // after setViews finds the stack already switched.
    if (m_tabs)
        connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    return m_views;
}

StatePanel *ListPageFrame::setFacedBody(const QList<QWidget *> &above)
{
    return addFaced(above, m_views, Width::Full);
}

StatePanel *ListPageFrame::setFacedList(const QList<QWidget *> &above, QWidget *list, Width width)
{
    return addFaced(above, list, width);
}

// Stacks the widgets above the main one in a column where only the main one stretches; with
// nothing above, it goes into the panel without an extra wrapper.
StatePanel *ListPageFrame::addFaced(const QList<QWidget *> &above, QWidget *main, Width width)
{
    QWidget *body = main;
    if (!above.isEmpty()) {
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (QWidget *widget : above)
            column->addWidget(widget);
        column->addWidget(main, 1);
    }
    // Narrow limits the whole column, so a search row above the list keeps the same width as the
    // list.
    m_panel = new StatePanel(width == Width::Narrow ? new NarrowBody(body) : body);
    m_panel->setOnRetry([this] {
        if (m_onRefresh)
            m_onRefresh();
    });
    m_layout->addWidget(m_panel, 1);
    addFab();
    return m_panel;
}

void ListPageFrame::setPlainBody()
{
    m_layout->addWidget(m_views, 1);
    addFab();
}

void ListPageFrame::setOwnBody(QWidget *body)
{
    m_layout->addWidget(body, 1);
    addFab();
}

// The row has no parent yet; it gets one when it is added to a body's column.
QWidget *searchRow(QWidget *field)
{
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 8);
    layout->addWidget(field);
    return row;
}
