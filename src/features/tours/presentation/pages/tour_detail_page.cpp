/*
 * Builds the two tabs of a tour, its details and its map, and keeps both in step with the page's
 * own copy of the tour. A tick-off changes that copy first, redraws badge, progress and markers
 * from it, and then waits for the cubit; a flag that was not written is turned back the same way.
 * Badges and boxes are stored in stop order, so one index reaches a stop and its widgets. Work
 * that waits for the server holds the cubit itself and checks that the page still exists before
 * touching it again.
 */
#include "features/tours/presentation/pages/tour_detail_page.h"

#include "core/config/installation_settings.h"
#include "core/map/map_legend.h"
#include "core/map/map_view.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/divider.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/site_icon_chip.h"
#include "features/shared/data/models/new_order_payload.h"
#include "features/shared/routes/paths.h"
#include "features/tours/presentation/cubits/tour_list_cubit.h"
#include "features/tours/presentation/widgets/tour_pricing_card.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor doneGreen(0xFF4CAF50);
const QColor openOrange(0xFFFF9800);
const QColor plannedBlue(0xFF2196F3);
const QColor homePink(0xFFE91E63);

// Only a finished tour turns green; planned and active ones share the blue.
QColor statusColor(TourStatus status)
{
    return status == TourStatus::abgeschlossen ? doneGreen : plannedBlue;
}

QColor tinted(QColor color)
{
    // The colour came by value, so the caller keeps its opaque one for the chip's foreground.
    color.setAlphaF(0.2);
    return color;
}

QString actionText(TourStepAction action)
{
    return action == TourStepAction::containerHolen ? u"Container holen"_s : u"Container bringen"_s;
}

void showBadge(QLabel *badge, int position, bool done)
{
    badge->setProperty("stepBadge", done ? u"done"_s : u"open"_s);
    if (done) {
        badge->setPixmap(Icons::pixmap(u"check"_s, Qt::white, 20));
        badge->setAccessibleName(u"Stopp %1 erledigt"_s.arg(position));
    } else {
        badge->setPixmap(QPixmap());
        badge->setText(QString::number(position));
        badge->setAccessibleName(u"Stopp %1"_s.arg(position));
    }
    // Qt does not match a style sheet's property selectors again when a property changes, so the
    // badge would keep its old look without this.
    badge->style()->unpolish(badge);
    badge->style()->polish(badge);
}

} // namespace

TourDetailPage::TourDetailPage(TourModel tour, std::shared_ptr<TourListCubit> cubit, Router &router,
                               MapSettings map, QWidget *parent)
    : QWidget(parent), m_tour(std::move(tour)), m_cubit(std::move(cubit)), m_router(router),
      m_mapSettings(std::move(map))
{
    // a route reached without its tour has no date to show
    const QString title =
        m_tour.date.isValid() ? u"Tour "_s + m_tour.date.toString(u"dd.MM.yyyy"_s) : u"Tour"_s;
    setAccessibleName(title);
    QVBoxLayout *layout = pageColumn(this);
    const DetailBar bar = addDetailBar(
        layout, title, m_router, nullptr, [this] { openEdit(); }, [this] { launch(confirmAndDelete()); },
        [this](AppBar *appBar) {
            // The tour is read at the click, so the offer gets the ticks made on this page up to
            // then.
            appBar->addAction(u"description"_s, u"Angebot erstellen"_s, [this] {
                m_router.push(paths::orders.create(),
                              NewOrderPayload{OfferSourceType::tours, m_tour, std::nullopt});
            });
        });
    m_bar = bar.bar;
    m_edit = bar.edit;
    m_delete = bar.remove;
    QTabBar *tabBar = m_bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    tabBar->addTab(Icons::icon(u"list"_s, tabIcon, 20), u"Details"_s);
    tabBar->addTab(Icons::icon(u"map"_s, tabIcon, 20), u"Karte"_s);

    // The pages go in the order of the tabs, details at 0 and map at 1, because the tab's index is
    // passed straight to the stack.
    m_tabs = new QStackedWidget;
    m_tabs->addWidget(buildDetails());
    m_tabs->addWidget(buildMap());
    layout->addWidget(m_tabs, 1);
    connect(tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);

    // The card exists only when buildDetails found stops, so a tour without any asks for no
    // prices.
    if (m_pricing)
        launch(loadPricing());
}

QWidget *TourDetailPage::buildDetails()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QFrame;
    header->setProperty("tintedHeader", true);
    auto *head = new QVBoxLayout(header);
    head->setContentsMargins(16, 16, 16, 16);
    head->setSpacing(6);
    if (m_tour.vehicle) {
        auto *vehicleRow = new QHBoxLayout;
        vehicleRow->addStretch();
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(u"local_shipping"_s, AppTheme::scheme().primary, 24));
        vehicleRow->addWidget(icon);
        auto *name = heading(m_tour.vehicle->nickname, HeadingWeight::Bold, u"titleMedium"_s);
        name->setWordWrap(true);
        vehicleRow->addWidget(name);
        vehicleRow->addStretch();
        head->addLayout(vehicleRow);
    }
    auto *date = new QLabel(m_tour.date.toString(u"dd.MM.yyyy"_s));
    date->setAlignment(Qt::AlignCenter);
    head->addWidget(date);
    const QColor color = statusColor(m_tour.status);
    head->addWidget(
        new SiteIconChip(m_tour.status == TourStatus::abgeschlossen ? u"check_circle"_s : u"pending"_s,
                         displayName(m_tour.status), tinted(color), color),
        0, Qt::AlignHCenter);
    // Without stops both progress widgets stay null, which showProgress takes as its sign to do
    // nothing.
    if (!m_tour.steps.isEmpty()) {
        m_progressText = new QLabel;
        m_progressText->setAlignment(Qt::AlignCenter);
        head->addWidget(m_progressText);
        m_progress = new QProgressBar;
        m_progress->setRange(0, 1000);
        m_progress->setTextVisible(false);
        m_progress->setFixedSize(200, 6);
        head->addWidget(m_progress, 0, Qt::AlignHCenter);
    }
    column->addWidget(header);

    if (m_tour.steps.isEmpty()) {
        column->addWidget(new EmptyPanel(u"route"_s, u"Keine Stopps geplant"_s), 1);
    } else {
        const ScrollingDetail body = scrollingDetail(nullptr);
        QVBoxLayout *list = body.column;
        // Each pass adds one badge and one box, so their lists line up with the stops. tick and
        // setBusy rely on this; skipping a stop here would shift the widgets behind it.
        for (int i = 0; i < m_tour.steps.size(); ++i) {
            const TourStepModel &step = m_tour.steps.at(i);
            auto *card = new QFrame;
            card->setProperty("card", true);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 12, 12, 12);
            row->setSpacing(12);
            auto *badge = new QLabel;
            badge->setAlignment(Qt::AlignCenter);
            showBadge(badge, i + 1, step.completed);
            row->addWidget(badge, 0, Qt::AlignTop);
            m_badges.append(badge);

            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *name = heading(step.siteName.value_or(u"Baustelle"_s), HeadingWeight::Bold);
            name->setWordWrap(true);
            texts->addWidget(name);
            auto *actionRow = new QHBoxLayout;
            auto *arrow = new QLabel;
            arrow->setPixmap(Icons::pixmap(step.action == TourStepAction::containerHolen ? u"arrow_back"_s
                                                                                         : u"arrow_forward"_s,
                                           AppTheme::scheme().onSurfaceVariant, 16));
            actionRow->addWidget(arrow);
            auto *action = new QLabel(actionText(step.action));
            action->setProperty("muted", true);
            actionRow->addWidget(action, 1);
            texts->addLayout(actionRow);
            if (step.containerIdentifier) {
                auto *container = new QLabel(u"Container: "_s + *step.containerIdentifier);
                container->setProperty("muted", true);
                container->setWordWrap(true);
                texts->addWidget(container);
            }
            row->addLayout(texts, 1);

            auto *check = new QCheckBox;
            check->setChecked(step.completed);
            check->setAccessibleName(u"Erledigt"_s);
            // clicked comes only from the user, not from setChecked, so putting a box back in tick
            // does not start another tick-off.
            connect(check, &QCheckBox::clicked, this, [this, i](bool on) { launch(tick(i, on)); });
            row->addWidget(check);
            m_checks.append(check);
            list->addWidget(card);
        }
        m_pricing = new TourPricingCard;
        // The card waits in this state until loadPricing, started at the end of the constructor,
        // hands it a price or an error.
        m_pricing->setPricing(std::nullopt, true);
        list->addWidget(m_pricing);
        list->addStretch();
        column->addWidget(body.scroll, 1);
    }

    if (!m_tour.notes.isEmpty()) {
        auto *footer = new QFrame;
        footer->setProperty("notesFooter", true);
        auto *notes = new QVBoxLayout(footer);
        notes->setContentsMargins(16, 12, 16, 12);
        notes->addWidget(heading(u"Notizen"_s, HeadingWeight::Bold));
        auto *text = new QLabel(m_tour.notes);
        text->setWordWrap(true);
        notes->addWidget(text);
        column->addWidget(footer);
    }
    // Fills the text and bar created above, so it has to come after them.
    showProgress();
    return page;
}

QWidget *TourDetailPage::buildMap()
{
    // Keeps the places of the stops that have both coordinates. With stops 0, 1 and 2, where 1 has
    // no longitude, the list becomes 0, 2.
    for (int i = 0; i < m_tour.steps.size(); ++i)
        if (m_tour.steps.at(i).siteLatitude && m_tour.steps.at(i).siteLongitude)
            m_mapStops.append(i);
    if (m_mapStops.isEmpty()) {
        m_mapEmpty = new EmptyPanel(u"map"_s, u"Keine Stopps mit Koordinaten"_s);
        return m_mapEmpty;
    }
    // From here on m_map is set; when no stop has coordinates it stays null and showMarkers
    // returns early.
    m_map = new MapView(m_mapSettings);
    m_map->setCamera(m_mapSettings.home, 12);
    m_map->setZoomLimits(MapView::defaultMinZoom, MapView::defaultMaxZoom);

    auto *legend = new QFrame;
    legend->setProperty("card", true);
    auto *entries = new QVBoxLayout(legend);
    entries->setContentsMargins(12, 8, 12, 8);
    entries->setSpacing(4);
    entries->addWidget(heading(u"Route"_s, HeadingWeight::Bold));
    // Adds one symbol and text line to the legend and gives back the label, so that a caller can
    // style it, as done for the hint below.
    auto entry = [&](const QPixmap &symbolPixmap, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *symbol = new QLabel;
        symbol->setPixmap(symbolPixmap);
        row->addWidget(symbol);
        auto *label = new QLabel(text);
        row->addWidget(label, 1);
        entries->addLayout(row);
        return label;
    };
    const qreal ratio = devicePixelRatioF();
    entry(Icons::pixmap(u"home"_s, homePink, 16, IconStyle::Filled, ratio), u"Homebase (Start)"_s);
    entry(legendDot(openOrange, 16, u"1"_s), u"Offen"_s);
    entry(legendDot(doneGreen, 16, {}, u"check"_s), u"Erledigt"_s);
    entries->addWidget(new Divider);
    QLabel *hint = entry(
        Icons::pixmap(u"touch_app"_s, AppTheme::scheme().onSurfaceVariant, 16, IconStyle::Outlined, ratio),
        u"Tap → Google Maps"_s);
    hint->setProperty("textStyle", u"labelSmall"_s);
    m_map->addOverlay(legend, Qt::AlignTop | Qt::AlignLeft, QMargins(16, 16, 16, 16));
    connect(m_map, &MapView::markerTapped, this, [this](int index, const QString &) {
        // A marker that is no stop gives an empty link, which is not valid, so nothing opens.
        const QUrl link = routeLinkOf(index);
        if (link.isValid())
            QDesktopServices::openUrl(link); // a link nothing can open is left alone
    });
    showMarkers();
    return m_map;
}

void TourDetailPage::showMarkers()
{
    if (!m_map)
        return;
    // The whole list is built anew on each call, since a tick changes the colour of its marker.
    QList<MapMarker> markers;
    MapMarker home =
        MapMarker::tag(m_mapSettings.home, u"Start"_s, u"home"_s, homePink, MapMarker::tourHomeBox, 32);
    home.tappable = false;
    // The home yard has to stay at place 0, because routeLinkOf takes one off the marker's index
    // to find the stop.
    markers.append(home);
    for (int n = 0; n < m_mapStops.size(); ++n) {
        const TourStepModel &step = m_tour.steps.at(m_mapStops.at(n));
        const QString label =
            step.siteName && !step.siteName->isEmpty() ? *step.siteName : u"Stopp %1"_s.arg(n + 1);
        const QString detail = step.action == TourStepAction::containerHolen ? u"← Holen"_s : u"→ Bringen"_s;
        // Both coordinates can be read without a check, because buildMap listed only stops that
        // have them.
        MapMarker marker =
            MapMarker::tag(GeoPoint{*step.siteLatitude, *step.siteLongitude}, label, u"location_on"_s,
                           step.completed ? doneGreen : openOrange, MapMarker::stopBox, 36, detail);
        marker.id = step.id;
        marker.badge = QString::number(n + 1);
        // few markers, each with its own number: drawn whole once, texts and badge included
        marker.cacheKey = u"stop|"_s + marker.lookKey();
        markers.append(marker);
    }
    m_map->setMarkers(markers);
}

// Marker 0 is the home yard and gives an empty link, as does an index past the last stop. With
// m_mapStops holding 0 and 2, marker 2 becomes n = 1 and leads to stop 2 of the tour.
QUrl TourDetailPage::routeLinkOf(int markerIndex) const
{
    const int n = markerIndex - 1; // the home yard comes first
    if (n < 0 || n >= m_mapStops.size())
        return {};
    const TourStepModel &step = m_tour.steps.at(m_mapStops.at(n));
    return routePlannerLink(m_mapSettings.routePlanner, *step.siteLatitude, *step.siteLongitude);
}

void TourDetailPage::showProgress()
{
    if (!m_progressText)
        return;
    m_progressText->setText(
        u"%1 / %2 Tourstopps"_s.arg(m_tour.completedStepsCount()).arg(m_tour.steps.size()));
    // The bar counts in thousandths to move finely: a progress of 0.75 sets it to 750.
    m_progress->setValue(int(m_tour.progress() * 1000));
}

// Shows the new flag at once, then waits for the cubit to write it. The index is the stop's place
// in the tour, not its place on the map.
QCoro::Task<> TourDetailPage::tick(int index, bool completed)
{
    if (index < 0 || index >= m_tour.steps.size())
        co_return;
    const QString id = m_tour.steps.at(index).id;
    QCheckBox *check = m_checks.at(index);
    if (m_cubit->tickingOff(id)) { // the first click's write still runs
        // The click has already flipped the box, so it goes back to what the tour holds.
        check->setChecked(m_tour.steps.at(index).completed);
        co_return;
    }
    // The page can be destroyed during the wait; this pointer then turns null and ends the work
    // before a member is touched.
    QPointer<TourDetailPage> self(this);
    // A copy of the shared pointer lives in the coroutine, so the cubit outlasts a page that
    // closes during the call.
    const auto cubit = m_cubit;
    // Has to be read before the next step overwrites the flag, as the undo puts this value back.
    const bool before = m_tour.steps.at(index).completed;
    // shown at once; undone below when the server refuses the flag
    m_tour.steps[index].completed = completed;
    // No second click can arrive on this box until the answer is there.
    check->setEnabled(false);
    showBadge(m_badges.at(index), index + 1, completed);
    showProgress();
    showMarkers();
    const TickOffOutcome outcome = co_await cubit->completeStep(id, completed);
    if (!self)
        co_return;
    // A delete may have begun during the wait; the box then stays off until setBusy releases it.
    check->setEnabled(!m_busy);
    // Only the flag decides about the undo. If it was written but the container's move failed, the
    // tick stays and just the error is shown.
    if (!outcome.written) {
        m_tour.steps[index].completed = before;
        check->setChecked(before);
        showBadge(m_badges.at(index), index + 1, before);
        showProgress();
        showMarkers();
    }
    // Checked apart from the undo, since an error can come with a written flag too.
    if (outcome.error)
        Notices::show(this, pb::errorText(*outcome.error));
}

QCoro::Task<> TourDetailPage::loadPricing()
{
    QPointer<TourDetailPage> self(this);
    const auto cubit = m_cubit; // the page may go while the server answers
    std::optional<QString> failure;
    std::optional<TourPricing> pricing;
    // priceTour passes a failed read on as an exception. Its text is only kept here, because the
    // page has to be checked before the card is touched.
    try {
        // The tour goes in by value, so ticks made during the wait do not reach this calculation.
        auto result = co_await cubit->priceTour(m_tour);
        pricing = result;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure)
        m_pricing->setError(pb::errorText(*failure));
    else
        m_pricing->setPricing(pricing, false);
}

void TourDetailPage::openEdit()
{
    pushEditThenLeave(m_router, this, paths::tours.edit(m_tour.id), m_tour);
}

void TourDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    m_delete->setEnabled(!busy);
    m_edit->setEnabled(!busy);
    // When the page is released, a box whose own tick-off still runs stays off; tick enables it
    // once the answer is there.
    for (int i = 0; i < m_checks.size(); ++i)
        m_checks.at(i)->setEnabled(!busy && !m_cubit->tickingOff(m_tour.steps.at(i).id));
}

QCoro::Task<> TourDetailPage::confirmAndDelete()
{
    // A delete already under way makes a further click do nothing.
    if (m_busy)
        co_return;
    QPointer<TourDetailPage> self(this); // the page may go while the dialog or the server waits
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    // Everything is checked again after the dialog: during the wait the page may have gone, been
    // left for another, or begun a delete through a second dialog.
    if (!confirmed || !self || m_busy || !m_router.isShown(this))
        co_return;
    const auto cubit = m_cubit;
    Router *router = &m_router;
    // Blocks edit, delete and the boxes until the server has answered.
    setBusy(true);
    // With false the cubit does not read the tours again; the true given to pop below reports the
    // deletion to whoever opened the page.
    const std::optional<QString> refusal = co_await cubit->deleteTour(m_tour.id, false);
    if (!self)
        co_return;
    // Released before the answer is looked at, so after a refusal the page can be used again.
    setBusy(false);
    if (refusal) {
        Notices::show(this, pb::errorText(*refusal));
        co_return;
    }
    Notices::show(this, u"Tour gelöscht"_s);
    // Pops only while this page is the one shown; otherwise another page would be closed in its
    // place.
    if (router->isShown(this))
        router->pop(true);
}
