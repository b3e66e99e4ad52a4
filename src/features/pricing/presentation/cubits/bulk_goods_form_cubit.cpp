#include "features/pricing/presentation/cubits/bulk_goods_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

BulkGoodsFormCubit::BulkGoodsFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<BulkGoodsFormState>(BulkGoodsFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> BulkGoodsFormCubit::create(QJsonObject body)
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(BulkGoodsFormLoading{});
    try {
        auto saved = co_await m_repository->createBulkGoodsPrice(std::move(body));
        setState(BulkGoodsFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(BulkGoodsFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> BulkGoodsFormCubit::update(QString id, QJsonObject body)
{
    const auto self = shared_from_this();
    setState(BulkGoodsFormLoading{});
    try {
        auto saved = co_await m_repository->updateBulkGoodsPrice(std::move(id), std::move(body));
        setState(BulkGoodsFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(BulkGoodsFormError{QString::fromUtf8(error.what())});
    }
}
