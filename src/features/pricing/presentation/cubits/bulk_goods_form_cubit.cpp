#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

BulkGoodsFormCubit::BulkGoodsFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<BulkGoodsFormState>(BulkGoodsFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> BulkGoodsFormCubit::create(QJsonObject body)
{
    return guardedRun<BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>(
        m_repository->createBulkGoodsPrice(std::move(body)));
}

QCoro::Task<> BulkGoodsFormCubit::update(QString id, QJsonObject body)
{
    return guardedRun<BulkGoodsFormLoading, BulkGoodsFormSuccess, BulkGoodsFormError>(
        m_repository->updateBulkGoodsPrice(std::move(id), std::move(body)));
}
