#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

// Data access on truck_configurations, location_prices and bulk_goods_prices. Keeps the session's
// record-server client; no work at construction.
//
// Each full list is cached after its first read and handed out as the same (shared) list until
// clearCache() or any successful write. A fetch that was started before a clear does not fill
// the cache when it ends, so a clear always means the next read asks the server.
// Every failure of the client reaches the caller unchanged; a failed write leaves the caches.
class PricingRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Sorted by name.
    QCoro::Task<QList<TruckConfigurationModel>> getTruckConfigurations();
    // Sorted by city_name.
    QCoro::Task<QList<LocationPriceModel>> getLocationPrices();
    // Sorted by direction, category, name.
    QCoro::Task<QList<BulkGoodsPriceModel>> getBulkGoodsPrices();

    QCoro::Task<std::optional<TruckConfigurationModel>> getTruckConfigurationById(QString id);
    // The place price for an address (see matchLocation).
    QCoro::Task<std::optional<LocationPriceModel>>
    findLocation(QString cityName, QString postalCode, std::optional<QString> ortsteil = std::nullopt);
    // The first place of the postal code that has a base price (see matchPostalCode).
    QCoro::Task<std::optional<LocationPriceModel>> findByPostalCode(QString postalCode);

    // The bodies go out unchanged; the forms build them with the record keys.
    QCoro::Task<TruckConfigurationModel> createTruckConfiguration(QJsonObject data);
    QCoro::Task<TruckConfigurationModel> updateTruckConfiguration(QString id, QJsonObject data);
    QCoro::Task<> deleteTruckConfiguration(QString id);
    QCoro::Task<LocationPriceModel> createLocationPrice(QJsonObject data);
    QCoro::Task<LocationPriceModel> updateLocationPrice(QString id, QJsonObject data);
    QCoro::Task<> deleteLocationPrice(QString id);
    QCoro::Task<BulkGoodsPriceModel> createBulkGoodsPrice(QJsonObject data);
    QCoro::Task<BulkGoodsPriceModel> updateBulkGoodsPrice(QString id, QJsonObject data);
    QCoro::Task<> deleteBulkGoodsPrice(QString id);

    // Forgets all three lists at once.
    void clearCache();

private:
    // One write on a collection; every successful write clears the caches.
    template <class Model> QCoro::Task<Model> createRecord(QString collection, QJsonObject data);
    template <class Model> QCoro::Task<Model> updateRecord(QString collection, QString id, QJsonObject data);
    QCoro::Task<> deleteRecord(QString collection, QString id);

    std::optional<QList<TruckConfigurationModel>> m_trucks;
    std::optional<QList<LocationPriceModel>> m_locations;
    std::optional<QList<BulkGoodsPriceModel>> m_bulkGoods;
    // Counts clears; a fetch stores its list only when no clear came while it ran.
    quint64 m_generation = 0;
};

// The lookups of the repository over a given list, in list order:
// 1. with a district (trimmed, lower-cased, not empty): the first place of the trimmed postal
//    code whose district, trimmed and lower-cased, equals it;
// 2. the first place of the postal code whose lower-cased city name contains the trimmed,
//    lower-cased city name or is contained in it;
// 3. matchPostalCode.
// Postal codes compare exactly with the stored text, so one stored with a blank never matches.
std::optional<LocationPriceModel> matchLocation(const QList<LocationPriceModel> &places,
                                                const QString &cityName, const QString &postalCode,
                                                const std::optional<QString> &ortsteil);
// The place price for a typed delivery address: as matchLocation, but a blank postal code finds
// nothing and an empty city skips the name pass (so it never takes just any place of the code).
std::optional<LocationPriceModel> matchDeliveryAddress(const QList<LocationPriceModel> &places,
                                                       const QString &postalCode, const QString &city,
                                                       const QString &ortsteil);
// The first place whose stored postal code equals the trimmed one and that has a base price.
std::optional<LocationPriceModel> matchPostalCode(const QList<LocationPriceModel> &places,
                                                  const QString &postalCode);
