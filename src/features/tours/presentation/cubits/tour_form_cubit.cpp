#include "features/tours/presentation/cubits/tour_form_cubit.h"

#include "core/pocketbase/pb_client.h"
#include "features/tours/data/repositories/tour_repository.h"

using namespace Qt::StringLiterals;

TourFormCubit::TourFormCubit(std::shared_ptr<TourRepository> tours)
    : Cubit<TourFormState>(TourFormInitial{}), m_tours(std::move(tours))
{
}

QCoro::Task<TourFormInitial> TourFormCubit::readLists()
{
    pb::PbClient &client = m_tours->client();
    TourFormInitial lists;

    pb::QueryOptions vehicleOptions;
    vehicleOptions.filter = u"type = \"abroller\" || type = \"absetzer\""_s;
    vehicleOptions.sort = u"nickname"_s;
    const auto vehicles = co_await client.collection(u"vehicles"_s).getFullList(vehicleOptions);
    lists.vehicles = pb::modelsOf<VehicleModel>(vehicles);

    pb::QueryOptions siteOptions;
    siteOptions.filter = u"status = \"aktiv\" || status = \"geplant\""_s;
    siteOptions.sort = u"nickname"_s;
    const auto sites = co_await client.collection(u"construction_sites"_s).getFullList(siteOptions);
    lists.sites = pb::modelsOf<ConstructionSiteModel>(sites);

    pb::QueryOptions containerOptions;
    containerOptions.sort = u"identifier"_s;
    containerOptions.expand = u"current_site"_s;
    const auto containers = co_await client.collection(u"containers"_s).getFullList(containerOptions);
    lists.containers = pb::modelsOf<ContainerModel>(containers);
    co_return lists;
}

QCoro::Task<> TourFormCubit::loadData()
{
    const auto self = shared_from_this();
    try {
        auto lists = co_await readLists();
        m_lists = lists;
        if (std::holds_alternative<TourFormLoading>(state()))
            co_return; // the save's own outcome follows
        setState(std::move(lists));
    } catch (const std::exception &error) {
        if (!std::holds_alternative<TourFormLoading>(state()))
            setState(TourFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> TourFormCubit::save(std::shared_ptr<TourDraft> draft)
{
    return guardedRun<TourFormLoading, TourFormSuccess, TourFormError>(
        withoutValue(m_tours->save(std::move(draft))));
}
