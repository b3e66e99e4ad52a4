/*
 * Runs the text search and the status filter over one shared list of four rentals and compares the
 * ids that come out. Comparing id lists also checks that both keep the order of the input. The
 * search takes the list directly, while the filter is asked through the loaded state, which also
 * supplies the counts.
 */
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A nullopt name leaves the whole linked record unset, not just its name empty. The client is made
// a company so that the given text is the name it is shown under.
EquipmentRentalModel rental(const QString &id, RentalStatus status, std::optional<QString> equipmentName,
                            std::optional<QString> clientName, std::optional<QString> siteName)
{
    EquipmentRentalModel r;
    r.id = id;
    r.status = status;
    if (equipmentName) {
        // The model has to be assigned before its name, since writing through an empty optional is
        // undefined.
        r.equipment = EquipmentModel{};
        r.equipment->name = *equipmentName;
    }
    if (clientName) {
        r.client = ClientModel{};
        r.client->isCompany = true;
        r.client->companyName = *clientName;
    }
    if (siteName) {
        r.constructionSite = ConstructionSiteModel{};
        r.constructionSite->nickname = *siteName;
    }
    return r;
}

QStringList idsOf(const QList<EquipmentRentalModel> &rentals)
{
    QStringList ids;
    for (const auto &r : rentals)
        ids.append(r.id);
    return ids;
}

// "Bagger" stands in a different field of each of the first three rentals: the machine, the client
// and the site. A search that forgets one field loses exactly one id.
const QList<EquipmentRentalModel> kRentals = {
    rental(u"machine"_s, RentalStatus::active, u"Bagger CAT 320"_s, u"Müller"_s, std::nullopt),
    // pending, no machine yet: found through client or site only
    rental(u"client"_s, RentalStatus::pending, std::nullopt, u"Bagger-Bau GmbH"_s, std::nullopt),
    rental(u"site"_s, RentalStatus::pending, std::nullopt, u"Schmidt"_s, u"Baggersee Nord"_s),
    rental(u"bare"_s, RentalStatus::rejected, std::nullopt, std::nullopt, std::nullopt),
};

} // namespace

TEST(RentalSearch, MatchesMachineClientOrSiteIgnoringCase)
{
    // An empty query keeps the whole list, even the rental without any text. "bau " matches inside
    // "Bagger-Bau GmbH", but "nord " finds nothing because "Baggersee Nord" ends without a blank.
    const struct {
        QString query;
        QStringList found;
    } cases[] = {
        {u""_s, {u"machine"_s, u"client"_s, u"site"_s, u"bare"_s}},
        {u"bagger"_s, {u"machine"_s, u"client"_s, u"site"_s}},
        {u"BAGGER"_s, {u"machine"_s, u"client"_s, u"site"_s}},
        {u"cat"_s, {u"machine"_s}},
        {u"müller"_s, {u"machine"_s}},
        {u"bau "_s, {u"client"_s}}, // not trimmed: the blank must be there
        {u"nord "_s, {}},
        {u"see"_s, {u"site"_s}},
        {u"unbekannt"_s, {}}, // the word shown for no client is no text of the rental
    };
    for (const auto &c : cases)
        EXPECT_EQ(idsOf(searchRentals(kRentals, c.query)), c.found) << c.query.toStdString();
}

TEST(RentalListLoaded, FiltersByStatusWhileCountingAll)
{
    const struct {
        std::optional<RentalStatus> filter;
        QStringList shown;
    } cases[] = {
        {std::nullopt, {u"machine"_s, u"client"_s, u"site"_s, u"bare"_s}},
        {RentalStatus::pending, {u"client"_s, u"site"_s}},
        {RentalStatus::approved, {}},
        {RentalStatus::rejected, {u"bare"_s}},
    };
    for (const auto &c : cases) {
        // The counts must be the same for each filter: with approved chosen the list is empty, yet
        // two rentals are still counted as pending.
        const EquipmentRentalListLoaded loaded(kRentals, c.filter);
        EXPECT_EQ(idsOf(loaded.filteredRentals()), c.shown);
        EXPECT_EQ(loaded.pendingCount(), 2);
        EXPECT_EQ(loaded.approvedCount(), 0);
        EXPECT_EQ(loaded.activeCount(), 1);
        EXPECT_EQ(loaded.completedCount(), 0);
        EXPECT_EQ(loaded.rejectedCount(), 1);
    }
}
