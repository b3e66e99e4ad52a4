#pragma once
#include "features/shared/presentation/timeline_host.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <variant>

class QStackedWidget;
class QTabBar;
class Router;
class SearchField;
class StatePanel;

// A list page whose tabs show what its search keeps as cards and on a map, and a four-week
// timeline that lives only while its tab is shown and is made anew after a reload. The page
// below makes the list and the map and follows its own state holder.
class TimelineListPage : public QWidget
{
    Q_OBJECT
public:
    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    QTabBar *tabs() const { return m_tabs; }
    TimelineHost *timelineHost() const { return m_timeline; }

protected:
    struct Texts {
        QString title;
        QString timelineIcon;
        QString searchHint;
        QString addLabel;
    };
    TimelineListPage(const Texts &texts, Router &router, TimelineHost::Make makeTimeline, QWidget *parent);

    // The list and the map tab's views, and what stands between the search and the views.
    void build(QWidget *list, QWidget *map, const QList<QWidget *> &above = {});

    // Follows the state holder's state; onLoaded fills the views and says whether a timeline on
    // screen is to be made anew.
    template <class Loading, class Error, class Loaded, class State, class OnLoaded>
    void follow(const State &state, OnLoaded onLoaded)
    {
        if (std::holds_alternative<Loading>(state))
            showLoading();
        else if (const auto *error = std::get_if<Error>(&state))
            showError(error->message);
        else if (std::holds_alternative<Loaded>(state))
            showLoaded(onLoaded());
        else
            showNothing();
    }

    // Follow the state: loading, error text, loaded (after the views were filled) or nothing.
    void showLoading();
    void showError(const QString &message);
    // renew: a timeline on screen is made anew, for the current week.
    void showLoaded(bool renew);
    void showNothing();
    // Whether the views were on screen before this state.
    bool showedContent() const;

    const QString &query() const { return m_query; }
    virtual void reload() = 0;
    virtual void openNew() = 0;
    // The search text changed, or the loaded records did.
    virtual void showFiltered() = 0;

    Router &m_router;

private:
    QString m_query;
    QString m_title;
    QString m_timelineIcon;
    QString m_addLabel;
    StatePanel *m_panel = nullptr;
    SearchField *m_search;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    TimelineHost *m_timeline;
};
