/*
 * Turns the values of a truck configuration form into a record body and hands it to the
 * repository, as a new record or under an existing id. Both ways pass the repository's task to
 * guardedRun with the same three state types, so a page can follow either save alike.
 */
#include "features/pricing/presentation/cubits/truck_config_form_cubit.h"

#include "features/pricing/data/repositories/pricing_repository.h"

TruckConfigFormCubit::TruckConfigFormCubit(std::shared_ptr<PricingRepository> repository)
    : Cubit<TruckConfigFormState>(TruckConfigFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> TruckConfigFormCubit::create(TruckConfigurationFormValues values)
{
    return guardedRun<TruckConfigFormLoading, TruckConfigFormSuccess, TruckConfigFormError>(
        m_repository->createTruckConfiguration(truckConfigurationFormBody(values)));
}

QCoro::Task<> TruckConfigFormCubit::update(QString id, TruckConfigurationFormValues values)
{
    // The body is built as an argument, so it is complete before the repository is entered; id can
    // be moved because the parameter is this call's own copy.
    return guardedRun<TruckConfigFormLoading, TruckConfigFormSuccess, TruckConfigFormError>(
        m_repository->updateTruckConfiguration(std::move(id), truckConfigurationFormBody(values)));
}
