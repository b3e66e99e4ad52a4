#include "features/pricing/presentation/cubits/location_price_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

LocationPriceFormCubit::LocationPriceFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<LocationPriceFormState>(LocationPriceFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> LocationPriceFormCubit::create(QJsonObject body)
{
    const auto self = shared_from_this(); // the page may close while we wait
    setState(LocationPriceFormLoading{});
    try {
        auto saved = co_await m_repository->createLocationPrice(std::move(body));
        setState(LocationPriceFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(LocationPriceFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> LocationPriceFormCubit::update(QString id, QJsonObject body)
{
    const auto self = shared_from_this();
    setState(LocationPriceFormLoading{});
    try {
        auto saved = co_await m_repository->updateLocationPrice(std::move(id), std::move(body));
        setState(LocationPriceFormSuccess{std::move(saved)});
    } catch (const std::exception &error) {
        setState(LocationPriceFormError{QString::fromUtf8(error.what())});
    }
}
