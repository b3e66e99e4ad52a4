#pragma once
#include "core/map/map_settings.h"
#include "features/tours/data/models/tour_model.h"

#include <QList>
#include <QWidget>
#include <memory>

#include <QCoro/QCoroTask>

class AppBar;
class MapView;
class QCheckBox;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class Router;
class TourListCubit;
class TourPricingCard;

// The page at /tours/:id: the tour it was handed with its stops, their tick-off boxes, the price
// overview and a map of the stops. A tick-off shows at once; a failed one is undone and shown.
// Deleting waits for the server and closes the page with true.
class TourDetailPage : public QWidget
{
    Q_OBJECT
public:
    TourDetailPage(TourModel tour, std::shared_ptr<TourListCubit> cubit, Router &router, MapSettings map,
                   QWidget *parent = nullptr);

    const TourModel &tour() const { return m_tour; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *deleteButton() const { return m_delete; }
    QList<QCheckBox *> checkBoxes() const { return m_checks; }
    QList<QLabel *> badges() const { return m_badges; }
    QLabel *progressLine() const { return m_progressText; }
    TourPricingCard *pricingCard() const { return m_pricing; }
    MapView *map() const { return m_map; }
    QWidget *mapEmpty() const { return m_mapEmpty; }
    // The way to the stop at this place of the map's markers (the home yard comes first).
    QUrl routeLinkOf(int markerIndex) const;

private:
    QWidget *buildDetails();
    QWidget *buildMap();
    void showProgress();
    void showMarkers();
    void openEdit();
    void setBusy(bool busy);
    QCoro::Task<> loadPricing();
    QCoro::Task<> tick(int index, bool completed);
    QCoro::Task<> confirmAndDelete();

    TourModel m_tour;
    std::shared_ptr<TourListCubit> m_cubit;
    Router &m_router;
    MapSettings m_mapSettings;
    AppBar *m_bar;
    QToolButton *m_edit;
    QToolButton *m_delete;
    QStackedWidget *m_tabs;
    QList<QCheckBox *> m_checks;
    QList<QLabel *> m_badges;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    TourPricingCard *m_pricing = nullptr;
    MapView *m_map = nullptr;
    QWidget *m_mapEmpty = nullptr;
    QList<int> m_mapStops; // the stop of each stop marker
    bool m_busy = false;
};
