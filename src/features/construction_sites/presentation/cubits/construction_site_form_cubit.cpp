#include "features/construction_sites/presentation/cubits/construction_site_form_cubit.h"

#include "core/pocketbase/record_fields.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"

using namespace Qt::StringLiterals;
using record_write::orNull;

namespace {

void putDate(QJsonObject &body, const QString &key, const std::optional<QDate> &date, bool cleared)
{
    if (date)
        body.insert(key, date->toString(u"yyyy-MM-dd"_s));
    else if (cleared)
        body.insert(key, QString());
}

} // namespace

QJsonObject constructionSiteBody(const ConstructionSiteInput &in, bool creating)
{
    QJsonValue siteType = orNull(in.siteType);
    if (creating && !in.siteType)
        siteType = u"baustelle"_s;
    QJsonObject body{
        {u"nickname"_s, in.nickname},
        {u"client"_s, in.clientId},
        {u"street"_s, in.street},
        {u"house_number"_s, orNull(in.houseNumber)},
        {u"postal_code"_s, in.postalCode},
        {u"city"_s, in.city},
        {u"ortsteil"_s, in.ortsteil},
        {u"latitude"_s, in.latitude},
        {u"longitude"_s, in.longitude},
        {u"country"_s, orNull(in.country)},
        {u"bundesland"_s, orNull(in.bundesland)},
        {u"regierungsbezirk"_s, orNull(in.regierungsbezirk)},
        {u"kreis"_s, orNull(in.kreis)},
        {u"status"_s, in.status},
        {u"site_type"_s, siteType},
        {u"notes"_s, orNull(in.notes)},
    };
    putDate(body, u"planned_start"_s, in.plannedStart, in.plannedStartCleared);
    putDate(body, u"planned_end"_s, in.plannedEnd, in.plannedEndCleared);
    if (in.responsibleUserId)
        body.insert(u"responsible_user"_s, *in.responsibleUserId);
    return body;
}

ConstructionSiteFormCubit::ConstructionSiteFormCubit(std::shared_ptr<ConstructionSiteRepository> repository)
    : Cubit<ConstructionSiteFormState>(ConstructionSiteFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> ConstructionSiteFormCubit::loadData()
{
    const auto self = shared_from_this(); // the page may close while we wait
    try {
        pb::QueryOptions byName;
        byName.sort = u"name"_s;
        const auto clientRecords = co_await m_repository->client().collection(u"clients"_s).getFullList(byName);
        auto clients = pb::modelsOf<ClientModel>(clientRecords);
        auto users = co_await m_repository->client().collection(u"users"_s).getFullList(byName);
        setState(ConstructionSiteFormInitial{std::move(clients), std::move(users)});
    } catch (const std::exception &error) {
        setState(ConstructionSiteFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> ConstructionSiteFormCubit::createSite(ConstructionSiteInput input)
{
    const auto self = shared_from_this();
    setState(ConstructionSiteFormLoading{});
    try {
        auto site = co_await m_repository->create(constructionSiteBody(input, true));
        setState(ConstructionSiteFormSuccess{std::move(site)});
    } catch (const std::exception &error) {
        setState(ConstructionSiteFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> ConstructionSiteFormCubit::updateSite(QString id, ConstructionSiteInput input)
{
    const auto self = shared_from_this();
    setState(ConstructionSiteFormLoading{});
    try {
        co_await m_repository->update(std::move(id), constructionSiteBody(input, false));
        setState(ConstructionSiteFormSuccess{});
    } catch (const std::exception &error) {
        setState(ConstructionSiteFormError{QString::fromUtf8(error.what())});
    }
}
