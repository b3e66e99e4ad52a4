#pragma once
// A record-server client signed in by code as a fresh users record of one role.
#include "core/pocketbase/pb_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QUrl>
#include <memory>

namespace testsupport
{

struct SignedInClient {
    std::shared_ptr<pb::AuthStore> store = std::make_shared<pb::AuthStore>();
    std::unique_ptr<pb::PbClient> client;
    TestUser user;

    // url: where the client sends its requests (a recording proxy, say); the server's own by default.
    explicit SignedInClient(const QString &role, TestServer &server = TestServer::shared(), QUrl url = {})
    {
        user = server.createUser(role);
        const auto auth = server.signIn(user.email);
        store->save(auth.value(QStringLiteral("token")).toString(),
                    pb::RecordModel(auth.value(QStringLiteral("record")).toObject()));
        client = std::make_unique<pb::PbClient>(url.isEmpty() ? QUrl(server.url()) : url, store);
    }
    pb::PbClient &operator*() { return *client; }
    pb::PbClient *operator->() { return client.get(); }
};

} // namespace testsupport
