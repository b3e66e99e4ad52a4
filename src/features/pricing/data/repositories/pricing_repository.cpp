/*
 * Reads and writes the three price collections and finds the place price for an address. The full
 * lists are fetched on demand and cached, and the lookups by id, address or postal code search
 * those lists instead of sending a query of their own. Writes share three helpers that clear every
 * cache once the server has accepted the change. A generation counter ties the two sides together:
 * a fetch compares it before and after its wait and keeps its list only if no clear came between.
 */
#include "features/pricing/data/repositories/pricing_repository.h"

using namespace Qt::StringLiterals;

namespace
{

const QString trucksCollection = u"truck_configurations"_s;
const QString locationsCollection = u"location_prices"_s;
const QString bulkGoodsCollection = u"bulk_goods_prices"_s;

pb::QueryOptions sortedBy(const QString &sort)
{
    pb::QueryOptions options;
    options.sort = sort;
    return options;
}

} // namespace

std::optional<LocationPriceModel> matchPostalCode(const QList<LocationPriceModel> &places,
                                                  const QString &postalCode)
{
    // Only the given code is trimmed; the stored one is compared as it is.
    const QString code = postalCode.trimmed();
    // List order decides between several places of one code. With the list from getLocationPrices
    // that is the order of city_name.
    for (const auto &place : places)
        if (place.postalCode == code && place.hasBasePrice())
            return place;
    return std::nullopt;
}

namespace
{

// The three passes; `nameNeedsCity`: an empty city skips the name pass instead of taking the
// first place of the code.
std::optional<LocationPriceModel> matchPlace(const QList<LocationPriceModel> &places, const QString &cityName,
                                             const QString &postalCode,
                                             const std::optional<QString> &ortsteil, bool nameNeedsCity)
{
    const QString city = cityName.toLower().trimmed();
    const QString code = postalCode.trimmed();
    const QString district = ortsteil.value_or(QString()).toLower().trimmed();
    // Without this check an empty district would equal that of a place stored without one, and the
    // first such place of the code would win before the city name is looked at.
    if (!district.isEmpty()) {
        for (const auto &place : places)
            if (place.postalCode == code && place.ortsteil.toLower().trimmed() == district)
                return place;
    }
    // An empty string is contained in every string, so an empty city that gets past this check
    // matches the first place of the code.
    if (!city.isEmpty() || !nameNeedsCity) {
        for (const auto &place : places) {
            if (place.postalCode != code)
                continue;
            const QString stored = place.cityName.toLower();
            // Containment is tested both ways: a given "halle" finds a stored "Halle (Saale)", and
            // a given "halle (saale)" finds a stored "Halle".
            if (stored.contains(city) || city.contains(stored))
                return place;
        }
    }
    // Only this last pass asks for a base price; the two passes above return their match even when
    // all its amounts are 0.
    return matchPostalCode(places, postalCode);
}

} // namespace

std::optional<LocationPriceModel> matchLocation(const QList<LocationPriceModel> &places,
                                                const QString &cityName, const QString &postalCode,
                                                const std::optional<QString> &ortsteil)
{
    return matchPlace(places, cityName, postalCode, ortsteil, false);
}

std::optional<LocationPriceModel> matchDeliveryAddress(const QList<LocationPriceModel> &places,
                                                       const QString &postalCode, const QString &city,
                                                       const QString &ortsteil)
{
    // A blank code would otherwise be equal to the empty code of a place stored without one.
    if (postalCode.trimmed().isEmpty())
        return std::nullopt;
    return matchPlace(places, city, postalCode, ortsteil, true);
}

QCoro::Task<QList<TruckConfigurationModel>> PricingRepository::getTruckConfigurations()
{
    // The optional tells "not read yet" from "read and empty", so an empty list from the server is
    // cached as well.
    if (m_trucks) {
        // a copy: co_return would move out of the cache itself
        auto cached = *m_trucks;
        co_return cached;
    }
    // Must be noted before the wait, because clearCache() can run while the request is under way.
    // If 3 is noted here and a write raises the counter to 4 meanwhile, the caller still gets this
    // list, but it is not cached.
    const quint64 generation = m_generation;
    const auto records = co_await pb().collection(trucksCollection).getFullList(sortedBy(u"name"_s));
    auto trucks = pb::modelsOf<TruckConfigurationModel>(records);
    if (generation == m_generation)
        m_trucks = trucks;
    co_return trucks;
}

QCoro::Task<QList<LocationPriceModel>> PricingRepository::getLocationPrices()
{
    if (m_locations) {
        // a copy: co_return would move out of the cache itself
        auto cached = *m_locations;
        co_return cached;
    }
    // Calls that overlap while the cache is empty each send their own request, since the cache is
    // filled only after the reply.
    const quint64 generation = m_generation;
    const auto records = co_await pb().collection(locationsCollection).getFullList(sortedBy(u"city_name"_s));
    auto places = pb::modelsOf<LocationPriceModel>(records);
    if (generation == m_generation)
        m_locations = places;
    co_return places;
}

QCoro::Task<QList<BulkGoodsPriceModel>> PricingRepository::getBulkGoodsPrices()
{
    if (m_bulkGoods) {
        // a copy: co_return would move out of the cache itself
        auto cached = *m_bulkGoods;
        co_return cached;
    }
    const quint64 generation = m_generation;
    const auto records =
        co_await pb().collection(bulkGoodsCollection).getFullList(sortedBy(u"direction,category,name"_s));
    auto prices = pb::modelsOf<BulkGoodsPriceModel>(records);
    // A list fetched before a clear may lack the change that caused the clear, so it must not be
    // stored.
    if (generation == m_generation)
        m_bulkGoods = prices;
    co_return prices;
}

// An id that is not in the list gives an empty optional, not an error. The id is taken by value
// because the coroutine needs it after the wait, when a referenced string might be gone.
QCoro::Task<std::optional<TruckConfigurationModel>> PricingRepository::getTruckConfigurationById(QString id)
{
    const auto trucks = co_await getTruckConfigurations();
    for (const auto &truck : trucks)
        if (truck.id == id)
            co_return std::optional<TruckConfigurationModel>(truck);
    co_return std::optional<TruckConfigurationModel>();
}

QCoro::Task<std::optional<LocationPriceModel>>
PricingRepository::findLocation(QString cityName, QString postalCode, std::optional<QString> ortsteil)
{
    // Uses the cached places, so repeated lookups cost no further request until the next clear.
    const auto places = co_await getLocationPrices();
    co_return matchLocation(places, cityName, postalCode, ortsteil);
}

QCoro::Task<std::optional<LocationPriceModel>> PricingRepository::findByPostalCode(QString postalCode)
{
    const auto places = co_await getLocationPrices();
    co_return matchPostalCode(places, postalCode);
}

void PricingRepository::clearCache()
{
    // Emptying the lists alone would not be enough: a fetch already under way would put its older
    // list back.
    ++m_generation;
    m_trucks.reset();
    m_locations.reset();
    m_bulkGoods.reset();
}

template <class Model>
QCoro::Task<Model> PricingRepository::createRecord(QString collection, QJsonObject data)
{
    auto model = co_await createModel<Model>(collection, std::move(data));
    // Runs after the reply so that a list fetched while the write was under way is dropped too. If
    // the wait throws, this line is not reached and the caches stay.
    clearCache();
    co_return model;
}

template <class Model>
QCoro::Task<Model> PricingRepository::updateRecord(QString collection, QString id, QJsonObject data)
{
    auto model = co_await updateModel<Model>(collection, std::move(id), std::move(data));
    // All three lists go, whichever collection was written.
    clearCache();
    co_return model;
}

QCoro::Task<> PricingRepository::deleteRecord(QString collection, QString id)
{
    co_await pb().collection(collection).remove(id);
    clearCache();
}

QCoro::Task<TruckConfigurationModel> PricingRepository::createTruckConfiguration(QJsonObject data)
{
    // This and the public writes below are plain functions that hand on the helper's task. The
    // helper takes its arguments by value, so they live in its own coroutine frame and nothing
    // here has to outlast the call.
    return createRecord<TruckConfigurationModel>(trucksCollection, std::move(data));
}

QCoro::Task<TruckConfigurationModel> PricingRepository::updateTruckConfiguration(QString id, QJsonObject data)
{
    return updateRecord<TruckConfigurationModel>(trucksCollection, std::move(id), std::move(data));
}

QCoro::Task<> PricingRepository::deleteTruckConfiguration(QString id)
{
    return deleteRecord(trucksCollection, std::move(id));
}

QCoro::Task<LocationPriceModel> PricingRepository::createLocationPrice(QJsonObject data)
{
    return createRecord<LocationPriceModel>(locationsCollection, std::move(data));
}

QCoro::Task<LocationPriceModel> PricingRepository::updateLocationPrice(QString id, QJsonObject data)
{
    return updateRecord<LocationPriceModel>(locationsCollection, std::move(id), std::move(data));
}

QCoro::Task<> PricingRepository::deleteLocationPrice(QString id)
{
    return deleteRecord(locationsCollection, std::move(id));
}

QCoro::Task<BulkGoodsPriceModel> PricingRepository::createBulkGoodsPrice(QJsonObject data)
{
    return createRecord<BulkGoodsPriceModel>(bulkGoodsCollection, std::move(data));
}

QCoro::Task<BulkGoodsPriceModel> PricingRepository::updateBulkGoodsPrice(QString id, QJsonObject data)
{
    return updateRecord<BulkGoodsPriceModel>(bulkGoodsCollection, std::move(id), std::move(data));
}

QCoro::Task<> PricingRepository::deleteBulkGoodsPrice(QString id)
{
    return deleteRecord(bulkGoodsCollection, std::move(id));
}
