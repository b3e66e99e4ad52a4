#include "features/pricing/presentation/cubits/location_price_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

LocationPriceFormCubit::LocationPriceFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<LocationPriceFormState>(LocationPriceFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> LocationPriceFormCubit::create(QJsonObject body)
{
    return guardedRun<LocationPriceFormLoading, LocationPriceFormSuccess, LocationPriceFormError>(
        m_repository->createLocationPrice(std::move(body)));
}

QCoro::Task<> LocationPriceFormCubit::update(QString id, QJsonObject body)
{
    return guardedRun<LocationPriceFormLoading, LocationPriceFormSuccess, LocationPriceFormError>(
        m_repository->updateLocationPrice(std::move(id), std::move(body)));
}
