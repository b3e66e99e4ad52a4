/*
 * Builds the queries behind the forms' choice lists and runs them as coroutines against the record
 * server. Each method sets the filter, sort or fields it needs and lets pb::fullListOf deliver the
 * records as the requested type. The site query stands apart as a free function, so readers of
 * whole sites use the same filter and order as getOpenSites.
 */
#include "features/shared/data/repositories/reference_repository.h"

#include "core/constants/enums.h"
#include "core/pocketbase/filter.h"

using namespace Qt::StringLiterals;

pb::QueryOptions openSitesByNickname()
{
    pb::QueryOptions options;
    // The placeholders are filled with the enumeration's wire strings, so the stored spelling is
    // not repeated here.
    options.filter = pb::filter(u"status = {:active} || status = {:planned}"_s,
                                {{u"active"_s, wireString(ConstructionSiteStatus::aktiv)},
                                 {u"planned"_s, wireString(ConstructionSiteStatus::geplant)}});
    options.sort = u"nickname"_s;
    return options;
}

QCoro::Task<QList<PersonRef>> ReferenceRepository::getStaff() const
{
    pb::QueryOptions options;
    options.sort = u"name"_s;
    options.fields = u"id,name"_s;
    co_return co_await pb::fullListOf<PersonRef>(pb(), u"users"_s, options);
}

QCoro::Task<QList<PersonRef>> ReferenceRepository::getOfficeStaff() const
{
    pb::QueryOptions options;
    options.fields = u"id,name"_s;
    options.filter = pb::filter(
        u"role = {:admin} || role = {:dispatcher}"_s,
        {{u"admin"_s, wireString(UserRole::admin)}, {u"dispatcher"_s, wireString(UserRole::dispatcher)}});
    co_return co_await pb::fullListOf<PersonRef>(pb(), u"users"_s, options);
}

QCoro::Task<QList<ClientModel>> ReferenceRepository::getClients() const
{
    pb::QueryOptions options;
    options.sort = u"name"_s;
    co_return co_await pb::fullListOf<ClientModel>(pb(), u"clients"_s, options);
}

QCoro::Task<QList<SiteRef>> ReferenceRepository::getOpenSites() const
{
    pb::QueryOptions options = openSitesByNickname();
    // Narrowed here rather than in the shared query. These are the fields SiteRef::fromRecord
    // reads; a further one must be added in both places.
    options.fields = u"id,nickname"_s;
    co_return co_await pb::fullListOf<SiteRef>(pb(), u"construction_sites"_s, options);
}
