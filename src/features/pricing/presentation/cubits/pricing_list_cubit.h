#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class PricingRepository;

struct PricingListInitial {
    bool operator==(const PricingListInitial &) const = default;
};
struct PricingListLoading {
    bool operator==(const PricingListLoading &) const = default;
};
struct PricingListLoaded {
    QList<LocationPriceModel> locationPrices;
    QList<TruckConfigurationModel> truckConfigurations;
    QList<BulkGoodsPriceModel> bulkGoodsPrices;
    QString searchQuery;

    // The places the search keeps: all for an empty query; otherwise those whose lower-cased
    // city name contains the lower-cased query, or whose postal code (as stored) does.
    QList<LocationPriceModel> filteredLocationPrices() const;
    PricingListLoaded copyWith(QString query) const;

    bool operator==(const PricingListLoaded &) const = default;
};
struct PricingListError {
    QString message;
    bool operator==(const PricingListError &) const = default;
};

using PricingListState =
    std::variant<PricingListInitial, PricingListLoading, PricingListLoaded, PricingListError>;

// The three price lists of the prices page, loaded together, and deleting from them.
class PricingListCubit : public Cubit<PricingListState>
{
    Q_OBJECT
public:
    explicit PricingListCubit(std::shared_ptr<PricingRepository> repository);

    // Clears the repository's caches first, so the page always shows what the server holds.
    // The loaded state carries the last query given to search().
    QCoro::Task<> load();
    // Emits the loaded state with the new query; in any other state only remembers it for the
    // next load.
    void search(const QString &query);
    // Each reloads after the deletion; a failed deletion shows its error and loads nothing.
    QCoro::Task<> deleteLocationPrice(QString id);
    QCoro::Task<> deleteTruckConfiguration(QString id);
    QCoro::Task<> deleteBulkGoodsPrice(QString id);

private:
    enum class Table { locations, trucks, bulkGoods };
    QCoro::Task<> deleteAndReload(Table table, QString id);
    QCoro::Task<> removal(Table table, QString id) const;
    QCoro::Task<PricingListLoaded> readAll() const;

    std::shared_ptr<PricingRepository> m_repository;
    QString m_query;
};
