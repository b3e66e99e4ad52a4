/*
 * Drives the rental list cubit against a test server and checks which states it emits and what the
 * server holds afterwards. Rentals are created directly on the server, the cubit loads or changes
 * them through a repository signed in as a dispatcher, and a recorder on its change signal
 * collects the states. From a loaded list an action is followed by a reload; from a cubit that has
 * loaded nothing it emits no state. States emitted before the recorder is attached are not
 * counted.
 */
#include "features/equipment/data/repositories/equipment_repository.h"
#include "features/equipment_rentals/data/repositories/equipment_rental_repository.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "support/seed_fleet.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Every state the cubit goes through, in order.
struct Recorder {
    QList<EquipmentRentalListState> states;
    // The connection captures this object by address and ends only with the cubit, so a recorder
    // must stay where it was built and outlive the last change.
    explicit Recorder(EquipmentRentalListCubit &cubit)
    {
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this, &cubit] { states.append(cubit.state()); });
    }
};

// The result points into the given state and is good only as long as that state exists. Null means
// either that the list is not loaded or that no rental has this id.
const EquipmentRentalModel *find(const EquipmentRentalListState &state, const QString &id)
{
    const auto *loaded = std::get_if<EquipmentRentalListLoaded>(&state);
    if (!loaded)
        return nullptr;
    for (const auto &rental : loaded->rentals)
        if (rental.id == id)
            return &rental;
    return nullptr;
}

} // namespace

TEST(EquipmentRentalListCubit, AnActionClearsTheFilterWithItsReloadAndAFailureStaysAnError)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    auto repository = std::make_shared<EquipmentRentalRepository>(*office);
    ClientFormValues client;
    client.name = unique(u"F"_s);
    const QString clientId = idOf(server.createRecord(u"clients"_s, clientFormBody(client)));
    const QString id = idOf(server.createRecord(
        u"equipment_rentals"_s,
        rentalBody({.clientId = clientId, .startDate = QDate(2029, 3, 1), .endDate = QDate(2029, 3, 4)})));

    auto cubit = std::make_shared<EquipmentRentalListCubit>(repository,
                                                            std::make_shared<EquipmentRepository>(*office));
    // before anything is loaded a filter does nothing
    cubit->filterByStatus(RentalStatus::approved);
    EXPECT_TRUE(std::holds_alternative<EquipmentRentalListInitial>(cubit->state()));
    await(cubit->loadRentals());
    ASSERT_NE(find(cubit->state(), id), nullptr);

    Recorder recorder(*cubit);
    cubit->filterByStatus(RentalStatus::pending);
    cubit->filterByStatus(RentalStatus::pending); // the same filter again changes nothing
    EXPECT_EQ(recorder.states.size(), 1);
    const auto refusal = await(cubit->rejectRental(id));
    EXPECT_FALSE(refusal.has_value());
    // One state comes from the filter and two from the rejection; a second filter call that
    // emitted as well would make it four.
    ASSERT_EQ(recorder.states.size(), 3); // filtered, loading, loaded
    EXPECT_TRUE(std::holds_alternative<EquipmentRentalListLoading>(recorder.states.at(1)));
    const auto &reloaded = std::get<EquipmentRentalListLoaded>(cubit->state());
    EXPECT_FALSE(reloaded.statusFilter.has_value());
    ASSERT_NE(find(cubit->state(), id), nullptr);
    EXPECT_EQ(find(cubit->state(), id)->status, RentalStatus::rejected);

    // a refused change ends in the error with the server's text, and nothing is read again
    recorder.states.clear();
    // The rental is rejected by now and the machine id is empty too. The expected text names the
    // status, so that check has to come before the one for a missing machine.
    const auto again = await(cubit->approveRental(id, QString()));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, u"Eine Vermietung mit dem Status „Abgelehnt“ kann nicht genehmigt werden."_s);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_TRUE(std::holds_alternative<EquipmentRentalListError>(recorder.states.at(0)));
    // Filtering needs a loaded list, so in the error state the count stays at 1.
    cubit->filterByStatus(RentalStatus::pending);
    EXPECT_EQ(recorder.states.size(), 1);
}

TEST(EquipmentRentalListCubit, ADetailPagesHolderRunsItsActionWithoutReading)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    auto repository = std::make_shared<EquipmentRentalRepository>(*office);
    const QString pending = idOf(server.createRecord(
        u"equipment_rentals"_s, rentalBody({.startDate = QDate(2029, 4, 1), .endDate = QDate(2029, 4, 2)})));
    auto cubit = std::make_shared<EquipmentRentalListCubit>(repository,
                                                            std::make_shared<EquipmentRepository>(*office));
    Recorder recorder(*cubit);
    EXPECT_FALSE(await(cubit->deleteRental(pending)).has_value());
    EXPECT_TRUE(recorder.states.isEmpty());
    // Asked as admin, so 404 means the record is gone and not merely hidden from the dispatcher.
    EXPECT_EQ(server.admin("GET", u"/api/collections/equipment_rentals/records/"_s + pending).status, 404);
}
