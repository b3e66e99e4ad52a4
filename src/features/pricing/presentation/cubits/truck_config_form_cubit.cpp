#include "features/pricing/presentation/cubits/truck_config_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

TruckConfigFormCubit::TruckConfigFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<TruckConfigFormState>(TruckConfigFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> TruckConfigFormCubit::create(QJsonObject body)
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(TruckConfigFormLoading{});
    try {
        auto saved = co_await m_repository->createTruckConfiguration(std::move(body));
        setState(TruckConfigFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(TruckConfigFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> TruckConfigFormCubit::update(QString id, QJsonObject body)
{
    const auto self = shared_from_this();
    setState(TruckConfigFormLoading{});
    try {
        auto saved = co_await m_repository->updateTruckConfiguration(std::move(id), std::move(body));
        setState(TruckConfigFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(TruckConfigFormError{QString::fromUtf8(error.what())});
    }
}
