#pragma once
#include "core/state/cubit.h"
#include "features/tours/data/models/tour_model.h"
#include "features/tours/domain/tour_pricing.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class ContainerRepository;
class PricingRepository;
class TourRepository;

struct TourListInitial {
    bool operator==(const TourListInitial &) const = default;
};
struct TourListLoading {
    bool operator==(const TourListLoading &) const = default;
};
struct TourListLoaded {
    QList<TourModel> tours;
    bool operator==(const TourListLoaded &) const = default;
};
struct TourListError {
    QString message;
    bool operator==(const TourListError &) const = default;
};

// How a tick-off ended: whether the flag was written, and the failure's text if one came.
struct TickOffOutcome {
    bool written = false;
    std::optional<QString> error;
    bool operator==(const TickOffOutcome &) const = default;
};

using TourListState = std::variant<TourListInitial, TourListLoading, TourListLoaded, TourListError>;

// What the search keeps: every tour for an empty query; otherwise those whose vehicle nickname or
// number plate, or any stop's site name, lower-cased, contains the lower-cased query (not
// trimmed). The order stays.
QList<TourModel> filterTours(const QList<TourModel> &tours, const QString &query);

// All tours with their stops, and what the detail page does with one: ticking a stop off (which
// moves its container), deleting the tour and pricing it. Never throws, but for the pricing: a
// failure ends in TourListError.
class TourListCubit : public Cubit<TourListState>
{
    Q_OBJECT
public:
    // prices: the price lists a detail page prices the tour by; none for the list, which prices nothing.
    TourListCubit(std::shared_ptr<TourRepository> tours, std::shared_ptr<ContainerRepository> containers,
                  std::shared_ptr<PricingRepository> prices = nullptr);

    QCoro::Task<> loadTours();
    // Writes the flag; a stop ticked off with a container then moves it (to the stop's site when
    // it delivers, to the home yard when it fetches; a delivering stop without a site moves
    // nothing); then the tours are read again. What was written before a failure stays written.
    // A call for a stop whose tick-off still runs is dropped, so a second click moves nothing.
    QCoro::Task<TickOffOutcome> completeStep(QString id, bool completed);
    bool tickingOff(const QString &id) const { return m_ticking.contains(id); }
    // The tour goes with its stops; then the tours are read again unless reload is false. Gives
    // back what to tell the user of a refusal, or none.
    QCoro::Task<std::optional<QString>> deleteTour(QString id, bool reload = true);
    // The tour priced by its truck class and the location prices; none when no stop can be priced
    // or there are no price lists. A failed read reaches the caller and sets no state.
    QCoro::Task<std::optional<TourPricing>> priceTour(TourModel tour);

private:
    std::shared_ptr<TourRepository> m_tours;
    std::shared_ptr<ContainerRepository> m_containers;
    std::shared_ptr<PricingRepository> m_prices;
    QSet<QString> m_ticking;
};
