// Clients of the network that end while their requests are on their way: each waiting request ends
// at once, and nothing the client freed is read afterwards by Qt's network thread. The sanitizers do
// not see into Qt; this program also runs under valgrind (tests/support/valgrind_lifetimes.sh),
// which does.
#include "core/map/map_view.h"
#include "core/map/tile_cache.h"
#include "core/pocketbase/pb_client.h"
#include "support/hanging_server.h"
#include "support/tile_server.h"
#include "support/wait.h"

#include <QTest>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Under valgrind a first window takes long to show (the fonts are read at a fraction of the speed):
// the waits allow for it and end as soon as their condition holds.
constexpr int slowWaitMs = 120000;

struct Outcome {
    bool ended = false;
    std::optional<bool> aborted; // set when the request failed
};

// A read as the program's repositories send it, with the default options; a write with a body.
QCoro::Task<> call(pb::PbClient *client, bool write, std::shared_ptr<Outcome> outcome)
{
    try {
        if (write) {
            pb::SendOptions options;
            options.method = "POST";
            options.body = QJsonObject{{u"name"_s, u"Karl"_s}};
            co_await client->send(u"/api/health"_s, options);
        } else {
            co_await client->send(u"/api/health"_s);
        }
    } catch (const pb::ClientException &error) {
        outcome->aborted = error.isAbort();
    }
    outcome->ended = true;
}

struct InFlight {
    const char *name;
    bool write;
    int requests;
    bool connected; // the client ends once the server holds every request, or before they leave
};

} // namespace

TEST(NetworkLifetime, AClientEndedWithRequestsOnTheirWayEndsEachWithAnAbort)
{
    const QList<InFlight> cases{
        {"a read held by the server", false, 1, true},
        {"a write held by the server", true, 1, true},
        {"several reads held by the server", false, 3, true},
        {"a read that has not reached the server", false, 1, false},
        {"a write that has not left", true, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HangingServer server;
        auto client = std::make_unique<pb::PbClient>(server.url(), std::make_shared<pb::AuthStore>());
        QList<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < c.requests; ++i) {
            outcomes.append(std::make_shared<Outcome>());
            call(client.get(), c.write, outcomes.last());
        }
        if (c.connected) {
            ASSERT_TRUE(waitFor([&] { return server.held() == c.requests; }, slowWaitMs));
        }
        EXPECT_EQ(client->pendingRequests(), c.requests);

        client.reset();
        for (const auto &outcome : outcomes) {
            EXPECT_TRUE(outcome->ended) << "a waiting request ends with its client";
            EXPECT_EQ(outcome->aborted, true);
        }
        // what the network thread still does with the aborted requests happens here
        settle();
        server.drop();
        settle();
    }
}

TEST(NetworkLifetime, AMapEndedWithTilesOnTheirWayLeavesNothingBehind)
{
    TileServer server;
    server.setHold(true);
    auto view =
        std::make_unique<MapView>(MapSettings{server.url(), u"de.brantel.test"_s, {51.3397, 12.3731}});
    view->setTileCache(std::make_shared<TileCache>());
    view->resize(512, 512);
    view->setCamera({0, 0}, 5);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), slowWaitMs));
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 4; }, slowWaitMs));

    view.reset();
    EXPECT_TRUE(waitFor([&] { return server.abandoned().size() == 4; }, slowWaitMs))
        << "every tile request is aborted";
    settle();
    server.release();
}
