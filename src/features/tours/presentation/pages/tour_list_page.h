#pragma once
#include "features/tours/data/models/tour_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class CardListView;
class EmptyPanel;
class QPushButton;
class QStackedWidget;
class Router;
class SearchField;
class StatePanel;
class TourListCubit;

// The page at /tours: the tours that the search keeps, newest day first, as cards with vehicle,
// date, status and progress; from here a tour is opened or created and a weighing started.
class TourListPage : public QWidget
{
    Q_OBJECT
public:
    TourListPage(std::shared_ptr<TourListCubit> cubit, Router &router, QWidget *parent = nullptr);

    StatePanel *panel() const { return m_panel; }
    SearchField *searchField() const { return m_search; }
    CardListView *list() const { return m_list; }
    QPushButton *weighingButton() const { return m_weighing; }
    const QList<TourModel> &shownTours() const { return m_shown; }
    // The search leaves no tour of a non-empty list.
    bool showsNoMatch() const;

private:
    void render();
    void showFiltered();
    void reload();
    void openNew();
    void openTour(const TourModel &tour);

    std::shared_ptr<TourListCubit> m_cubit;
    Router &m_router;
    QList<TourModel> m_shown;
    QString m_query;
    StatePanel *m_panel;
    SearchField *m_search;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_noMatch;
    QPushButton *m_weighing;
};

// "2/5 Tourstopps"
QString tourStopsText(const TourModel &tour);
