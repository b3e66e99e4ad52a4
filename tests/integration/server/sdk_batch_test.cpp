// The record server's own JavaScript client (npm "pocketbase", which sends a batch as multipart form
// data with the JSON in "@jsonPayload") as a second client of the batch route.
#include "server_api.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::count;
using testsupport::TestServer;

// Drives the batch route through the server's own client library in a Node process and checks that
// a batch is written whole or leaves nothing behind. The helper passes the requests as a
// command-line argument and the token and package folder as environment variables, then reads one
// JSON object from standard output. The test counts by a marker of its own, so other records on
// the shared server do not disturb it.
class SdkBatch : public servertest::ServerTest
{
};

namespace
{

// Output that is not a JSON object gives an empty object, which the caller then sees as status 0
// instead of a crash.
QJsonObject sendThroughSdk(testsupport::TestServer &server, const QString &token, const QJsonArray &requests)
{
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PB_TOKEN"_s, token);
    env.insert(u"PB_SDK_DIR"_s, testsupport::repoRoot() + u"/tools/node_modules/pocketbase"_s);
    node.setProcessEnvironment(env);
    node.start(u"node"_s, {testsupport::repoRoot() + u"/tests/integration/server/sdk/batch.mjs"_s,
                           server.url(), QString::fromUtf8(servertest::jsonText(requests))});
    EXPECT_TRUE(node.waitForFinished(60000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
}

} // namespace

TEST_F(SdkBatch, TheServersOwnClientWritesABatchWhollyOrNotAtAll)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const QString marker = testsupport::unique(u"SDK"_s);
    const auto client = [&](const QString &suffix, const QJsonObject &more = {}) {
        QJsonObject body{{u"name"_s, QString(marker + suffix)}};
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        return QJsonObject{{u"collection"_s, u"clients"_s}, {u"body"_s, body}};
    };

    // A is valid and B has latitude 200, outside -90 to 90. B's refusal has to take A with it, so
    // the count for the marker is 0, not 1.
    const auto refused =
        sendThroughSdk(server, office.token, {client(u" A"_s), client(u" B"_s, {{u"latitude"_s, 200}})});
    EXPECT_EQ(refused.value(u"status"_s).toInt(), 400) << servertest::jsonText(refused).constData();
    EXPECT_EQ(refused.value(u"message"_s).toString(), u"Der Breitengrad muss zwischen -90 und 90 liegen."_s);
    EXPECT_EQ(count(server, u"clients"_s, u"name ~ '%1'"_s.arg(marker)), 0);

    const auto written = sendThroughSdk(server, office.token, {client(u" C"_s), client(u" D"_s)});
    ASSERT_EQ(written.value(u"status"_s).toInt(), 200) << servertest::jsonText(written).constData();
    const auto results = written.value(u"results"_s).toArray();
    // Results stand in the order of the requests, so index 1 below is the answer for D.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(servertest::at(results.at(1), u"body.name"_s).toString(), marker + u" D"_s);
    EXPECT_EQ(count(server, u"clients"_s, u"name ~ '%1'"_s.arg(marker)), 2);
}
