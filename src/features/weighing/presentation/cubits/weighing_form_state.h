#pragma once
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/construction_site_model.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QList>
#include <QString>
#include <exception>
#include <variant>

struct WeighingFormInitial {
    bool operator==(const WeighingFormInitial &) const = default;
};
struct WeighingFormLoading {
    bool operator==(const WeighingFormLoading &) const = default;
};
// The selection lists, once all four have arrived.
struct WeighingFormReady {
    QList<ClientModel> clients;
    QList<ConstructionSiteModel> constructionSites;
    QList<BulkGoodsPriceModel> prices;
    QList<NumberPlateModel> plates;
    bool operator==(const WeighingFormReady &) const = default;
};
struct WeighingFormSaving {
    bool operator==(const WeighingFormSaving &) const = default;
};
// The checkout's outcome: a new receipt, or the one stored before.
struct WeighingFormSuccess {
    QString message;
    bool operator==(const WeighingFormSuccess &) const = default;
};
// A weigh-in, correction or continuation: the record the screen works on now.
struct WeighingFormStepCompleted {
    WeighingRecordModel record;
    bool operator==(const WeighingFormStepCompleted &) const = default;
};
// A weigh-out or quantity booking: the visit's records as they are now.
struct WeighingFormWeighingCompleted {
    QList<WeighingRecordModel> records;
    bool operator==(const WeighingFormWeighingCompleted &) const = default;
};
struct WeighingFormError {
    QString message;
    // A refusal of the weighing rules with its own text; any other failure as the short German
    // notice with the server's status and message, never the client's whole dump.
    static WeighingFormError fromFailure(const std::exception_ptr &failure);
    bool operator==(const WeighingFormError &) const = default;
};

using WeighingFormState = std::variant<WeighingFormInitial, WeighingFormLoading, WeighingFormReady,
                                       WeighingFormSaving, WeighingFormSuccess, WeighingFormStepCompleted,
                                       WeighingFormWeighingCompleted, WeighingFormError>;
