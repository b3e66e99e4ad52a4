#pragma once
#include "core/state/cubit.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/offer_model.h"
#include "features/weighing/data/models/transport_order_model.h"
#include "features/weighing/domain/weighing_inputs.h"
#include "features/weighing/presentation/cubits/weighing_form_state.h"
#include "features/weighing/presentation/cubits/weighing_payment_method.h"
#include "features/weighing/services/station_scale.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppSettingsRepository;
class ClientRepository;
class ConstructionSiteRepository;
class NumberPlateRepository;
class OfferRepository;
class PricingRepository;
class ScaleService;
class WeighingRepository;

// One visit of a vehicle at the weighing station: weigh-in, weigh-out or a booked quantity,
// corrections, cancellation, further material, and the checkout with its receipt. Each step is one
// request of the repository; the server decides about money and stock, what is checked here first
// only spares the operator a round trip. The selection lists and the visit are kept beside the
// state, so a failed step never empties them.
//
// Every operation but loadData does nothing while busy(); otherwise it moves Saving to one result
// state or to Error. A repeated weigh-in or quantity booking after a failure reuses its pending id,
// so it cannot create a second record; a repeated weigh-out is answered by the server with what it
// stored.
class WeighingFormCubit : public Cubit<WeighingFormState>
{
    Q_OBJECT
public:
    WeighingFormCubit(std::shared_ptr<WeighingRepository> weighings,
                      std::shared_ptr<ClientRepository> clients,
                      std::shared_ptr<ConstructionSiteRepository> sites,
                      std::shared_ptr<PricingRepository> prices, std::shared_ptr<OfferRepository> offers,
                      std::shared_ptr<NumberPlateRepository> plates,
                      std::shared_ptr<AppSettingsRepository> settings, std::shared_ptr<ScaleService> scale);

    // The four selection lists at once; with a record, its visit is read again by its id first.
    QCoro::Task<> loadData(std::optional<WeighingRecordModel> existingRecord = std::nullopt);
    // The first weighing of a vehicle; its weightSimulated is not sent (nothing to correct yet).
    QCoro::Task<> createWeighIn(WeighInInput input);
    // The weigh-out of the record (the visit's current one as held, otherwise read first). The
    // price and the line are checked before anything is sent, with the prices asked of the pricing
    // repository again (its cache, which a price edit clears); the server checks them again, and
    // its refusal shows with its own text and leaves the prices read anew.
    QCoro::Task<> completeWeighOut(QString recordId, WeighOutInput input);
    // Checked by the server.
    QCoro::Task<> createQuantity(QuantityInput input);
    // A correction or a cancellation of the current record with the revision last read.
    QCoro::Task<> amend(WeighingCorrection correction);
    QCoro::Task<> cancel(QString reason);
    QCoro::Task<> continueVisit();
    QCoro::Task<> checkout(std::optional<double> cashGiven, WeighingPaymentMethod method);

    bool busy() const;

    // The transport orders imported for the station, to take one into a weigh-in. Outside the
    // visit's operations: sets no state, and a failure reaches the caller.
    QCoro::Task<QList<TransportOrderModel>> transportOrders();
    // The receipt's PDF handed to the server, which mails it; also outside the visit's operations.
    QCoro::Task<> emailReceipt(QString recordId, ReceiptEmail email);
    // One reading of the station's scale at the address the settings hold; never throws.
    QCoro::Task<StationScaleReading> readScale();

    // The visit's price snapshots of its completed and invoiced records; a record without one fails
    // with a WeighingFormatError.
    QList<LineItemModel> lineItems() const;
    // Each line rounded to cents before it is summed; the tax from the rounded line net.
    double totalNet() const;
    double totalTax() const;
    double totalGross() const;

    const QList<ClientModel> &clients() const { return m_clients; }
    const QList<ConstructionSiteModel> &constructionSites() const { return m_sites; }
    // Read with the other lists, and again at every weigh-out.
    const QList<BulkGoodsPriceModel> &prices() const { return m_prices; }
    const QList<NumberPlateModel> &plates() const { return m_plates; }
    QString sessionId() const { return m_sessionId; }
    const QList<WeighingRecordModel> &records() const { return m_records; }
    const std::optional<WeighingRecordModel> &currentRecord() const { return m_current; }
    const std::optional<OfferModel> &receiptOffer() const { return m_receiptOffer; }
    std::optional<QString> pendingId() const { return m_pendingId; }

private:
    // A read of one weighing after a write, none when it cannot be read.
    using ReadBack = std::function<QCoro::Task<std::optional<WeighingRecordModel>>()>;
    using Stored = std::function<bool(const WeighingRecordModel &)>;

    // The operations' bodies, each awaited by one guarded run; each gives what its success state
    // carries.
    QCoro::Task<WeighingFormReady> readLists(std::optional<WeighingRecordModel> existingRecord);
    QCoro::Task<WeighingRecordModel> storeWeighIn(WeighInInput input);
    QCoro::Task<QList<WeighingRecordModel>> storeWeighOut(QString recordId, WeighOutInput input);
    QCoro::Task<QList<WeighingRecordModel>> storeQuantity(QuantityInput input);
    QCoro::Task<WeighingRecordModel> storeChange(QCoro::Task<> write, Stored stored);
    QCoro::Task<WeighingRecordModel> storeContinuation();
    QCoro::Task<QString> storeCheckout(std::optional<double> cashGiven, WeighingPaymentMethod method);

    QCoro::Task<> resume(WeighingRecordModel record);
    // The prices read past the repository's cache; a failure keeps the held ones.
    QCoro::Task<> reloadPrices();
    ReadBack byId(QString id) const;
    // After a write that gives no record (a booking, a correction, a cancellation): the weighing
    // under the id read again. When the write failed it counts as done if `stored` says the write
    // reached the record read back (its reply lost); otherwise the failure stands.
    QCoro::Task<WeighingRecordModel> afterWrite(QCoro::Task<> write, QString id, Stored stored);
    std::optional<ClientModel> validateCustomer(const QString &clientId, const QString &siteId,
                                                bool required = false) const;
    // The visit as the weigh-out's reply holds it; the weighed-out record is the current one unless
    // another of the visit is still open.
    void adoptVisit(QList<WeighingRecordModel> visit, const QString &recordId);
    static QString newId();

    // After a weigh-in, without effect on the state; every failure is ignored.
    QCoro::Task<> registerPlate(QString plate, QString client, QString site);

    std::shared_ptr<WeighingRepository> m_weighings;
    std::shared_ptr<ClientRepository> m_clientRepository;
    std::shared_ptr<ConstructionSiteRepository> m_siteRepository;
    std::shared_ptr<PricingRepository> m_priceRepository;
    std::shared_ptr<OfferRepository> m_offers;
    std::shared_ptr<NumberPlateRepository> m_plateRepository;
    std::shared_ptr<AppSettingsRepository> m_settings;
    std::shared_ptr<ScaleService> m_scale;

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
