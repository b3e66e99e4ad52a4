#pragma once
// Arranging records through the program's own bodies: a test fills the values struct beside a
// model and passes its body function's result here, so it never spells one of the server's keys.
// Only tests whose subject is the wire itself (a model's `fromRecord`, the server's rules) write
// raw records.
#include <QJsonObject>
#include <QString>

#include "core/pocketbase/record_model.h"
#include "test_server.h"

namespace testsupport
{

// Creates a record from a body and reads the answer back as the program would.
template <class Model> Model seed(TestServer &server, const QString &collection, const QJsonObject &body)
{
    return Model::fromRecord(pb::RecordModel(server.createRecord(collection, body)));
}

// The body with the keys of `later` laid over it (a key of both takes the later value): a record
// in a state that takes more than one of the program's writes, stored in one create.
inline QJsonObject laidOver(QJsonObject body, const QJsonObject &later)
{
    for (auto it = later.begin(); it != later.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

} // namespace testsupport
