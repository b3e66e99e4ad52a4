/*
 * Shows the tours a shared state holder has loaded as a searchable card list and sends taps and
 * the add action on to the router. Each state change runs render(), which picks the panel's face;
 * for loaded tours it goes through showFiltered(), as every change of the search text does. That
 * method refills m_shown, the list that both the card builder and the tap handler index by row, so
 * it has to match the rows in the card model. Coming back from a pushed page can start a new load,
 * whose result arrives through the same state change.
 */
#include "features/tours/presentation/pages/tour_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/shared/routes/paths.h"
#include "features/tours/presentation/cubits/tour_list_cubit.h"

#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace
{

// Only a finished tour gets the success colour; every other status shares the primary one.
QColor statusColor(TourStatus status)
{
    const auto &scheme = AppTheme::scheme();
    return status == TourStatus::abgeschlossen ? scheme.success : scheme.primary;
}

CardListModel::Row tourRow(const TourModel &tour)
{
    const QColor color = statusColor(tour.status);
    CardSpec card;
    card.avatarIcon = tour.status == TourStatus::abgeschlossen ? u"check"_s : u"route"_s;
    card.avatarTint = Qt::white;
    card.avatarFill = color;
    card.title = tour.vehicle ? tour.vehicle->nickname : u"Fahrzeug"_s;
    card.subtitles = {QLocale::c().toString(tour.date, u"dd.MM.yyyy"_s)};
    // The chip uses the status colour twice: at 20 % opacity behind the text and at full strength
    // for the text itself.
    QColor chipBackground = color;
    chipBackground.setAlphaF(0.2f);
    card.chips = {CardChip{displayName(tour.status), chipBackground, color},
                  CardChip{tourStopsText(tour), Qt::transparent, AppTheme::scheme().onSurfaceVariant}};
    // A tour without stops gets no progress bar, so progress() is not asked about an empty list.
    if (!tour.steps.isEmpty()) {
        card.progress = tour.progress();
        card.progressColor = color;
    }
    card.trailingIcon = u"chevron_right"_s;
    return {tour.id, std::move(card)};
}

} // namespace

QString tourStopsText(const TourModel &tour)
{
    return u"%1/%2 Tourstopps"_s.arg(tour.completedStepsCount()).arg(tour.steps.size());
}

TourListPage::TourListPage(std::shared_ptr<TourListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this,
        {.title = u"Touren"_s,
         .addLabel = u"Neue Tour"_s,
         .addActions =
             [this](AppBar *bar) {
                 m_weighing = bar->addTextAction(u"scale"_s, u"Importauftrag an der Waage"_s,
                                                 [this] { m_router.push(paths::weighing.create()); });
             }},
        [this] { reload(); }, [this] { openNew(); });
    m_search = new SearchField(u"Touren suchen..."_s);
    m_faces = new QStackedWidget;
    m_list = new CardListView;
    m_faces->addWidget(m_list);
    m_noMatch = new EmptyPanel(QString(), u"Keine Touren vorhanden"_s);
    m_faces->addWidget(m_noMatch);
    m_panel = frame->setFacedList({searchRow(m_search)}, m_faces, ListPageFrame::Width::Narrow);

    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });
    connect(m_list, &CardListView::tapped, this, [this](int row) {
        if (row >= 0 && row < m_shown.size())
            openTour(m_shown.at(row));
    });

    // The signal reports later changes only, so the direct render() call below is what shows the
    // state the cubit already has. With this as context the connection ends with the page, even if
    // the shared cubit lives on.
    connect(m_cubit.get(), &CubitBase::changed, this, &TourListPage::render);
    render();
}

bool TourListPage::showsNoMatch() const
{
    return m_faces->currentWidget() == m_noMatch;
}

void TourListPage::reload()
{
    launch(m_cubit->loadTours());
}

// Does nothing unless tours are loaded. Text typed earlier is not lost: it stays in m_query and is
// applied when render() calls this for the loaded state.
void TourListPage::showFiltered()
{
    const auto *loaded = std::get_if<TourListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = filterTours(loaded->tours, m_query);
    // The ids go to the model at once, while a card is built on demand from m_shown by its row
    // number. Whoever changes m_shown must therefore set the rows again, or a row would show and
    // open a different tour.
    QList<QVariant> ids;
    ids.reserve(m_shown.size());
    for (const auto &tour : std::as_const(m_shown))
        ids.append(tour.id);
    // the cards are made as the list lays them out: the first screenful does not wait for the rest
    m_list->cardModel()->setLazyRows(std::move(ids),
                                     [this](int row) { return tourRow(m_shown.at(row)).card; });
    // The cast gives both branches of the conditional one common pointer type.
    m_faces->setCurrentWidget(m_shown.isEmpty() ? static_cast<QWidget *>(m_noMatch) : m_list);
}

void TourListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<TourListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<TourListError>(&state)) {
        m_panel->showError(error->message);
    } else if (const auto *loaded = std::get_if<TourListLoaded>(&state)) {
        // The rows are refreshed before the panel turns to them. The route panel needs an empty
        // list and an empty query: with no tours but "abc" in the search, the content stays up and
        // shows the no-match face under the search field.
        showFiltered();
        if (loaded->tours.isEmpty() && m_query.isEmpty())
            m_panel->showEmpty(u"route"_s, u"Keine Touren vorhanden"_s);
        else
            m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString()); // nothing before the first load starts
    }
}

void TourListPage::openNew()
{
    // The callback runs after the pushed page closes, when this page may be gone. The guarded
    // pointer turns null in that case, and the copied shared pointer keeps the cubit alive on its
    // own.
    QPointer<TourListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    m_router.push(paths::tours.create(), {}, [self, cubit, router](std::any result) {
        // The pointer form of any_cast yields null for an empty result or one of another type
        // instead of throwing, so leaving the form without a bool simply skips the reload.
        const bool *saved = std::any_cast<bool>(&result);
        if (saved && *saved && self && router->isShown(self))
            launch(cubit->loadTours());
    });
}

void TourListPage::openTour(const TourModel &tour)
{
    QPointer<TourListPage> self(this);
    auto cubit = m_cubit;
    Router *router = &m_router;
    // Unlike openNew(), this ignores the result and reloads after every return, provided the page
    // still exists and is shown.
    m_router.push(paths::tours.detail(tour.id), tour, [self, cubit, router](std::any) {
        if (self && router->isShown(self))
            launch(cubit->loadTours());
    });
}
