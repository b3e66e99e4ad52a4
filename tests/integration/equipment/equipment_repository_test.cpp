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

QJsonObject itemBody(const QString &identifier, const QString &category, bool rentable, const QString &status)
{
    return QJsonObject{{u"name"_s, u"Gerät"_s},
                       {u"identifier"_s, identifier},
                       {u"category"_s, category},
                       {u"status"_s, status},
                       {u"is_rentable"_s, rentable},
                       {u"daily_rental_rate"_s, rentable ? 150 : 0},
                       {u"is_at_homebase"_s, true},
                       {u"current_site"_s, QJsonValue::Null},
                       {u"assignment_start"_s, QJsonValue::Null},
                       {u"assignment_end"_s, QJsonValue::Null},
                       {u"notes"_s, QJsonValue::Null}};
}

// The identifiers of the items that carry this test's tag, in list order.
QStringList taggedIdentifiers(const QList<EquipmentModel> &items, const QString &tag)
{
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
    const auto site = server.createRecord(u"construction_sites"_s, QJsonObject{{u"nickname"_s, tag}});
    const QString siteId = site.value(u"id"_s).toString();

    auto away = itemBody(tag + u"-2"_s, u"bagger"_s, false, u"im_einsatz"_s);
    away.insert(u"is_at_homebase"_s, false);
    away.insert(u"current_site"_s, siteId);
    away.insert(u"assignment_start"_s, u"2026-05-01"_s);
    const auto created = await(equipment.create(away));
    EXPECT_EQ(created.status, EquipmentStatus::imEinsatz);
    EXPECT_EQ(created.currentSiteId, siteId);
    EXPECT_FALSE(created.currentSite.has_value()); // writes expand nothing
    EXPECT_EQ(created.assignmentStart, QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(created.dailyRentalRate.has_value());
    await(equipment.create(itemBody(tag + u"-1"_s, u"walze"_s, true, u"verfuegbar"_s)));

    const auto all = await(equipment.getAll());
    const QUrlQuery query(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"identifier"_s);
    EXPECT_EQ(query.queryItemValue(u"expand"_s), u"current_site"_s);
    EXPECT_EQ(taggedIdentifiers(all, tag), (QStringList{tag + u"-1"_s, tag + u"-2"_s}));
    for (const auto &item : all) {
        if (item.id == created.id) {
            ASSERT_TRUE(item.currentSite.has_value());
            EXPECT_EQ(item.currentSite->nickname, tag);
        }
    }

    // the status is written in its wire form and read back
    const auto serviced = await(equipment.update(created.id, QJsonObject{{u"status"_s, u"in_wartung"_s}}));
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
    QList<QJsonObject> bodies{
        itemBody(tag + u"-1"_s, u"ruettelplatte"_s, true, u"verfuegbar"_s),
        itemBody(tag + u"-2"_s, u"ruettelplatte"_s, true, u"im_einsatz"_s),
        itemBody(tag + u"-3"_s, u"ruettelplatte"_s, false, u"verfuegbar"_s),
        itemBody(tag + u"-4"_s, u"kran"_s, true, u"verfuegbar"_s),
        itemBody(tag + u"-5"_s, quoted, true, u"verfuegbar"_s),
        itemBody(tag + u"-0"_s, u"ruettelplatte"_s, true, u"verfuegbar"_s),
    };
    server.createRecords(u"equipment"_s, bodies);

    const auto plates = await(equipment.getRentableByCategory(EquipmentCategory::ruettelplatte));
    EXPECT_EQ(taggedIdentifiers(plates, tag), (QStringList{tag + u"-0"_s, tag + u"-1"_s}));
    const QUrlQuery query(QUrl(QString::fromUtf8(proxy.requests().last().path)));
    EXPECT_EQ(query.queryItemValue(u"filter"_s, QUrl::FullyDecoded),
              u"category = 'ruettelplatte' && is_rentable = true && status = 'verfuegbar'"_s);
    EXPECT_EQ(query.queryItemValue(u"sort"_s), u"identifier"_s);
    EXPECT_EQ(query.queryItemValue(u"expand"_s), u"current_site"_s);

    // a quote matches itself and nothing more
    EXPECT_EQ(taggedIdentifiers(await(equipment.getRentableByCategory(quoted)), tag),
              QStringList{tag + u"-5"_s});
    for (const QString &hostile : {u"kran' || category != '"_s, u"kran\" || category != \""_s,
                                   u"x' || is_rentable = true || category = 'y"_s})
        EXPECT_TRUE(await(equipment.getRentableByCategory(hostile)).isEmpty()) << hostile.toStdString();

    // a text the binder cannot write fails before any request
    const auto sent = proxy.requests().size();
    EXPECT_THROW(await(equipment.getRentableByCategory(u"kran\\"_s)), pb::FilterException);
    EXPECT_EQ(proxy.requests().size(), sent);
}

TEST(EquipmentRepository, OffersOnlyActiveAndPlannedSitesByNickname)
{
    auto &server = TestServer::shared();
    SignedInClient office(u"dispatcher"_s, server);
    EquipmentRepository equipment(*office);
    const QString tag = unique(u"S"_s);
    for (const auto &[suffix, status] : QList<std::pair<QString, QString>>{{u"-c"_s, u"aktiv"_s},
                                                                           {u"-a"_s, u"geplant"_s},
                                                                           {u"-b"_s, u"pausiert"_s},
                                                                           {u"-d"_s, u"abgeschlossen"_s}})
        server.createRecord(u"construction_sites"_s,
                            QJsonObject{{u"nickname"_s, QString(tag + suffix)}, {u"status"_s, status}});
    const auto sites = await(equipment.getAssignableSites());
    QStringList offered;
    for (const auto &site : sites)
        if (site.nickname.startsWith(tag))
            offered.append(site.nickname);
    EXPECT_EQ(offered, (QStringList{tag + u"-a"_s, tag + u"-c"_s}));
}
