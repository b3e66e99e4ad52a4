/*
 * Declares the states of the bulk goods form and the cubit that moves between them. The state is a
 * variant, so exactly one of the four types is held at a time.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"

#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

// Enough for the shared_ptr member; the source file includes the full class.
class PricingRepository;

// Carries no data: the type alone is the information, and two such states are always equal.
struct BulkGoodsFormInitial {
    bool operator==(const BulkGoodsFormInitial &) const = default;
};
struct BulkGoodsFormLoading {
    bool operator==(const BulkGoodsFormLoading &) const = default;
};
struct BulkGoodsFormSuccess {
    BulkGoodsPriceModel saved; // as the server returned it
    bool operator==(const BulkGoodsFormSuccess &) const = default;
};
struct BulkGoodsFormError {
    QString message;
    bool operator==(const BulkGoodsFormError &) const = default;
};

using BulkGoodsFormState =
    std::variant<BulkGoodsFormInitial, BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>;

// Saving one bulk-material price from its form; the page builds the record body.
class BulkGoodsFormCubit : public Cubit<BulkGoodsFormState>
{
    Q_OBJECT
public:
    explicit BulkGoodsFormCubit(std::shared_ptr<PricingRepository> repository);

    QCoro::Task<> create(BulkGoodsPriceFormValues values);
    QCoro::Task<> update(QString id, BulkGoodsPriceFormValues values);

private:
    // Shared ownership keeps the repository alive at least as long as this cubit.
    std::shared_ptr<PricingRepository> m_repository;
};
