// The rules of bookings and rentals hold for every writer: each refused write is sent through the
// record API and through the batch and leaves nothing written, and of two parallel writes that
// exclude each other exactly one succeeds.
#include "server_api.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::count;
using servertest::idOf;
using servertest::messageOf;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

// Arranges containers, machines, bookings and rentals on a shared test server, then sends writes
// that the rules must refuse or accept and compares the answers with what is stored. The first two
// tests send their writes once through the record API and once through the batch, with new records
// for each pass. The parameterised races send two conflicting writes at the same time for many
// rounds and count how many succeed. Starting records come from small creation helpers, while the
// writes under test carry the token of a signed-in user.
class RecordRules : public servertest::ServerTest
{
};

namespace
{

// Parts of the German refusal texts, one for containers and one for machines. They are matched
// with contains, so the wording around them may change without breaking the cases.
const QString held = u"bereits einer anderen angenommenen Buchung zugeteilt"_s;
const QString taken = u"bereits an eine andere Vermietung vergeben"_s;

QString newRecord(TestServer &server, const QString &collection, const QJsonObject &body)
{
    return idOf(server.createRecord(collection, body));
}

// Each call gives a container with a unique identifier that no booking holds yet. The cases rely
// on this: a container left over from another pass or round could cause a refusal for the wrong
// reason.
QString container(TestServer &server)
{
    return newRecord(server, u"containers"_s, {{u"identifier"_s, testsupport::unique(u"C-"_s)}});
}

// Like container(), a new machine for each call, so that no earlier rental can overlap with the
// ones a case arranges.
QString machine(TestServer &server)
{
    return newRecord(server, u"equipment"_s, {{u"name"_s, testsupport::unique(u"Bagger "_s)}});
}

// The body is passed on unchanged. Whether the booking holds its container follows from three
// fields the caller sets: the status, the assigned container and the end date.
QString booking(TestServer &server, const QJsonObject &body)
{
    return newRecord(server, u"container_bookings"_s, body);
}

// A pending rental may be created without a machine; several cases use this and let the approving
// write bring the machine along.
QString rental(TestServer &server, const QJsonObject &body)
{
    return newRecord(server, u"equipment_rentals"_s, body);
}

// A write under test: a create (id empty) or a change of one record.
struct Write {
    QString collection;
    // Decides between POST and PATCH, and also how the test later proves that nothing was written.
    QString id;
    // For a change this holds only the changed fields, so the server has to combine them with the
    // stored ones before it can judge the rule.
    QJsonObject body;
};

} // namespace

TEST_F(RecordRules, EachRefusedWriteIsRefusedThroughTheRecordApiAndTheBatch)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);

    // The write is described by a function, not a finished value, because it is arranged once for
    // each of the two passes and needs records of its own each time.
    struct Case {
        QString name;
        // arranges the records and names the write; a create carries `marker` in its notes
        std::function<Write(const QString &marker)> arrange;
        // Must occur in the answer, so a 400 given for some unrelated reason does not pass.
        QString message;
    };
    const QList<Case> cases{
        {u"accepting a booking with a container another accepted booking holds"_s,
         [&](const QString &) {
             // The accepted booking has no end date and therefore holds the container without
             // limit; the pending one then asks for the same container.
             const auto c = container(server);
             booking(server, {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}});
             return Write{u"container_bookings"_s,
                          booking(server, {{u"status"_s, u"pending"_s}}),
                          {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}}};
         },
         held},
        {u"creating a booking already accepted with a held container"_s,
         [&](const QString &marker) {
             const auto c = container(server);
             // An end date far in the future still holds the container, which complements the case
             // before it, where no end date is set.
             booking(server, {{u"status"_s, u"accepted"_s},
                              {u"assigned_container"_s, c},
                              {u"end_date"_s, u"2999-12-31"_s}});
             // A create has no id to look up afterwards, so the marker in the notes is what the
             // test searches for.
             return Write{u"container_bookings"_s,
                          {},
                          {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}, {u"notes"_s, marker}}};
         },
         held},
        {u"creating an accepted booking without a container"_s,
         [&](const QString &marker) {
             return Write{u"container_bookings"_s, {}, {{u"status"_s, u"accepted"_s}, {u"notes"_s, marker}}};
         },
         u"nur mit einem zugewiesenen Container"_s},
        {u"opening up again a booking whose hold had ended while another holds its container"_s,
         [&](const QString &) {
             // The order matters: the first booking's hold ended in January 2020, so the second
             // may take the container. Only then does the write under test reopen the first.
             const auto c = container(server);
             const auto ended = booking(server, {{u"status"_s, u"accepted"_s},
                                                 {u"assigned_container"_s, c},
                                                 {u"end_date"_s, u"2020-01-31"_s}});
             booking(server, {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}});
             // The null QString goes out as an empty JSON string and clears the end date. The old
             // booking would then hold the container again, at the same time as the second one.
             // The write names neither status nor container, so the check has to take both from
             // the stored record.
             return Write{u"container_bookings"_s, ended, {{u"end_date"_s, QString()}}};
         },
         held},
        {u"approving an approved rental again"_s,
         [&](const QString &) {
             // The machine is new and no other rental uses it, so the repeated approval is the
             // only possible reason for the refusal.
             return Write{u"equipment_rentals"_s,
                          rental(server, {{u"status"_s, u"approved"_s},
                                          {u"equipment"_s, machine(server)},
                                          {u"start_date"_s, u"2030-05-01"_s},
                                          {u"end_date"_s, u"2030-05-03"_s}}),
                          {{u"status"_s, u"approved"_s}}};
         },
         u"bereits genehmigt"_s},
        {u"approving a rental whose machine a rental without an end date holds"_s,
         [&](const QString &) {
             const auto m = machine(server);
             // Without an end date the rental occupies the machine from 2030-01-01 onwards, so the
             // request for March 2031 collides although it starts 14 months later.
             rental(server,
                    {{u"status"_s, u"approved"_s}, {u"equipment"_s, m}, {u"start_date"_s, u"2030-01-01"_s}});
             return Write{u"equipment_rentals"_s,
                          rental(server, {{u"status"_s, u"pending"_s},
                                          {u"start_date"_s, u"2031-03-01"_s},
                                          {u"end_date"_s, u"2031-03-05"_s}}),
                          {{u"status"_s, u"approved"_s}, {u"equipment"_s, m}}};
         },
         taken},
        {u"creating a rental already active on a machine taken that day"_s,
         [&](const QString &marker) {
             const auto m = machine(server);
             // An active rental holds its machine just as an approved one does, and here both
             // sides of the conflict are active.
             rental(server, {{u"status"_s, u"active"_s},
                             {u"equipment"_s, m},
                             {u"start_date"_s, u"2030-06-01"_s},
                             {u"end_date"_s, u"2030-06-10"_s}});
             // both end days count: the 10th is taken
             return Write{u"equipment_rentals"_s,
                          {},
                          {{u"status"_s, u"active"_s},
                           {u"equipment"_s, m},
                           {u"start_date"_s, u"2030-06-10"_s},
                           {u"end_date"_s, u"2030-06-12"_s},
                           {u"notes"_s, marker}}};
         },
         taken},
        {u"lengthening an approved rental into another's period"_s,
         [&](const QString &) {
             const auto m = machine(server);
             // The two rentals start out three weeks apart, 1 to 10 January and 1 to 10 February,
             // so both can be approved on the same machine.
             const auto first = rental(server, {{u"status"_s, u"approved"_s},
                                                {u"equipment"_s, m},
                                                {u"start_date"_s, u"2032-01-01"_s},
                                                {u"end_date"_s, u"2032-01-10"_s}});
             rental(server, {{u"status"_s, u"approved"_s},
                             {u"equipment"_s, m},
                             {u"start_date"_s, u"2032-02-01"_s},
                             {u"end_date"_s, u"2032-02-10"_s}});
             // Clearing the end date makes the January rental open-ended, so it runs into 1
             // February. A check that looked only at changes of status or machine would let this
             // through.
             return Write{u"equipment_rentals"_s, first, {{u"end_date"_s, QString()}}};
         },
         taken},
        {u"creating an approved rental without a machine"_s,
         [&](const QString &marker) {
             // No dates are given either, but the expected message is the one about the machine.
             return Write{u"equipment_rentals"_s, {}, {{u"status"_s, u"approved"_s}, {u"notes"_s, marker}}};
         },
         u"Gerät zugewiesen"_s},
    };

    for (const auto &c : cases) {
        for (const bool throughBatch : {false, true}) {
            SCOPED_TRACE(QString(c.name + (throughBatch ? u" (batch)"_s : u" (record API)"_s)).toStdString());
            // A new marker for each pass, so that a record left by one pass is not counted in the
            // other.
            const QString marker = testsupport::unique(u"regel"_s);
            const Write write = c.arrange(marker);
            const QString path = records(write.collection, write.id);
            // Taken after the arranging and before the write, so that it shows the record exactly
            // as the refused write found it.
            const QJsonObject before =
                write.id.isEmpty() ? QJsonObject() : server.getRecord(write.collection, write.id);

            HttpResult answer;
            if (throughBatch) {
                // a write before it in the same batch goes back with it
                answer = batch(server, office.token,
                               {batchRequest(u"POST"_s, records(u"clients"_s), {{u"name"_s, marker}}),
                                batchRequest(write.id.isEmpty() ? u"POST"_s : u"PATCH"_s, path, write.body)});
            } else {
                answer = call(server, write.id.isEmpty() ? "POST" : "PATCH", path, write.body, office.token);
            }

            // The batch as a whole also has to answer 400, not report success with an error
            // inside.
            EXPECT_EQ(answer.status, 400) << answer.body.left(600).toStdString();
            EXPECT_TRUE(messageOf(answer).contains(c.message)) << messageOf(answer).toStdString();
            // This says something in the batch pass, where the client was a valid create ahead of
            // the refused write: a count of 0 proves that the batch was undone as a whole. In the
            // record API pass no client is sent.
            EXPECT_EQ(count(server, u"clients"_s, u"name='%1'"_s.arg(marker)), 0);
            if (write.id.isEmpty()) {
                EXPECT_EQ(count(server, write.collection, u"notes='%1'"_s.arg(marker)), 0);
            } else {
                // Compares the whole record and not just the fields in the body, so a side effect
                // on any other field shows up too.
                EXPECT_EQ(server.getRecord(write.collection, write.id), before);
            }
        }
    }
}

// The counterpart to the refusals: a server that refused every write would pass the test above but
// fail here. The cases sit right at the edge of the rules.
TEST_F(RecordRules, WhatTheRulesAllowStillPassesBothWays)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    for (const bool throughBatch : {false, true}) {
        SCOPED_TRACE(throughBatch ? "batch" : "record API");
        // Every write here is a PATCH. Both branches have to return the same type, because the
        // lambda's return type is deduced from them.
        const auto send = [&](const QString &collection, const QString &id, const QJsonObject &body) {
            const QString path = records(collection, id);
            if (throughBatch)
                return batch(server, office.token, {batchRequest(u"PATCH"_s, path, body)});
            return call(server, "PATCH", path, body, office.token);
        };
        // a container whose holding booking has ended is free again
        const auto c = container(server);
        booking(
            server,
            {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}, {u"end_date"_s, u"2020-01-31"_s}});
        // Created pending and without a container, so that the accepting write below is the one
        // that takes the container.
        const auto next = booking(server, {{u"status"_s, u"pending"_s}});
        EXPECT_EQ(
            send(u"container_bookings"_s, next, {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}})
                .status,
            200);
        // the holder itself may be edited
        EXPECT_EQ(send(u"container_bookings"_s, next, {{u"notes"_s, u"Zufahrt über Hof"_s}}).status, 200);

        // a machine goes from one rental to the next on the following day, and a rejected or
        // pending rental holds nothing
        const auto m = machine(server);
        // Occupies the machine from 1 to 10 March, so the 11th is the first free day; one day
        // earlier would overlap, since end days count.
        rental(server, {{u"status"_s, u"approved"_s},
                        {u"equipment"_s, m},
                        {u"start_date"_s, u"2030-03-01"_s},
                        {u"end_date"_s, u"2030-03-10"_s}});
        // This rejected rental names the machine and has no end date. If rejected rentals counted,
        // it would block every day from 11 March on and the approval below would fail.
        rental(server,
               {{u"status"_s, u"rejected"_s}, {u"equipment"_s, m}, {u"start_date"_s, u"2030-03-11"_s}});
        const auto later = rental(server, {{u"status"_s, u"pending"_s},
                                           {u"start_date"_s, u"2030-03-11"_s},
                                           {u"end_date"_s, u"2030-03-20"_s}});
        EXPECT_EQ(
            send(u"equipment_rentals"_s, later, {{u"status"_s, u"approved"_s}, {u"equipment"_s, m}}).status,
            200);
        // Moving from approved to active keeps the same machine and period, so the rental must not
        // be found to collide with itself.
        EXPECT_EQ(send(u"equipment_rentals"_s, later, {{u"status"_s, u"active"_s}}).status, 200);
        // Reads the stored record back, since a status of 200 alone does not prove that the change
        // was kept.
        EXPECT_EQ(server.getRecord(u"equipment_rentals"_s, later).value(u"status"_s).toString(), u"active"_s);
    }
}

// One test per race, so that the races run side by side and each stays well within its time.
class RecordRaces : public servertest::ServerTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RecordRaces, OfTwoParallelWritesThatExcludeEachOtherExactlyOneSucceeds)
{
    auto &server = TestServer::shared();
    // The competing writes come from two different users, both with a role that may make them, so
    // a refusal can only come from the conflict.
    const auto first = servertest::signInAs(server, u"dispatcher"_s);
    const auto second = servertest::signInAs(server, u"admin"_s);
    // Whether two writes really meet depends on timing, so a single round would prove little.
    // Fifty rounds give a hundred competing writes for each race.
    constexpr int rounds = 50;

    const auto patch = [](const QString &collection, const QString &id, const QJsonObject &body,
                          const QString &token) {
        return servertest::Request{"PATCH", records(collection, id), body, token};
    };
    // Wraps a request made by patch() into a batch with one entry. The inner method is fixed to
    // PATCH, so this fits only such requests; the token moves to the outer call.
    const auto inBatch = [](const servertest::Request &request) {
        return servertest::Request{
            "POST", u"/api/batch"_s,
            QJsonObject{
                {u"requests"_s, QJsonArray{batchRequest(u"PATCH"_s, request.path, request.body.toObject())}}},
            request.token};
    };

    struct Race {
        // Has to equal one of the parameters at the end of the file, which is how a test finds its
        // race. The name below it is only for the failure trace.
        QString key;
        QString name;
        // arranges one round's records and gives its two writes
        std::function<QList<servertest::Request>()> arrange;
    };
    // Both bookings get the identical accepting body. The container is new in every round, because
    // the winner of the round before keeps the old one.
    const auto twoBookingsOneContainer = [&] {
        const auto c = container(server);
        const QJsonObject accept{{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, c}};
        return QList<servertest::Request>{
            patch(u"container_bookings"_s, booking(server, {{u"status"_s, u"pending"_s}}), accept,
                  first.token),
            patch(u"container_bookings"_s, booking(server, {{u"status"_s, u"pending"_s}}), accept,
                  second.token)};
    };
    // The second rental always runs from 20 to 25 April, so firstEnd decides the kind of overlap:
    // "2030-04-20" shares exactly one day, and an empty date leaves the first rental open-ended.
    const auto twoRentalsOneMachine = [&](const QString &firstEnd) {
        const auto m = machine(server);
        const QJsonObject approve{{u"status"_s, u"approved"_s}, {u"equipment"_s, m}};
        const auto a = rental(
            server,
            {{u"status"_s, u"pending"_s}, {u"start_date"_s, u"2030-04-01"_s}, {u"end_date"_s, firstEnd}});
        const auto b = rental(server, {{u"status"_s, u"pending"_s},
                                       {u"start_date"_s, u"2030-04-20"_s},
                                       {u"end_date"_s, u"2030-04-25"_s}});
        return QList<servertest::Request>{patch(u"equipment_rentals"_s, a, approve, first.token),
                                          patch(u"equipment_rentals"_s, b, approve, second.token)};
    };
    // Each test builds the full list but runs one entry. Nothing is created on the server until
    // that entry's arrange is called.
    const QList<Race> races{
        {u"TwoBookingsOneContainer"_s, u"two bookings accepted with one container"_s,
         twoBookingsOneContainer},
        {u"OneBookingTwoContainers"_s, u"one booking accepted with two containers"_s,
         [&] {
             // Two different free containers are offered, so there is no conflict over a
             // container. The clash lies in the booking itself: if both writes succeeded, the
             // later one would silently replace the container of the first.
             const auto id = booking(server, {{u"status"_s, u"pending"_s}});
             return QList<servertest::Request>{
                 patch(u"container_bookings"_s, id,
                       {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, container(server)}},
                       first.token),
                 patch(u"container_bookings"_s, id,
                       {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, container(server)}},
                       second.token)};
         }},
        {u"OneBookingAcceptedAndDeclined"_s, u"one booking accepted and declined at once"_s,
         [&] {
             // The two writes share no container either. They exclude each other because a booking
             // can be settled only one way, and the second to arrive must see the result of the
             // first.
             const auto id = booking(server, {{u"status"_s, u"pending"_s}});
             return QList<servertest::Request>{
                 patch(u"container_bookings"_s, id,
                       {{u"status"_s, u"accepted"_s}, {u"assigned_container"_s, container(server)}},
                       first.token),
                 patch(u"container_bookings"_s, id, {{u"status"_s, u"declined"_s}}, second.token)};
         }},
        {u"OneRentalTwoMachines"_s, u"one rental approved with two machines"_s,
         [&] {
             // The same clash as with one booking and two containers, here for a rental: each
             // machine is free, but the rental may be approved only once.
             const auto id = rental(server, {{u"status"_s, u"pending"_s},
                                             {u"start_date"_s, u"2030-04-01"_s},
                                             {u"end_date"_s, u"2030-04-03"_s}});
             return QList<servertest::Request>{
                 patch(u"equipment_rentals"_s, id,
                       {{u"status"_s, u"approved"_s}, {u"equipment"_s, machine(server)}}, first.token),
                 patch(u"equipment_rentals"_s, id,
                       {{u"status"_s, u"approved"_s}, {u"equipment"_s, machine(server)}}, second.token)};
         }},
        {u"OneRentalApprovedAndRejected"_s, u"one rental approved and rejected at once"_s,
         [&] {
             // Whichever write comes first settles the rental, so the test accepts either outcome
             // as long as the other write is refused.
             const auto id = rental(server, {{u"status"_s, u"pending"_s},
                                             {u"start_date"_s, u"2030-04-01"_s},
                                             {u"end_date"_s, u"2030-04-03"_s}});
             return QList<servertest::Request>{
                 patch(u"equipment_rentals"_s, id,
                       {{u"status"_s, u"approved"_s}, {u"equipment"_s, machine(server)}}, first.token),
                 patch(u"equipment_rentals"_s, id, {{u"status"_s, u"rejected"_s}}, second.token)};
         }},
        {u"TwoOverlappingRentalsOneMachine"_s, u"two overlapping rentals approved with one machine"_s,
         [&] { return twoRentalsOneMachine(u"2030-04-20"_s); }},
        {u"OpenRentalAndALaterOneOneMachine"_s,
         u"a rental without an end date and a later one approved with one machine"_s,
         [&] { return twoRentalsOneMachine(QString()); }},
        {u"BatchAndRecordApiTwoBookingsOneContainer"_s,
         u"the batch and the record API accepting two bookings with one container"_s,
         [&] {
             // Starts from two plain requests and wraps just the first, so that the two ways of
             // writing compete with each other and have to respect the same exclusion.
             auto writes = twoBookingsOneContainer();
             writes[0] = inBatch(writes[0]);
             return writes;
         }},
    };

    const auto found = std::find_if(races.begin(), races.end(),
                                    [](const Race &race) { return race.key == QLatin1String(GetParam()); });
    // Stops the test before the iterator is dereferenced if the parameter matches no key.
    ASSERT_NE(found, races.end()) << GetParam();
    const Race &race = *found;
    SCOPED_TRACE(race.name.toStdString());
    // Both tallies are checked after the last round, so a failure tells how often the race went
    // wrong and not merely that it did.
    int doubles = 0;
    int noWinner = 0;
    for (int round = 0; round < rounds; ++round) {
        // The records are fully arranged before parallel() is entered, so only the two writes
        // under test run at the same time.
        const auto answers = servertest::parallel(server, race.arrange());
        const int won = int(std::count_if(answers.begin(), answers.end(),
                                          [](const HttpResult &a) { return a.status == 200; }));
        // With answers 200 and 400, won is 1 and neither tally grows. Two times 200 counts as a
        // double, and two refusals count as a round without a winner.
        doubles += won == 2 ? 1 : 0;
        noWinner += won == 0 ? 1 : 0;
        for (const auto &answer : answers) {
            if (answer.status != 200) {
                // The loser has to be refused by the rule. A server error or a failed connection
                // would also leave one winner, but must not pass.
                EXPECT_EQ(answer.status, 400) << answer.body.left(400).toStdString();
            }
        }
    }
    EXPECT_EQ(doubles, 0);
    // the loser is refused for the winner's sake, never both
    EXPECT_EQ(noWinner, 0);
    // Looks at the whole collection, not just this race's records: no interleaving may leave a
    // booking accepted but without a container.
    EXPECT_EQ(count(server, u"container_bookings"_s, u"status='accepted' && assigned_container=''"_s), 0);
}

// These texts repeat the keys of the races list. A new race has to be entered in both places: a
// key listed only above would not run, and one listed only here fails at the lookup.
INSTANTIATE_TEST_SUITE_P(Races, RecordRaces,
                         ::testing::Values("TwoBookingsOneContainer", "OneBookingTwoContainers",
                                           "OneBookingAcceptedAndDeclined", "OneRentalTwoMachines",
                                           "OneRentalApprovedAndRejected", "TwoOverlappingRentalsOneMachine",
                                           "OpenRentalAndALaterOneOneMachine",
                                           "BatchAndRecordApiTwoBookingsOneContainer"),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                             // The key becomes part of the test's name. GoogleTest needs such
                             // names to be unique and without spaces, which is why each race has a
                             // key besides its readable name.
                             return std::string(param.param);
                         });
