// What a test keeps for the whole run ends when the run ends, before the application object, and
// with it every request the kept client still had on its way: at the process's exit no network
// thread may still be handing answers to a program that is being taken down.
#include "core/pocketbase/pb_client.h"
#include "support/hanging_server.h"
#include "support/kept_for_run.h"
#include "support/wait.h"

#include <QPointer>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct Outcome {
    bool ended = false;
    std::optional<bool> aborted; // set when the request failed
};

QCoro::Task<> readHealth(pb::PbClient *client, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await client->send(u"/api/health"_s);
    } catch (const pb::ClientException &error) {
        outcome->aborted = error.isAbort();
    }
    outcome->ended = true;
}

} // namespace

TEST(KeptForRun, EndingTheRunEndsTheKeptClientAndTheRequestsItHadOnTheirWay)
{
    HangingServer server;
    QPointer<pb::PbClient> client =
        keepForRun(std::make_unique<pb::PbClient>(server.url(), std::make_shared<pb::AuthStore>()));
    auto outcome = std::make_shared<Outcome>();
    readHealth(client.data(), outcome);
    ASSERT_TRUE(waitFor([&server] { return server.held() == 1; }));
    EXPECT_EQ(client->pendingRequests(), 1);
    EXPECT_FALSE(outcome->ended);

    endKeptForRun();
    EXPECT_TRUE(client.isNull()) << "the client goes with the run";
    EXPECT_TRUE(outcome->ended) << "its waiting request ends at once";
    EXPECT_EQ(outcome->aborted, true);
    settle();
    server.drop();
}
