/*
 * Checks what EquipmentRepository asks of the server and what it makes of the answers. The
 * signed-in client talks through a recording proxy, so a test can read the query that was really
 * sent, while records needed beforehand go to the server directly and stay out of that log. The
 * server is shared, so each test marks its records with a unique tag and looks for that tag in the
 * lists it gets back.
 */
#include "core/pocketbase/filter.h"
#include "features/equipment/data/repositories/equipment_repository.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// A machine at the home yard as the form saves it; a rentable one at 150 a day.
EquipmentFormValues machine(const QString &identifier, EquipmentCategory category, bool rentable,
                            EquipmentStatus status)
{
    // A machine that is not rentable is given a rate of 0, which the first test expects to read
    // back as no rate at all.
    return {.name = u"Gerät"_s,
            .identifier = identifier,
            .category = category,
            .status = status,
            .isRentable = rentable,
            .dailyRentalRate = rentable ? 150.0 : 0.0};
}

// The status goes into the input in its wire form, not as the enum.
ConstructionSiteInput siteInput(const QString &nickname,
                                ConstructionSiteStatus status = ConstructionSiteStatus::geplant)
{
    ConstructionSiteInput input;
    input.nickname = nickname;
    input.status = wireString(status);
    return input;
}

// The identifiers of the items that carry this test's tag, in list order.
QStringList taggedIdentifiers(const QList<EquipmentModel> &items, const QString &tag)
{
    // Other tests' records may be in the same list, so they are dropped by prefix. The order is
    // kept, which lets callers check the sorting.
    QStringList identifiers;
    for (const auto &item : items)
        if (item.identifier.startsWith(tag))
            identifiers.append(item.identifier);
    return identifiers;
}

} // namespace

TEST(EquipmentRepository, ListsByEquipmentNumberWithTheSiteExpanded)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    EquipmentRepository equipment(*office);
    const QString tag = unique(u"G"_s);
    const QString siteId =
        idOf(server.createRecord(u"construction_sites"_s, constructionSiteBody(siteInput(tag), true)));

    // The machine numbered -2 is created before -1, so a list in order of creation would fail the
    // sorting check below.
    auto away = machine(tag + u"-2"_s, EquipmentCategory::bagger, false, EquipmentStatus::imEinsatz);
    away.isAtHomebase = false;
    away.currentSiteId = siteId;
    away.assignmentStart = QDate(2026, 5, 1);
    const auto created = await(equipment.create(equipmentFormBody(away)));
    EXPECT_EQ(created.status, EquipmentStatus::imEinsatz);
    EXPECT_EQ(created.currentSiteId, siteId);
    EXPECT_FALSE(created.currentSite.has_value()); // writes expand nothing
    // The form holds a plain date; it comes back as midnight UTC of that day.
    EXPECT_EQ(created.assignmentStart, QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(created.dailyRentalRate.has_value());
    await(equipment.create(equipmentFormBody(
        machine(tag + u"-1"_s, EquipmentCategory::walze, true, EquipmentStatus::verfuegbar))));

    const auto all = await(equipment.getAll());
    // Read straight after getAll, while its request is still the last one recorded.
    const QUrlQuery query(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"identifier"_s);
    EXPECT_EQ(query.queryItemValue(u"expand"_s), u"current_site"_s);
    EXPECT_EQ(taggedIdentifiers(all, tag), (QStringList{tag + u"-1"_s, tag + u"-2"_s}));
    for (const auto &item : all) {
        if (item.id == created.id) {
            // Stops the test before the site is dereferenced. The comparison above has already
            // shown that this machine is in the list.
            ASSERT_TRUE(item.currentSite.has_value());
            EXPECT_EQ(item.currentSite->nickname, tag);
        }
    }

    // the status is written in its wire form and read back
    away.status = EquipmentStatus::inWartung;
    // The form body is sent as a whole, so the site assignment set earlier goes along and has to
    // survive the change of status.
    const auto serviced = await(equipment.update(created.id, equipmentFormBody(away)));
    EXPECT_EQ(serviced.status, EquipmentStatus::inWartung);
    EXPECT_EQ(serviced.currentSiteId, siteId);
    await(equipment.remove(created.id));
    EXPECT_EQ(taggedIdentifiers(await(equipment.getAll()), tag), QStringList{tag + u"-1"_s});
}

TEST(EquipmentRepository, RentableByCategoryBindsTheCategoryIntoTheFilter)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient office(u"dispatcher"_s, server, proxy.url());
    EquipmentRepository equipment(*office);
    const QString tag = unique(u"R"_s);
    const QString quoted = u"o'"_s + tag;
    using enum EquipmentStatus;
    const auto plate = EquipmentCategory::ruettelplatte;
    // Only -1 and -0 meet the three conditions. The others miss one each: -2 is in use, -3 is not
    // rentable and -4 is of another category. Since -0 stands behind -1 here, the result also
    // shows the sorting.
    QList<QJsonObject> bodies{
        equipmentFormBody(machine(tag + u"-1"_s, plate, true, verfuegbar)),
        equipmentFormBody(machine(tag + u"-2"_s, plate, true, imEinsatz)),
        equipmentFormBody(machine(tag + u"-3"_s, plate, false, verfuegbar)),
        equipmentFormBody(machine(tag + u"-4"_s, EquipmentCategory::kran, true, verfuegbar)),
        equipmentFormBody(machine(tag + u"-0"_s, plate, true, verfuegbar)),
    };
    // a category no form offers: only a record written by hand holds it
    QJsonObject odd = equipmentFormBody(machine(tag + u"-5"_s, plate, true, verfuegbar));
    // Replaces the category with a text containing a single quote, the character that delimits
    // texts in the filter.
    odd.insert(u"category"_s, quoted);
    bodies.append(odd);
    server.createRecords(u"equipment"_s, bodies);

    const auto plates = await(equipment.getRentableByCategory(EquipmentCategory::ruettelplatte));
    EXPECT_EQ(taggedIdentifiers(plates, tag), (QStringList{tag + u"-0"_s, tag + u"-1"_s}));
    const QUrlQuery query(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    // The filter travels percent-encoded, so it is decoded fully before the comparison.
    EXPECT_EQ(query.queryItemValue(u"filter"_s, QUrl::FullyDecoded),
              u"category = 'ruettelplatte' && is_rentable = true && status = 'verfuegbar'"_s);
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"identifier"_s);
    EXPECT_EQ(query.queryItemValue(u"expand"_s), u"current_site"_s);

    // a quote matches itself and nothing more
    EXPECT_EQ(taggedIdentifiers(await(equipment.getRentableByCategory(quoted)), tag),
              QStringList{tag + u"-5"_s});
    // Pasted in unescaped, the first text would read category = 'kran' || category != '' and match
    // other categories. Bound as plain text, each names a category that no record has, so the
    // whole list is empty, not just the tagged part.
    for (const QString &hostile : {u"kran' || category != '"_s, u"kran\" || category != \""_s,
                                   u"x' || is_rentable = true || category = 'y"_s})
        EXPECT_TRUE(await(equipment.getRentableByCategory(hostile)).isEmpty()) << hostile.toStdString();

    // a text the binder cannot write fails before any request
    const auto sent = proxy.requests().size();
    // The text ends in a backslash, which would stand directly before the closing quote. The
    // unchanged request count shows that the exception comes before anything is sent.
    EXPECT_THROW(await(equipment.getRentableByCategory(u"kran\\"_s)), pb::FilterException);
    EXPECT_EQ(proxy.requests().size(), sent);
}
