#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/data/models/weighing_receipt_snapshot.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One weighing of a vehicle, or one quantity booked without the scale: a record of
// weighing_records. Built only from server records; a weigh-in is written with weighInBody, every
// later step through the weighing routes (weighing_action_body.h). Weights are in tonnes. Compared by all
// fields in declaration order.
struct WeighingRecordModel {
    QString id;
    QString numberPlate;
    std::optional<QString> client;
    std::optional<ClientModel> expandedClient;
    std::optional<QString> constructionSite;
    std::optional<ConstructionSiteModel> expandedConstructionSite;
    std::optional<QString> material; // id of the bulk-goods price that was billed
    std::optional<BulkGoodsPriceModel> expandedMaterial;
    std::optional<QString> materialName;
    double weightIn = 0;
    // None when the record holds no readable time: such a record has no weigh-in day.
    std::optional<QDateTime> weightInTime;
    std::optional<double> weightOut; // none unless above 0
    std::optional<QDateTime> weightOutTime;
    std::optional<double> netWeight; // none unless above 0
    std::optional<WeighingDirection> direction;
    WeighingStatus status = WeighingStatus::weighedIn;
    std::optional<QString> offer;
    std::optional<QString> weighingSession;
    std::optional<QString> notes;
    // Only a stored object that holds "quantity" is read as a line.
    std::optional<LineItemModel> priceSnapshot;
    QString constructionSiteText;
    QString measurementMode; // "weight", "quantity", or empty while open
    double quantity = 0;
    QString quantityUnit;
    std::optional<QJsonObject> receiptSnapshot;
    int revision = 0;
    QDateTime created;
    QDateTime updated;

    // Never fails on a missing key; fails only where an expanded record or the price snapshot
    // cannot be read.
    static WeighingRecordModel fromRecord(const pb::RecordModel &record);
    // The record keys from number_plate to quantity_unit; not the id, the expansions,
    // receipt_snapshot, revision, created or updated.
    QJsonObject toJson() const;

    // "A-" and the session id (or the record id without session) in upper case.
    QString orderNumber() const;
    // The stored receipt, read from receiptSnapshot.
    std::optional<WeighingReceiptSnapshot> receipt() const;
    // The receipt's own number, else "WS-" and the record id in upper case.
    QString receiptNumber() const;
    // The expanded client's display name, or "-".
    QString clientDisplay() const;
    // The receipt was taken on account and its weighing is not invoiced yet.
    bool awaitsCollectiveBilling() const;
    bool isQuantity() const;
    // "24.560 t"; "-" for an absent weight.
    QString weightInDisplay() const;
    QString weightOutDisplay() const;
    QString netWeightDisplay() const;
    // The weigh-in time in local time as "dd.MM.yyyy HH:mm", or "-" when the record has none.
    QString weightInTimeDisplay() const;

    bool operator==(const WeighingRecordModel &) const = default;
};

// "24.560 t": three decimals with a decimal point.
QString formatTonnes(double tonnes);

// A weigh-in as the station writes it through the record API: the first weighing of a vehicle
// under an id of the station's, which also names its visit. Plate and weight in their stored
// form; nothing is trimmed or rounded here.
struct WeighInValues {
    QString id{};
    QString numberPlate{};
    double weightIn = 0; // tonnes
    QDateTime weightInTime{};
    QString clientId{}; // empty: none yet
    QString siteId{};   // empty: none
    QString siteText{};
    QString notes{};
};

// The body of the create: the eleven keys always, the plate key made from the plate, the weigh-in time
// in UTC with milliseconds, the status of an open weighing, the visit named after the id. The
// weigh-out's values are the server's.
QJsonObject weighInBody(const WeighInValues &values);
