#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/client_model.h"
#include "features/shared/data/models/named_refs.h"

#include <QList>

#include <QCoro/QCoroTask>

// The choice lists that forms of lower features offer from the records of higher ones: a
// vehicle's driver, a site's responsible and a draft's next editor are users, a site's client is a client, a
// machine's site is a site. Read here at the bottom, so no feature spells the collection of one above it.
// Keeps the session's record-server client; no cache; failures reach the caller unchanged.
class ReferenceRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every user by name, id and name only.
    QCoro::Task<QList<PersonRef>> getStaff() const;
    // The office users (role "admin" or "dispatcher") in the server's order, id and name only:
    // those a draft can be handed to.
    QCoro::Task<QList<PersonRef>> getOfficeStaff() const;
    // Every client by the record's name (not the display name), nothing expanded.
    QCoro::Task<QList<ClientModel>> getClients() const;
    // The sites a container, a tour stop or a machine can be put on: status "aktiv" or "geplant",
    // by nickname, id and nickname only.
    QCoro::Task<QList<SiteRef>> getOpenSites() const;
};

// The query of those sites, for a reader that wants the whole site.
pb::QueryOptions openSitesByNickname();
