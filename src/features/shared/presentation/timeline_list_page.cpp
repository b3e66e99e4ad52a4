/*
 * Lays out a list page with list, map and timeline tabs under one search, and turns load states
 * into the panel's faces. build() has to run before any of the show methods, because it sets the
 * panel, tabs and views that are null until then. A tab change starts or stops the timeline, and a
 * new search text is stored before showFiltered() is called.
 */
#include "features/shared/presentation/timeline_list_page.h"

#include "core/widgets/list_page_frame.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"

#include <QStackedWidget>
#include <QTabBar>

using namespace Qt::StringLiterals;

TimelineListPage::TimelineListPage(const Texts &texts, Router &router, TimelineHost::Make makeTimeline,
                                   QWidget *parent)
    : QWidget(parent), m_router(router), m_title(texts.title), m_timelineIcon(texts.timelineIcon),
      m_addLabel(texts.addLabel), m_search(new SearchField(texts.searchHint)),
      m_timeline(new TimelineHost(std::move(makeTimeline)))
{
}

void TimelineListPage::build(QWidget *list, QWidget *map, const QList<QWidget *> &above)
{
    auto *frame = new ListPageFrame(
        this,
        {m_title,
         {{u"list"_s, u"Liste"_s}, {u"map"_s, u"Karte"_s}, {m_timelineIcon, u"Zeitplan"_s}},
         24,
         {},
         m_addLabel},
        [this] { reload(); }, [this] { openNew(); });
    m_tabs = frame->tabs();
    m_views = frame->setViews({list, map, m_timeline});
    QList<QWidget *> top{searchRow(m_search)};
    top.append(above);
    m_panel = frame->setFacedBody(top);

    // the timeline reads its own records; it lives only while its tab is shown
    connect(m_tabs, &QTabBar::currentChanged, this,
            [this] { m_timeline->keepWhile(m_views->currentWidget() == m_timeline); });
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
}

void TimelineListPage::showLoading()
{
    // Removes the timeline together with its state; showLoaded(true) makes a new one if its tab is
    // in front.
    m_timeline->stop();
    m_panel->showLoading();
}

void TimelineListPage::showError(const QString &message)
{
    m_panel->showError(message);
}

void TimelineListPage::showLoaded(bool renew)
{
    m_panel->showContent();
    // On another tab nothing is made here, since the tab change starts the timeline.
    if (renew && m_views->currentWidget() == m_timeline)
        m_timeline->start();
}

void TimelineListPage::showNothing()
{
    m_panel->showEmpty(QString(), QString());
}

// Ask before calling a show method, which changes the face.
bool TimelineListPage::showedContent() const
{
    return m_panel->face() == StatePanel::Face::Content;
}
