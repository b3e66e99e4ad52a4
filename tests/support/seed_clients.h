#pragma once
// Clients as other programs leave them: the form's values plus the keys only the invoicing
// side writes (the Lexware contact, the debtor number). The model's full body carries both, so
// a test never spells one of those keys.
#include "core/pocketbase/record_model.h"
#include "features/shared/data/models/client_model.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace testsupport
{

inline QJsonObject importedClientBody(const ClientFormValues &values,
                                      const std::optional<QString> &lexwareContactId,
                                      std::optional<int> debitorNr)
{
    auto client = ClientModel::fromRecord(pb::RecordModel(clientFormBody(values)));
    client.lexwareContactId = lexwareContactId;
    client.debitorNr = debitorNr;
    return client.toJson();
}

} // namespace testsupport
