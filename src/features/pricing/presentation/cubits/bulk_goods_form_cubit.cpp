/*
 * Saves a bulk goods price as a new or an existing record. Each call turns the form values into a
 * body and passes the repository's task to guardedRun, along with the state types for loading,
 * success and error.
 */
#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

BulkGoodsFormCubit::BulkGoodsFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<BulkGoodsFormState>(BulkGoodsFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> BulkGoodsFormCubit::create(BulkGoodsPriceFormValues values)
{
    return guardedRun<BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>(
        m_repository->createBulkGoodsPrice(bulkGoodsPriceFormBody(values)));
}

QCoro::Task<> BulkGoodsFormCubit::update(QString id, BulkGoodsPriceFormValues values)
{
    // The body is built during this call, so the task does not depend on values.
    return guardedRun<BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>(
        m_repository->updateBulkGoodsPrice(std::move(id), bulkGoodsPriceFormBody(values)));
}
