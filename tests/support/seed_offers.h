#pragma once
// Reading back what a test or the program stored about offers, as the program reads it: the
// offers record itself and the links a booking or a rental keeps to its documents.
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/linked_offers.h"
#include "features/shared/data/models/offer_model.h"
#include "test_server.h"

#include <QString>
#include <QStringList>

namespace testsupport
{

// The stored offers record, without expansions.
inline OfferModel storedOffer(TestServer &server, const QString &id)
{
    return OfferModel::fromRecord(pb::RecordModel(server.getRecord(QStringLiteral("offers"), id)));
}

// The ids the stored booking or rental of that collection links to.
inline QStringList storedOfferLinks(TestServer &server, const QString &collection, const QString &id)
{
    return linkedOfferIdsOf(pb::RecordModel(server.getRecord(collection, id)));
}

} // namespace testsupport
