/*
 * Checks the rental repository together with the server rules behind it: the path of a rental from
 * pending to completed, the order of the lists, refused status changes, the sharing of machines
 * between rentals, and the order of start and end date. Helpers create clients and cranes on the
 * test server, the repository under test changes rentals, and refused calls are compared by the
 * server's message. The server is shared, so each test makes its own client and looks only at its
 * own rentals and machines.
 */
#include "core/pocketbase/client_exception.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/shared/data/models/linked_offers.h"
#include "support/seed_fleet.h"
#include "support/signed_in_client.h"

#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Gives a complete crane rental at 45.5 a day without a construction site; tests set the site
// themselves where they need one. The category is the one createCrane gives its machines.
EquipmentRentalFormValues formValues(const QString &clientId, QDate start, QDate end)
{
    EquipmentRentalFormValues values;
    values.clientId = clientId;
    values.requestedCategory = EquipmentCategory::kran;
    values.startDate = start;
    values.endDate = end;
    values.dailyRate = 45.5;
    values.street = u"Hafenstr. 4"_s;
    values.postalCode = u"04109"_s;
    values.city = u"Leipzig"_s;
    values.latitude = 51.34;
    values.longitude = 12.37;
    return values;
}

QString createClient(TestServer &server, const QString &name)
{
    ClientFormValues client;
    client.name = name;
    return idOf(server.createRecord(u"clients"_s, clientFormBody(client)));
}

QString createCrane(TestServer &server, const QString &identifier)
{
    return idOf(server.createRecord(u"equipment"_s, equipmentFormBody({.name = u"Kran"_s,
                                                                       .identifier = identifier,
                                                                       .category = EquipmentCategory::kran,
                                                                       .isRentable = true})));
}

// Reads through the test server and not through the repository, so a check of the stored value
// does not rely on the code under test.
EquipmentRentalModel storedRental(TestServer &server, const QString &id)
{
    return EquipmentRentalModel::fromRecord(pb::RecordModel(server.getRecord(u"equipment_rentals"_s, id)));
}

// The server's message of a refused call, empty when the call went through.
template <typename T> QString refusal(QCoro::Task<T> &&task)
{
    // Only the client's own exception is turned into a text; any other one leaves the helper and
    // fails the test. A status other than 400 is reported, but the message is still returned, so
    // the caller's comparison runs as well.
    try {
        await(std::move(task));
    } catch (const pb::ClientException &error) {
        EXPECT_EQ(error.statusCode(), 400) << error.what();
        return error.serverMessage();
    }
    return {};
}

// Keeps the order of the list, so comparing the result checks the sorting too.
QStringList ids(const QList<EquipmentModel> &items)
{
    QStringList found;
    for (const auto &item : items)
        found.append(item.id);
    return found;
}

} // namespace

TEST(EquipmentRentalRepository, WalksARentalThroughItsLifeWithEverythingExpanded)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRentalRepository rentals(*office);
    const QString tag = unique(u"V"_s);
    const QString clientId = createClient(server, tag);
    const QString crane = createCrane(server, tag);
    ConstructionSiteInput site;
    site.nickname = tag;
    const QString siteId =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(site, true)));

    // The period runs over the end of the month and over the last Sunday in March, when European
    // clocks change. Counting elapsed local hours instead of calendar days could miss a day here.
    auto values = formValues(clientId, QDate(2026, 3, 28), QDate(2026, 4, 2));
    values.constructionSiteId = siteId;
    // the repository makes every new rental pending
    const auto created = await(rentals.create(rentalBody(values, RentalStatus::active)));
    EXPECT_EQ(created.status, RentalStatus::pending);
    ASSERT_TRUE(created.client && created.constructionSite);
    EXPECT_EQ(created.client->name, tag);
    EXPECT_EQ(created.constructionSite->nickname, tag);
    EXPECT_EQ(created.startDate, QDate(2026, 3, 28));
    EXPECT_EQ(created.endDate, QDate(2026, 4, 2));
    // The duration is the difference of the two dates: 3 days to 31 March and 2 more to 2 April
    // give 5. The cost follows from it as 5 * 45.5 = 227.5.
    EXPECT_EQ(created.durationDays(), 5);
    EXPECT_EQ(created.totalCost(), 227.5);
    EXPECT_TRUE(created.equipmentId.isEmpty());
    EXPECT_FALSE(created.equipment.has_value());

    const auto offer =
        server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::invoice, .title = tag}));
    // The offer is linked by a direct change as admin, so the approval and the update below have a
    // linked document that they must carry along.
    server.admin("PATCH", u"/api/collections/equipment_rentals/records/"_s + created.id,
                 linkOfferChange(idOf(offer)));

    const auto approved = await(rentals.approveRental(created.id, crane));
    EXPECT_EQ(approved.status, RentalStatus::approved);
    ASSERT_TRUE(approved.equipment.has_value());
    EXPECT_EQ(approved.equipment->identifier, tag);
    ASSERT_EQ(approved.linkedOffers.size(), 1);
    // True because the linked offer was created with the document type invoice.
    EXPECT_TRUE(approved.hasInvoice());

    // the form's update leaves status, equipment and linked documents alone
    values.dailyRate = 0;
    values.constructionSiteId.reset();
    // The form body carries no status, machine or links, and the server keeps what a change does
    // not mention. The daily rate of 0 and the removed site are written, and come back as no rate
    // and an empty site id.
    const auto edited = await(rentals.update(created.id, equipmentRentalFormBody(values)));
    EXPECT_EQ(edited.status, RentalStatus::approved);
    EXPECT_EQ(edited.equipmentId, crane);
    EXPECT_EQ(edited.linkedOffers.size(), 1);
    EXPECT_FALSE(edited.dailyRate.has_value());
    EXPECT_TRUE(edited.constructionSiteId.isEmpty());

    // The steps have to run in this order: activation needs an approved rental and completion an
    // active one.
    EXPECT_EQ(await(rentals.activateRental(created.id)).status, RentalStatus::active);
    EXPECT_EQ(await(rentals.completeRental(created.id)).status, RentalStatus::completed);
    await(rentals.remove(created.id));
    for (const auto &rental : await(rentals.getAll()))
        EXPECT_NE(rental.id, created.id);
}

TEST(EquipmentRentalRepository, ListsLatestStartFirstAndHoldingRentalsEarliestFirst)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRentalRepository rentals(*office);
    const QString tag = unique(u"L"_s);
    const QString clientId = createClient(server, tag);
    // The dates are relative to today because the second list depends on which rentals are current
    // or still to come.
    const QDate today = QDate::currentDate();

    const auto endedLastYear = await(rentals.create(
        equipmentRentalFormBody(formValues(clientId, today.addYears(-1), today.addYears(-1).addDays(3)))));
    const auto nextMonth = await(rentals.create(
        equipmentRentalFormBody(formValues(clientId, today.addMonths(1), today.addMonths(1)))));
    const auto stillPending =
        await(rentals.create(equipmentRentalFormBody(formValues(clientId, today, today.addDays(2)))));
    // This rental ended almost a year ago but is approved only now and not completed, so it still
    // holds its crane. The pending one gets no crane at all.
    await(rentals.approveRental(endedLastYear.id, createCrane(server, tag + u"-1"_s)));
    await(rentals.approveRental(nextMonth.id, createCrane(server, tag + u"-2"_s)));
    await(rentals.activateRental(nextMonth.id));

    // Other tests leave rentals on the same server; keeping only this client's makes an exact
    // comparison of the order possible.
    const auto mine = [&](const QList<EquipmentRentalModel> &list) {
        QStringList found;
        for (const auto &rental : list)
            if (rental.clientId == clientId)
                found.append(rental.id);
        return found;
    };
    // Sorted by start date downwards: in a month, today, a year ago.
    EXPECT_EQ(mine(await(rentals.getAll())), (QStringList{nextMonth.id, stillPending.id, endedLastYear.id}));
    // Sorted upwards. The approved rental stays in the list although its end date is long past,
    // and the pending one is missing although it starts today.
    EXPECT_EQ(mine(await(rentals.getActiveAndUpcoming())), (QStringList{endedLastYear.id, nextMonth.id}));
}

// Each refused change, tried on a rental walked into its status first; the stored status stays.
TEST(EquipmentRentalRepository, ServerRefusesChangesTheStoredStatusDoesNotAllow)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRentalRepository rentals(*office);
    const QString tag = unique(u"S"_s);
    const QString clientId = createClient(server, tag);
    // Counts the cranes made so far. It gives each crane its own identifier and also moves the
    // period of the next rental.
    int cranes = 0;

    using Step = std::function<QCoro::Task<EquipmentRentalModel>(const QString &)>;
    // Makes a new crane for each call, so no approval here can be refused because the machine is
    // already taken.
    const Step approve = [&](const QString &id) {
        return rentals.approveRental(id, createCrane(server, tag + QString::number(++cranes)));
    };
    const Step reject = [&](const QString &id) { return rentals.rejectRental(id); };
    const Step activate = [&](const QString &id) { return rentals.activateRental(id); };
    const Step complete = [&](const QString &id) { return rentals.completeRental(id); };

    // The walk brings a new rental into the status, the attempt is the change to be refused.
    // Repeating the change that led to the status gives an \"already\" message; a change that does
    // not fit gives one naming the current status.
    const struct {
        std::vector<Step> walk;
        RentalStatus status;
        Step attempt;
        const char *message;
    } cases[] = {
        {{reject},
         RentalStatus::rejected,
         approve,
         "Eine Vermietung mit dem Status „Abgelehnt“ kann nicht genehmigt werden."},
        {{approve, activate, complete},
         RentalStatus::completed,
         complete,
         "Die Vermietung ist bereits abgeschlossen."},
        {{approve, activate, complete},
         RentalStatus::completed,
         activate,
         "Eine Vermietung mit dem Status „Abgeschlossen“ kann nicht aktiviert werden."},
        {{},
         RentalStatus::pending,
         activate,
         "Eine Vermietung mit dem Status „Ausstehend“ kann nicht aktiviert werden."},
        {{},
         RentalStatus::pending,
         complete,
         "Eine Vermietung mit dem Status „Ausstehend“ kann nicht abgeschlossen werden."},
        {{approve}, RentalStatus::approved, approve, "Die Vermietung ist bereits genehmigt."},
        {{approve},
         RentalStatus::approved,
         reject,
         "Eine Vermietung mit dem Status „Genehmigt“ kann nicht abgelehnt werden."},
        {{approve, activate},
         RentalStatus::active,
         reject,
         "Eine Vermietung mit dem Status „Aktiv“ kann nicht abgelehnt werden."},
        {{reject}, RentalStatus::rejected, reject, "Die Vermietung ist bereits abgelehnt."},
    };
    for (const auto &c : cases) {
        // After three cranes, for example, the period is 31 January to 2 February 2030. Cases
        // without an approval leave the counter alone and may share a period, which does no harm
        // as pending rentals hold no machine.
        const auto rental = await(rentals.create(equipmentRentalFormBody(formValues(
            clientId, QDate(2030, 1, 1).addDays(10 * cranes), QDate(2030, 1, 3).addDays(10 * cranes)))));
        for (const auto &step : c.walk)
            await(step(rental.id));
        // An attempt that goes through gives an empty text and so fails this comparison as well.
        EXPECT_EQ(refusal(c.attempt(rental.id)), QString::fromUtf8(c.message)) << c.message;
        EXPECT_EQ(storedRental(server, rental.id).status, c.status) << c.message;
    }

    // approving needs a machine
    const auto bare = await(
        rentals.create(equipmentRentalFormBody(formValues(clientId, QDate(2031, 1, 1), QDate(2031, 1, 2)))));
    // The rental is pending, so its status would allow the approval and only the empty machine id
    // is left as a reason to refuse.
    EXPECT_EQ(refusal(rentals.approveRental(bare.id, QString())),
              u"Zum Genehmigen muss ein Gerät zugewiesen sein."_s);
}

TEST(EquipmentRentalRepository, AMachineGoesToOneRentalPerDay)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRentalRepository rentals(*office);
    EquipmentRepository equipment(*office);
    const QString tag = unique(u"U"_s);
    const QString clientId = createClient(server, tag);
    const QString first = createCrane(server, tag + u"-1"_s);
    const QString second = createCrane(server, tag + u"-2"_s);
    // These rentals stay pending until a test step approves them. Pending ones take no machine, so
    // the overlapping periods in the table below do not influence each other.
    const auto rentalFor = [&](QDate start, QDate end) {
        return await(rentals.create(equipmentRentalFormBody(formValues(clientId, start, end))));
    };
    // Reduces the answer to the two cranes of this test, since the shared server may offer cranes
    // of other tests too. The order of the answer is kept.
    const auto offered = [&](const EquipmentRentalModel &rental) {
        QStringList mine;
        for (const auto &id : ids(await(rentals.approvableEquipment(rental, equipment))))
            if (id == first || id == second)
                mine.append(id);
        return mine;
    };

    const auto holder = rentalFor(QDate(2032, 5, 1), QDate(2032, 5, 3));
    EXPECT_EQ(offered(holder), (QStringList{first, second}));
    await(rentals.approveRental(holder.id, first));
    // the holder itself still counts its own machine as free
    EXPECT_EQ(offered(holder), (QStringList{first, second}));

    // Both end days count as taken. The holder has 1 to 3 May, so a start on 3 May collides while
    // one on 4 May does not.
    const struct {
        QDate start;
        QDate end;
        QStringList free;
    } cases[] = {
        {QDate(2032, 5, 3), QDate(2032, 5, 5), {second}},        // shares the last day
        {QDate(2032, 4, 28), QDate(2032, 5, 1), {second}},       // shares the first day
        {QDate(2032, 4, 1), QDate(2032, 6, 1), {second}},        // spans it
        {QDate(2032, 5, 2), QDate(2032, 5, 2), {second}},        // inside it
        {QDate(2032, 5, 4), QDate(2032, 5, 6), {first, second}}, // after it
        {QDate(2032, 4, 20), QDate(2032, 4, 30), {first, second}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(offered(rentalFor(c.start, c.end)), c.free) << c.start.toString(Qt::ISODate).toStdString();

    // a stale dialog or a second user cannot give the machine away twice
    const auto late = rentalFor(QDate(2032, 5, 2), QDate(2032, 5, 4));
    // The late rental covers 2 to 4 May and meets the holder on 2 and 3 May. Here the server
    // refuses by itself, without the list of free machines being asked first.
    EXPECT_EQ(refusal(rentals.approveRental(late.id, first)),
              u"Das Gerät ist in diesem Zeitraum bereits an eine andere Vermietung vergeben."_s);
    // once the holder is done the machine is free again
    await(rentals.activateRental(holder.id));
    // An active rental holds its machine just as an approved one does; only completing it gives
    // the machine back.
    EXPECT_EQ(offered(late), (QStringList{second}));
    await(rentals.completeRental(holder.id));
    EXPECT_EQ(offered(late), (QStringList{first, second}));
    // The same call that was refused above now goes through.
    EXPECT_EQ(await(rentals.approveRental(late.id, first)).equipmentId, first);

    // a rental without an end date holds its machine from its start on, for good
    server.createRecord(
        u"equipment_rentals"_s,
        rentalBody({.clientId = clientId, .startDate = QDate(2032, 7, 1)}, RentalStatus::approved, second));
    // The second crane is taken from 1 July 2032 without an end, so it is missing in 2035 too. The
    // first was held only until 4 May 2032.
    EXPECT_EQ(offered(rentalFor(QDate(2035, 1, 1), QDate(2035, 1, 2))), (QStringList{first}));
    // Ends on 30 June, the day before the open rental starts, so both cranes are free.
    EXPECT_EQ(offered(rentalFor(QDate(2032, 6, 1), QDate(2032, 6, 30))), (QStringList{first, second}));
}

TEST(EquipmentRentalRepository, ServerRefusesAPeriodThatEndsBeforeItStarts)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRentalRepository rentals(*office);
    const QString clientId = createClient(server, unique(u"D"_s));
    const QString message = u"Enddatum liegt vor dem Startdatum."_s;

    EXPECT_EQ(refusal(rentals.create(
                  equipmentRentalFormBody(formValues(clientId, QDate(2026, 5, 3), QDate(2026, 5, 2))))),
              message);
    // One day is the shortest period allowed. Its duration is 0, because the two dates are the
    // same.
    const auto sameDay = await(
        rentals.create(equipmentRentalFormBody(formValues(clientId, QDate(2026, 5, 3), QDate(2026, 5, 3)))));
    EXPECT_EQ(sameDay.durationDays(), 0);
    EXPECT_EQ(refusal(rentals.update(sameDay.id, equipmentRentalFormBody(formValues(
                                                     clientId, QDate(2026, 5, 3), QDate(2026, 4, 30))))),
              message);
    // The refused update must leave the stored end date as it was, not just report an error.
    EXPECT_EQ(storedRental(server, sameDay.id).endDate, QDate(2026, 5, 3));
}
