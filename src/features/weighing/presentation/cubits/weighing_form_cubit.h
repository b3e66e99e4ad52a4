#pragma once
#include "core/state/cubit.h"
#include "features/offers/data/models/line_item_model.h"
#include "features/offers/data/models/offer_model.h"
#include "features/weighing/presentation/cubits/weighing_form_state.h"
#include "features/weighing/presentation/cubits/weighing_payment_method.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class ClientRepository;
class ConstructionSiteRepository;
class NumberPlateRepository;
class OfferRepository;
class PricingRepository;
class WeighingRepository;

// One visit of a vehicle at the weighing station: weigh-in, weigh-out or a booked quantity,
// corrections, cancellation, further material, and the checkout with its receipt. Every check that
// decides about money or stock runs here again before anything is written. The selection lists and
// the visit are kept beside the state, so a failed step never empties them.
//
// Every operation but loadData does nothing while busy(); otherwise it moves Saving to one result
// state or to Error. A repeated weigh-in or quantity booking after a failure reuses its pending id,
// so it cannot create a second record.
class WeighingFormCubit : public Cubit<WeighingFormState>
{
    Q_OBJECT
public:
    WeighingFormCubit(std::shared_ptr<WeighingRepository> weighings,
                      std::shared_ptr<ClientRepository> clients,
                      std::shared_ptr<ConstructionSiteRepository> sites,
                      std::shared_ptr<PricingRepository> prices, std::shared_ptr<OfferRepository> offers,
                      std::shared_ptr<NumberPlateRepository> plates);

    // The four selection lists at once; with a record, its visit is read again by its id first.
    QCoro::Task<> loadData(std::optional<WeighingRecordModel> existingRecord = std::nullopt);
    // Keys: number_plate, weight_in, client, construction_site, notes; others go into the record as
    // given, except weight_simulated (a first weighing has nothing to correct yet).
    QCoro::Task<> createWeighIn(QJsonObject values);
    // Keys: weight_out, client, construction_site, construction_site_text, material, expected_price
    // (the unit price the operator confirmed; optional), quantity (optional).
    QCoro::Task<> completeWeighOut(QString recordId, QJsonObject values);
    // The body of the quantity action, checked by the server.
    QCoro::Task<> createQuantity(QJsonObject values);
    // An "amend" or "cancel" of the current record with the revision last read; weight_simulated
    // goes as the screen sends it.
    QCoro::Task<> changeRecord(QJsonObject values);
    QCoro::Task<> continueVisit();
    QCoro::Task<> checkout(std::optional<double> cashGiven, WeighingPaymentMethod method);

    bool busy() const;

    // The visit's price snapshots of its completed and invoiced records; a record without one fails
    // with a WeighingFormatError.
    QList<LineItemModel> lineItems() const;
    // Each line rounded to cents before it is summed; the tax from the rounded line net.
    double totalNet() const;
    double totalTax() const;
    double totalGross() const;

    const QList<ClientModel> &clients() const { return m_clients; }
    const QList<ConstructionSiteModel> &constructionSites() const { return m_sites; }
    const QList<BulkGoodsPriceModel> &prices() const { return m_prices; }
    const QList<NumberPlateModel> &plates() const { return m_plates; }
    QString sessionId() const { return m_sessionId; }
    const QList<WeighingRecordModel> &records() const { return m_records; }
    const std::optional<WeighingRecordModel> &currentRecord() const { return m_current; }
    const std::optional<OfferModel> &receiptOffer() const { return m_receiptOffer; }
    std::optional<QString> pendingId() const { return m_pendingId; }

private:
    QCoro::Task<> resume(WeighingRecordModel record);
    std::optional<ClientModel> validateCustomer(const QJsonValue &clientId, const QJsonValue &siteId,
                                                bool required = false) const;
    static QString newId();
    static QString weightNotes(const QJsonValue &notes);
    void ready();
    void fail(const std::exception_ptr &failure);

    // Each read replaces its held list when it arrives; the failure, if any, is given back.
    struct Fetched {
        std::exception_ptr failure;
    };
    template <class T> static QCoro::Task<Fetched> fetchInto(QCoro::Task<QList<T>> read, QList<T> *held)
    {
        try {
            auto list = co_await read;
            *held = std::move(list);
        } catch (...) {
            co_return Fetched{std::current_exception()};
        }
        co_return Fetched{};
    }
    // After a weigh-in, without effect on the state; every failure is ignored.
    QCoro::Task<> registerPlate(QString plate, QJsonValue client, QJsonValue site);

    std::shared_ptr<WeighingRepository> m_weighings;
    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ConstructionSiteRepository> m_siteRepository;
    std::shared_ptr<PricingRepository> m_priceRepository;
    std::shared_ptr<OfferRepository> m_offers;
    std::shared_ptr<NumberPlateRepository> m_plateRepository;

    QList<ClientModel> m_clients;
    QList<ConstructionSiteModel> m_sites;
    QList<BulkGoodsPriceModel> m_prices;
    QList<NumberPlateModel> m_plates;
    QString m_sessionId;
    QList<WeighingRecordModel> m_records;
    std::optional<WeighingRecordModel> m_current;
    std::optional<OfferModel> m_receiptOffer;
    std::optional<QString> m_pendingId;
};
