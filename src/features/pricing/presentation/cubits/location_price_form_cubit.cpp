/*
 * Saves a place price as a new or an existing record. The form values become a body through
 * locationPriceFormBody, and guardedRun receives the repository's task with the three state types
 * that stand for its course.
 */
#include "features/pricing/presentation/cubits/location_price_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

LocationPriceFormCubit::LocationPriceFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<LocationPriceFormState>(LocationPriceFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> LocationPriceFormCubit::create(LocationPriceFormValues values)
{
    return guardedRun<LocationPriceFormLoading, LocationPriceFormSuccess, LocationPriceFormError>(
        m_repository->createLocationPrice(locationPriceFormBody(values)));
}

QCoro::Task<> LocationPriceFormCubit::update(QString id, LocationPriceFormValues values)
{
    // The id travels beside the body, which has no id key of its own.
    return guardedRun<LocationPriceFormLoading, LocationPriceFormSuccess, LocationPriceFormError>(
        m_repository->updateLocationPrice(std::move(id), locationPriceFormBody(values)));
}
