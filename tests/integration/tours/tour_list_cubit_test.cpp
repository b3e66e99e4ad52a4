/*
 * Drives TourListCubit over the shared server and checks both the writes that leave through the
 * recording proxy and the state the cubit ends in. Completing a stop patches the tour step first
 * and then, where a container has to move, the container. The fixture sends its own preparations
 * through the same proxy, so a test that compares writes clears the proxy right before the call it
 * examines.
 */
#include "features/containers/data/models/container_model.h"
#include "features/containers/data/repositories/container_repository.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/cubits/tour_list_cubit.h"
#include "support/recording_proxy.h"
#include "support/seed_tours.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// One vehicle, site and tour under a unique tag, with the cubit to be tested. The members are
// initialised in the order of declaration and build on earlier ones: the client needs the proxy,
// the repositories need the client, and the tour needs the repository and the tag. Moving one up
// could make it use a member that does not exist yet.
struct Fixture {
    TestServer &server = TestServer::shared();
    RecordingProxy proxy{QUrl(server.url())};
    SignedInClient office{u"dispatcher"_s, server, proxy.url()};
    std::shared_ptr<TourRepository> tours = std::make_shared<TourRepository>(*office);
    std::shared_ptr<ContainerRepository> containers = std::make_shared<ContainerRepository>(*office);
    std::shared_ptr<TourListCubit> cubit = std::make_shared<TourListCubit>(tours, containers);
    QString tag = unique(u"T"_s);
    QString site = newSite(tag);
    QString tourId = await(tours->create(tourFormBody(
                               {newVehicle(tag), QDate(2301, 1, 1), TourStatus::geplant, std::nullopt})))
                         .id;

    // Creates the container directly on the server, so the proxy does not record it. The fixture's
    // site is passed along whatever atHome says.
    QString container(bool atHome)
    {
        return idOf(server.createRecord(u"containers"_s,
                                        containerFormBody({.identifier = tag,
                                                           .containerType = ContainerStructureType::m7,
                                                           .isAtHomebase = atHome,
                                                           .currentSiteId = site})));
    }
    // Adds the stop through the repository, so its POST is recorded by the proxy. Tests pass an
    // empty string for a missing container or site.
    QString stop(TourStepAction action, const QString &container, const QString &at)
    {
        return await(
                   tours->addStep(tourStepFormBody(tourId, 0, {at, action, container, false, std::nullopt})))
            .id;
    }
    // The writes that went out since the last clear, as "METHOD collection body".
    QStringList writes()
    {
        QStringList sent;
        for (const auto &request : proxy.requests()) {
            if (request.method == "GET")
                continue;
            // A path such as /api/collections/tour_steps/records splits at the slashes into an
            // empty part 0, "api", "collections" and then the collection name as part 3.
            const auto collection = QString::fromUtf8(request.path).section(u'/', 3, 3);
            // Parsing the body and writing it again compactly removes differences in spacing.
            // QJsonObject keeps its keys sorted, so "current_site" comes before "is_at_homebase"
            // in the expected texts.
            sent.append(
                QString::fromUtf8(request.method) + u" "_s + collection + u" "_s +
                QString::fromUtf8(QJsonDocument::fromJson(request.body).toJson(QJsonDocument::Compact)));
        }
        return sent;
    }
};

} // namespace

TEST(TourListCubit, TickingOffMovesTheStopsContainer)
{
    const struct {
        const char *name;
        TourStepAction action;
        bool withContainer;
        bool completed;
        // No row sets both this flag and movesToSite: a container goes home when fetched, to the
        // site when delivered, and stays put when the stop has none or is unticked.
        bool movesHome;
        bool movesToSite;
    } cases[] = {
        {"delivering", TourStepAction::containerBringen, true, true, false, true},
        {"fetching", TourStepAction::containerHolen, true, true, true, false},
        {"without container", TourStepAction::containerBringen, false, true, false, false},
        {"unticking", TourStepAction::containerHolen, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row gives it a tour of its own, so exactly one stop is expected
        // in it below.
        Fixture f;
        // The container starts where the action would find it: at home for a delivery, away from
        // home for a fetch.
        const QString container =
            c.withContainer ? f.container(c.action == TourStepAction::containerBringen) : QString();
        const QString stop = f.stop(c.action, container, f.site);
        f.proxy.clear();
        await(f.cubit->completeStep(stop, c.completed));

        // The list is compared in order, so the step must be patched before the container.
        QStringList expected{
            u"PATCH tour_steps {\"completed\":%1}"_s.arg(c.completed ? u"true"_s : u"false"_s)};
        if (c.movesToSite)
            expected.append(
                u"PATCH containers {\"current_site\":\"%1\",\"is_at_homebase\":false}"_s.arg(f.site));
        if (c.movesHome)
            expected.append(u"PATCH containers {\"current_site\":null,\"is_at_homebase\":true}"_s);
        EXPECT_EQ(f.writes(), expected);
        ASSERT_TRUE(std::holds_alternative<TourListLoaded>(f.cubit->state()));
        // The list also holds tours of other tests. Without this flag the loop would pass even if
        // the tour were missing from it.
        bool listed = false;
        for (const auto &tour : std::get<TourListLoaded>(f.cubit->state()).tours)
            if (tour.id == f.tourId) {
                listed = true;
                ASSERT_EQ(tour.steps.size(), 1);
                EXPECT_EQ(tour.steps[0].completed, c.completed);
            }
        EXPECT_TRUE(listed);
    }
}

TEST(TourListCubit, ADeliveringStopWithoutSiteIsTickedOffAndMovesNothing)
{
    Fixture f;
    const QString container = f.container(true);
    const QString stop = f.stop(TourStepAction::containerBringen, container, QString());
    f.proxy.clear();

    const TickOffOutcome outcome = await(f.cubit->completeStep(stop, true));
    // A tick-off that does move its container gives the same outcome, so only the writes and the
    // stored container show that nothing moved here.
    EXPECT_EQ(outcome, (TickOffOutcome{true, std::nullopt}));
    EXPECT_EQ(f.writes(), QStringList{u"PATCH tour_steps {\"completed\":true}"_s});
    EXPECT_TRUE(std::holds_alternative<TourListLoaded>(f.cubit->state()));
    EXPECT_TRUE(ContainerModel::fromRecord(pb::RecordModel(f.server.getRecord(u"containers"_s, container)))
                    .isAtHomebase);
}

TEST(TourListCubit, ASecondTickOffWhileTheFirstRunsWritesAndMovesOnce)
{
    Fixture f;
    const QString container = f.container(true);
    const QString stop = f.stop(TourStepAction::containerBringen, container, f.site);
    f.proxy.clear();

    // Deliberately not awaited yet. The stop must count as being ticked off as soon as the call
    // returns, otherwise the second call would send its own writes.
    auto first = f.cubit->completeStep(stop, true);
    EXPECT_TRUE(f.cubit->tickingOff(stop));
    const TickOffOutcome second = await(f.cubit->completeStep(stop, true));
    EXPECT_EQ(second, TickOffOutcome{}); // dropped
    EXPECT_EQ(await(std::move(first)), (TickOffOutcome{true, std::nullopt}));
    // The mark has to go when the first call is done, or the stop could not be ticked or unticked
    // again.
    EXPECT_FALSE(f.cubit->tickingOff(stop));
    EXPECT_EQ(
        f.writes(),
        (QStringList{u"PATCH tour_steps {\"completed\":true}"_s,
                     u"PATCH containers {\"current_site\":\"%1\",\"is_at_homebase\":false}"_s.arg(f.site)}));
}

TEST(TourListCubit, DeletingATourReloadsWithoutIt)
{
    Fixture f;
    // With a stop in it, the test covers a tour that is not empty.
    f.stop(TourStepAction::containerBringen, QString(), f.site);
    await(f.cubit->deleteTour(f.tourId));
    ASSERT_TRUE(std::holds_alternative<TourListLoaded>(f.cubit->state()));
    for (const auto &tour : std::get<TourListLoaded>(f.cubit->state()).tours)
        EXPECT_NE(tour.id, f.tourId);

    // a tour that cannot be deleted leaves the error
    await(f.cubit->deleteTour(f.tourId));
    // The first call already removed this id, so the second deletion fails and must end in the
    // error state instead of a list.
    EXPECT_TRUE(std::holds_alternative<TourListError>(f.cubit->state()));
}
