/*
 * Checks TourRepository from end to end: what a call returns, which requests it sends through a
 * recording proxy, and what the server holds afterwards, read past the proxy with administrator
 * rights. A save works on a shared TourDraft and notes in it the ids of what it has stored, so a
 * save repeated after a failure goes on from there instead of starting over. The server is shared
 * with other tests, so each Office brings its own vehicle and tag, and the tours lie on random
 * days far in the future.
 */
#include "features/tours/data/repositories/tour_repository.h"
#include "support/recording_proxy.h"
#include "support/seed_tours.h"
#include "support/signed_in_client.h"
#include "support/time_zone.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// What the server holds, read as the fixture administrator.
QList<pb::RecordModel> storedRecords(const QString &collection, const QString &filter,
                                     const QString &sort = {})
{
    QUrlQuery query;
    query.addQueryItem(u"filter"_s, filter);
    if (!sort.isEmpty())
        query.addQueryItem(u"sort"_s, sort);
    // One page of up to 500 records is read and no further one is fetched, which is plenty for the
    // records of a single test.
    query.addQueryItem(u"perPage"_s, u"500"_s);
    // The filter contains spaces, quotes and an equals sign, so the query has to be encoded before
    // it goes into the path.
    const auto result = TestServer::shared().admin(
        "GET", u"/api/collections/"_s + collection + u"/records?"_s + query.toString(QUrl::FullyEncoded));
    QList<pb::RecordModel> records;
    for (const auto &item : result.object().value(u"items"_s).toArray())
        records.append(pb::RecordModel(item.toObject()));
    return records;
}

// Sorted by order_index, so the result can be compared with an expected list directly.
QList<pb::RecordModel> storedStepsOf(const QString &tourId)
{
    return storedRecords(u"tour_steps"_s, u"tour = '"_s + tourId + u"'"_s, u"order_index"_s);
}

// Writes each step as site id and index, for instance "abc@0", so one list comparison covers the
// sites, their order and the stored index.
QStringList sitesOf(const QList<pb::RecordModel> &steps)
{
    QStringList sites;
    for (const auto &record : steps) {
        const auto step = TourStepModel::fromRecord(record);
        sites.append(step.siteId + u"@"_s + QString::number(step.orderIndex));
    }
    return sites;
}

// Both conditions must hold for a request to count, since && binds tighter than the conditional
// operator. The path is compared only at its start, so record ids and queries behind it do not
// matter.
qsizetype countRequests(const RecordingProxy &proxy, const QByteArray &method, const QByteArray &pathStart)
{
    qsizetype count = 0;
    for (const auto &request : proxy.requests())
        count += request.method == method && request.path.startsWith(pathStart) ? 1 : 0;
    return count;
}

// A day no other test uses, so that day filters see only this test's tours.
QDate unusedDay()
{
    // bounded() leaves out its upper end: 200 * 365 gives offsets from 0 to 72999, so the days run
    // from the start of 2300 into 2499.
    return QDate(2300, 1, 1).addDays(QRandomGenerator::global()->bounded(200 * 365));
}

// The values are given by position. The third one, the container, stays unset, so saving such a
// stop needs no container record.
TourStepFormValues stopAt(const QString &site, TourStepAction action = TourStepAction::containerBringen)
{
    return TourStepFormValues{site, action, std::nullopt, false, std::nullopt};
}

// A dispatcher's repository behind a recording proxy, and a vehicle of the test's own.
struct Office {
    TestServer &server = TestServer::shared();
    RecordingProxy proxy{QUrl(server.url())};
    SignedInClient office{u"dispatcher"_s, server, proxy.url()};
    TourRepository tours{*office};
    QString tag = unique(u"T"_s);
    QString vehicle = newVehicle(tag);

    // Different suffixes give one test several sites that can be told apart by name.
    QString site(const QString &suffix = {}) { return newSite(tag + suffix); }
    // A new tour of the vehicle on that day with these stops, none stored yet.
    std::shared_ptr<TourDraft> draft(QDate day, const QList<TourStepFormValues> &stops,
                                     std::optional<QString> notes = std::nullopt) const
    {
        // Shared, because save() writes ids into the draft and the test still has to read them
        // after save() has thrown.
        auto draft = std::make_shared<TourDraft>();
        draft->tour = {vehicle, day, TourStatus::geplant, std::move(notes)};
        // The empty first value is the stop's id; it marks the stop as not stored yet, so a save
        // creates it.
        for (const auto &stop : stops)
            draft->steps.append(TourStepDraft{std::nullopt, stop});
        return draft;
    }
};

} // namespace

TEST(TourRepository, ASaveRetriedAfterARefusedStopStoresTheTourAndItsStopsOnce)
{
    Office t;
    auto &[server, proxy, office, tours, tag, vehicle] = t;
    const QString north = t.site(u"-Nord"_s);
    const QString south = t.site(u"-Süd"_s);

    // the server refuses a stop at a site it does not know
    auto draft =
        t.draft(unusedDay(),
                {stopAt(north), stopAt(u"nosuchsite00000"_s), stopAt(south, TourStepAction::containerHolen)},
                u"früh"_s);
    // The tour and the first stop are stored before the second stop is refused, and the third is
    // never sent. That is why only the northern site at index 0 is found below.
    EXPECT_THROW(await(tours.save(draft)), pb::ClientException);
    // The id is in the draft although the save failed. Without it the next save would create a
    // second tour.
    ASSERT_TRUE(draft->tourId.has_value());
    EXPECT_EQ(sitesOf(storedStepsOf(*draft->tourId)), (QStringList{north + u"@0"_s}));

    draft->steps[1].values.siteId = south;
    const auto saved = await(tours.save(draft));
    EXPECT_EQ(saved.id, *draft->tourId);
    EXPECT_EQ(storedRecords(u"tours"_s, u"vehicle = '"_s + vehicle + u"'"_s).size(), 1);
    EXPECT_EQ(sitesOf(storedStepsOf(saved.id)),
              (QStringList{north + u"@0"_s, south + u"@1"_s, south + u"@2"_s}));
    // Both saves together create the tour once. The stops need four requests: two in the first
    // attempt, the second of them refused, and two more in the retry, because the first stop
    // already has its id.
    EXPECT_EQ(countRequests(proxy, "POST", "/api/collections/tours/"), 1);
    EXPECT_EQ(countRequests(proxy, "POST", "/api/collections/tour_steps/"), 4); // the refused one twice
    // the answer is the stored tour with its stops in order, details expanded
    ASSERT_EQ(saved.steps.size(), 3);
    EXPECT_EQ(saved.steps[2].siteName, tag + u"-Süd"_s);
    EXPECT_EQ(saved.steps[2].action, TourStepAction::containerHolen);
    EXPECT_EQ(saved.notes, u"früh"_s);
    ASSERT_TRUE(saved.vehicle.has_value());
    EXPECT_EQ(saved.vehicle->nickname, tag);

    // a stop that an earlier attempt stored and the user then removed goes on the next save
    auto again = t.draft(unusedDay(), {stopAt(north), stopAt(u"nosuchsite00000"_s)});
    EXPECT_THROW(await(tours.save(again)), pb::ClientException);
    // Copied now, since the entry leaves the draft when the stop is removed.
    const QString storedFirst = *again->steps[0].id;
    // Removing from the back keeps index 0 pointing at the stored stop. The refused one was never
    // stored, so there is only one stop to delete on the server.
    again->removeStep(1);
    again->removeStep(0);
    const auto emptied = await(tours.save(again));
    EXPECT_TRUE(emptied.steps.isEmpty());
    EXPECT_TRUE(storedStepsOf(emptied.id).isEmpty());
    EXPECT_TRUE(server.getRecord(u"tour_steps"_s, storedFirst).isEmpty());
    // The save clears the list of removed ids once they are dealt with, so another save would not
    // delete them again.
    EXPECT_TRUE(again->removedStepIds.isEmpty());
}

TEST(TourRepository, EditingWritesTheStopsInTheNewOrderAndTakesGoneStopsAsDeleted)
{
    Office t;
    auto &tours = t.tours;
    const QStringList sites{t.site(u"0"_s), t.site(u"1"_s), t.site(u"2"_s)};
    const auto created =
        await(tours.save(t.draft(unusedDay(), {stopAt(sites[0]), stopAt(sites[1]), stopAt(sites[2])})));
    ASSERT_EQ(created.steps.size(), 3);

    const auto ticked = await(tours.completeStep(created.steps[0].id, true));
    EXPECT_TRUE(ticked.completed);
    // The answer to a tick-off carries the site's id but not its expanded details, so the name is
    // missing here.
    EXPECT_FALSE(ticked.siteName.has_value());
    EXPECT_EQ(ticked.siteId, sites[0]);
    // Read again after the tick-off, so the draft made from it starts with the first stop
    // completed.
    const auto reread = await(tours.getById(created.id));

    // the second stop goes, someone else deleted it already; the last one moves to the top
    auto edit = std::make_shared<TourDraft>(TourDraft::of(reread));
    // Deletes the stop on the server while the draft still lists it. The save will then ask for a
    // deletion that is answered with 404 and must carry on.
    await(tours.deleteStep(reread.steps[1].id));
    edit->removeStep(1);
    // After the removal the draft holds the stops of sites 0 and 2. Moving index 1 to 0 turns them
    // around, so the save must store site 2 at index 0 and site 0 at index 1.
    edit->steps.move(1, 0);
    edit->tour.status = TourStatus::aktiv;
    const auto edited = await(tours.save(edit));
    EXPECT_EQ(edited.status, TourStatus::aktiv);
    EXPECT_EQ(sitesOf(storedStepsOf(created.id)), (QStringList{sites[2] + u"@0"_s, sites[0] + u"@1"_s}));
    ASSERT_EQ(edited.steps.size(), 2);
    // The same id as before shows that the moved stop was updated, not deleted and created anew.
    EXPECT_EQ(edited.steps[1].id, created.steps[0].id);
    EXPECT_TRUE(edited.steps[1].completed); // a ticked-off stop keeps its flag
    EXPECT_FALSE(edited.steps[0].completed);
}

TEST(TourRepository, AStopDeletionAnswered404CountsAsDone)
{
    Office t;
    auto &[server, proxy, office, tours, tag, vehicle] = t;
    const auto tour =
        await(tours.create(tourFormBody({vehicle, unusedDay(), TourStatus::geplant, std::nullopt})));
    const auto step = await(tours.addStep(tourStepFormBody(tour.id, 0, stopAt(t.site()))));

    await(tours.deleteStep(step.id));
    proxy.clear();
    // The stop is already gone, so the server answers 404, and the call must still finish without
    // an exception.
    EXPECT_NO_THROW(await(tours.deleteStep(step.id)));
    // Exactly one DELETE goes out: the repository neither looks the stop up first nor tries again
    // after the 404.
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first().method, "DELETE");
    EXPECT_TRUE(server.getRecord(u"tour_steps"_s, step.id).isEmpty());

    // any other failure still fails
    SignedInClient unreachable(u"dispatcher"_s, server, QUrl(u"http://127.0.0.1:1"_s));
    // A failed connection says nothing about whether the stop is gone, so it must not be taken for
    // a finished deletion.
    EXPECT_THROW(await(TourRepository(*unreachable).deleteStep(step.id)), pb::ClientException);
}

TEST(TourRepository, DeletingATourTakesItsStopsInOneRequest)
{
    Office t;
    auto &[server, proxy, office, tours, tag, vehicle] = t;
    const QString site = t.site();
    const auto tour = await(tours.save(t.draft(unusedDay(), {stopAt(site), stopAt(site), stopAt(site)})));
    ASSERT_EQ(storedStepsOf(tour.id).size(), 3);

    proxy.clear();
    await(tours.remove(tour.id));
    // No request is sent for the three stops; the server removes them along with the tour.
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first().method, "DELETE");
    EXPECT_TRUE(server.getRecord(u"tours"_s, tour.id).isEmpty());
    EXPECT_TRUE(storedStepsOf(tour.id).isEmpty());
    // The stops only refer to the site, so it must outlive them.
    EXPECT_TRUE(server.getRecord(u"construction_sites"_s, site).contains(u"id"_s));
}

TEST(TourRepository, DayFiltersSelectCalendarDaysWithStopsFromOneList)
{
    Office t;
    auto &[server, proxy, office, tours, tag, vehicle] = t;
    const QString site = t.site();
    const QDate day = unusedDay();

    QHash<QDate, QStringList> idsByDay;
    // Two tours lie on the day itself and one each on the day before, the day after and two days
    // after. A filter that is off by one day in either direction would therefore pick up a wrong
    // tour.
    for (const QDate date : {day.addDays(-1), day, day, day.addDays(1), day.addDays(2)}) {
        const auto draft = t.draft(date, {stopAt(site), stopAt(site, TourStepAction::containerHolen)});
        idsByDay[date].append(await(tours.save(draft)).id);
    }
    const auto idsOf = [](const QList<TourModel> &list) {
        QStringList ids;
        for (const auto &tour : list)
            ids.append(tour.id);
        return ids;
    };

    // Besides UTC, these zones lie 14 hours ahead of it and 11 hours behind it. A day boundary
    // worked out in local time would move into a neighbouring day in one of them.
    for (const char *zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        // Leaves only the requests of the next call to be counted, so the pass before and the
        // saves do not matter.
        proxy.clear();
        const auto ofDay = await(tours.getByDate(day));
        EXPECT_THAT(idsOf(ofDay), testing::UnorderedElementsAreArray(idsByDay.value(day)));
        for (const auto &tour : ofDay) {
            EXPECT_EQ(tour.date, day);
            ASSERT_EQ(tour.steps.size(), 2);
            EXPECT_EQ(tour.steps[1].action, TourStepAction::containerHolen);
            EXPECT_EQ(tour.steps[0].siteName, tag);
        }
        // one list of tours, one of their stops
        EXPECT_EQ(proxy.requests().size(), 2);

        // The end day is included: the two tours of the day and the one of the next day are
        // expected, but not the one two days later.
        const auto range = await(tours.getByDateRange(day, day.addDays(1)));
        EXPECT_THAT(idsOf(range),
                    testing::UnorderedElementsAreArray(idsByDay.value(day) + idsByDay.value(day.addDays(1))));
        // Unlike the query for a single day, the range comes back without stops, so an empty list
        // here does not mean that a tour has none.
        for (const auto &tour : range)
            EXPECT_TRUE(tour.steps.isEmpty());
    }
    EXPECT_TRUE(await(tours.getByDate(day.addDays(3))).isEmpty());

    // the full list holds every tour with its stops, newest day first
    const auto all = await(tours.getAll());
    QList<QDate> ours;
    // The full list includes tours of other tests, so only those with this test's vehicle are
    // looked at.
    for (const auto &tour : all) {
        if (tour.vehicleId != vehicle)
            continue;
        ours.append(tour.date);
        EXPECT_EQ(tour.steps.size(), 2);
    }
    // Only the dates are compared, so the order of the two tours on the same day is left open.
    EXPECT_EQ(ours, (QList<QDate>{day.addDays(2), day.addDays(1), day, day, day.addDays(-1)}));
}

// The tours and their stops travel at once: when one list is refused, the call still waits for the
// other (held back here until the refusal is in) and then passes the refusal on, with nothing left
// on its way.
TEST(TourRepository, ARefusedListWaitsForTheOtherAndPassesItsRefusalOn)
{
    // Each list is refused once while the other one is held, so the result cannot depend on which
    // of them fails.
    const struct {
        const char *refused;
        const char *held;
    } cases[] = {{"tours", "tour_steps"}, {"tour_steps", "tours"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refused);
        Office t;
        const QByteArray refusedPath = QByteArray("/api/collections/") + c.refused + "/records";
        const QByteArray heldPath = QByteArray("/api/collections/") + c.held + "/records";
        // The proxy answers the refused list itself with 403. For other requests the empty
        // optional lets them go on as usual.
        t.proxy.answerInstead([refusedPath](
                                  const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
            if (request.method == "GET" && request.path.startsWith(refusedPath))
                return RecordingProxy::Answer{403, R"({"code":403,"message":"Liste gesperrt.","data":{}})"};
            return std::nullopt;
        });
        t.proxy.holdWhen([heldPath](const RecordedRequest &request) {
            return request.method == "GET" && request.path.startsWith(heldPath);
        });

        std::optional<QList<TourModel>> tours;
        std::exception_ptr error;
        // The call's result or its exception is written through these two pointers, so both
        // variables must live until the call is done.
        auto running = detail::capture(t.tours.getAll(), &tours, &error);
        // the refusal is in once only the held request is left on its way
        ASSERT_TRUE(waitFor([&] {
            // The held count shows that the other list was asked for as well, and a single pending
            // request shows that the client has already taken in the refusal.
            return t.proxy.heldCount() == 1 && countRequests(t.proxy, "GET", refusedPath) == 1 &&
                   (*t.office).pendingRequests() == 1;
        }));
        // Placed before the check so that a call ending too early would have had the chance to do
        // so.
        settle();
        EXPECT_FALSE(running.isReady()) << "the held list is still on its way";

        // The rule is taken away before the release, so no later request gets held.
        t.proxy.holdWhen({});
        t.proxy.releaseHeld();
        ASSERT_TRUE(waitFor([&] { return running.isReady(); }));
        // The list that did arrive must not be handed out as a partial result.
        EXPECT_FALSE(tours);
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &refusal) {
            EXPECT_THAT(refusal.what(), testing::HasSubstr("Liste gesperrt."));
        }
        // Once the call has ended, no request may still be running, or it could come back after
        // its caller is gone.
        EXPECT_EQ((*t.office).pendingRequests(), 0);
    }
}
