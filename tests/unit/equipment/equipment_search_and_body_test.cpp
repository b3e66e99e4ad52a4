/*
 * Checks the equipment search, the category filter of the loaded list, the body sent from the form
 * and the counts for the stock map. Builders at the top make equipment with just the fields a test
 * needs, and identifiers() turns result lists into plain texts, so a comparison covers both the
 * selection and its order. The stock test runs groupStock on equipment and expects the same
 * counting rules as for other stock.
 */
#include "features/equipment/data/models/equipment_model.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/shared/presentation/stock_map.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// The identifier doubles as the id, so items stay distinct without a second value.
EquipmentModel item(const QString &identifier, const QString &name, EquipmentCategory category)
{
    EquipmentModel e;
    e.id = identifier;
    e.identifier = identifier;
    e.name = name;
    e.category = category;
    return e;
}

// Keeps the order of the list, which is why comparing its result also detects a reordering.
QStringList identifiers(const QList<EquipmentModel> &items)
{
    QStringList out;
    for (const auto &e : items)
        out.append(e.identifier);
    return out;
}

ConstructionSiteModel site(const QString &id, double latitude, double longitude)
{
    ConstructionSiteModel s;
    s.id = id;
    s.nickname = u"Baustelle "_s + id;
    s.latitude = latitude;
    s.longitude = longitude;
    return s;
}

// Sets the site id and the expanded site together; without a site both stay unset. Name and
// category play no part in the counting, so they are fixed.
EquipmentModel placed(const QString &identifier, bool atHome, std::optional<ConstructionSiteModel> on)
{
    EquipmentModel e = item(identifier, QString(), EquipmentCategory::bagger);
    e.isAtHomebase = atHome;
    if (on) {
        e.currentSiteId = on->id;
        e.currentSite = on;
    }
    return e;
}

} // namespace

TEST(EquipmentSearch, MatchesNameNumberOrCategoryLabelInLoadedOrder)
{
    // Names and categories are chosen so that a hit can be traced to one text: "CAT 320" does not
    // contain its label, while "Kleiner Bagger" contains the word in its name.
    const QList<EquipmentModel> loaded{item(u"EQ-001"_s, u"CAT 320"_s, EquipmentCategory::bagger),
                                       item(u"EQ-002"_s, u"Hamm HD 12"_s, EquipmentCategory::walze),
                                       item(u"EQ-003"_s, u"Kleiner Bagger"_s, EquipmentCategory::minibagger),
                                       item(u"RL-1"_s, u"Volvo L60"_s, EquipmentCategory::radlader)};
    struct Case {
        QString query;
        QStringList found;
    };
    // A query matches as a part of the text. The empty one is part of each text and therefore
    // returns the whole list, in contrast to the two blanks further down.
    const QList<Case> cases{
        {QString(), {u"EQ-001"_s, u"EQ-002"_s, u"EQ-003"_s, u"RL-1"_s}},
        {u"cat"_s, {u"EQ-001"_s}},                             // name, case ignored
        {u"eq-00"_s, {u"EQ-001"_s, u"EQ-002"_s, u"EQ-003"_s}}, // number
        {u"WALZE"_s, {u"EQ-002"_s}},               // the category's label, though no name holds it
        {u"bagger"_s, {u"EQ-001"_s, u"EQ-003"_s}}, // label "Bagger" and the name of a mini excavator
        {u"  "_s, {}},                             // not trimmed: no text holds two blanks
        {u"nichts"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The results keep the order of the loaded list and are not sorted by how well they match.
        EXPECT_EQ(identifiers(searchEquipment(loaded, c.query)), c.found);
    }
}

TEST(EquipmentListLoaded, FiltersByTheChosenCategoryOnly)
{
    EquipmentListLoaded loaded{{item(u"A"_s, {}, EquipmentCategory::bagger),
                                item(u"B"_s, {}, EquipmentCategory::kran),
                                item(u"C"_s, {}, EquipmentCategory::bagger)},
                               std::nullopt};
    // Without a chosen category the filter lets the whole list through.
    EXPECT_EQ(identifiers(loaded.filteredEquipment()), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The filtered list is worked out from the current selection on each call, so changing the
    // field is enough and the loaded items stay untouched.
    loaded.selectedCategory = EquipmentCategory::bagger;
    EXPECT_EQ(identifiers(loaded.filteredEquipment()), (QStringList{u"A"_s, u"C"_s}));
    // A category that no item has gives an empty list and does not fall back to showing
    // everything.
    loaded.selectedCategory = EquipmentCategory::walze;
    EXPECT_TRUE(loaded.filteredEquipment().isEmpty());
}

TEST(EquipmentFormBody, WritesElevenKeysWithNullsForWhatIsAbsent)
{
    // Just name and number are filled in, so the checks below show the defaults of the form: a
    // bagger, available, not rentable and at the home yard.
    EquipmentFormValues plain;
    plain.name = u"CAT"_s;
    plain.identifier = u"EQ-1"_s;
    const QJsonObject bare = equipmentFormBody(plain);
    // The number of keys is the same with and without values, because absent ones are sent as null
    // or, for the rate, as 0.
    EXPECT_EQ(bare.size(), 11);
    EXPECT_EQ(bare.value(u"category"_s).toString(), u"bagger"_s);
    EXPECT_EQ(bare.value(u"status"_s).toString(), u"verfuegbar"_s);
    EXPECT_FALSE(bare.value(u"is_rentable"_s).toBool());
    EXPECT_EQ(bare.value(u"daily_rental_rate"_s).toDouble(), 0);
    EXPECT_TRUE(bare.value(u"is_at_homebase"_s).toBool());
    // These four have no value in an untouched form. They must be present as null, since value()
    // also yields something other than null for a key that is missing.
    for (const auto &key : {u"current_site"_s, u"assignment_start"_s, u"assignment_end"_s, u"notes"_s})
        EXPECT_TRUE(bare.value(key).isNull()) << key.toStdString();

    // Starts from the plain form and changes what an item on a site needs. With the home flag off,
    // the chosen site reaches the body.
    EquipmentFormValues away = plain;
    away.status = EquipmentStatus::inWartung;
    away.isAtHomebase = false;
    away.currentSiteId = u"site1"_s;
    away.assignmentStart = QDate(2026, 6, 30);
    away.assignmentEnd = QDate(2026, 6, 1); // before the start: written as given
    const QJsonObject body = equipmentFormBody(away);
    EXPECT_EQ(body.value(u"status"_s).toString(), u"in_wartung"_s);
    EXPECT_EQ(body.value(u"current_site"_s).toString(), u"site1"_s);
    EXPECT_EQ(body.value(u"assignment_start"_s).toString(), u"2026-06-30"_s);
    EXPECT_EQ(body.value(u"assignment_end"_s).toString(), u"2026-06-01"_s);
}

TEST(EquipmentStock, CountsHomeSitesAndTotalInOnePass)
{
    const auto north = site(u"n"_s, 51.4, 12.3);
    const auto south = site(u"s"_s, 51.2, 12.4);
    struct Case {
        const char *what;
        QList<EquipmentModel> items;
        int atHome, onSites, total;
        QList<int> groupCounts; // in the order of their first items
    };
    // Home is decided before the site, so an item with both makes no group. In the mixed case the
    // items stand on south, north and south: south was seen first and holds two, which gives {2,
    // 1}.
    const QList<Case> cases{
        {"empty", {}, 0, 0, 0, {}},
        {"three on one site",
         {placed(u"1"_s, false, north), placed(u"2"_s, false, north), placed(u"3"_s, false, north)},
         0,
         3,
         3,
         {3}},
        {"two sites keep first-seen order",
         {placed(u"1"_s, false, south), placed(u"2"_s, false, north), placed(u"3"_s, false, south)},
         0,
         3,
         3,
         {2, 1}},
        {"at home with a site counts at home only", {placed(u"1"_s, true, north)}, 1, 0, 1, {}},
        {"neither home nor on an expanded site counts in the total only",
         {placed(u"1"_s, false, std::nullopt)},
         0,
         0,
         1,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same function as for containers; it works here on a list of equipment.
        const StockMapCounts counts = groupStock(c.items);
        EXPECT_EQ(counts.home, c.atHome);
        EXPECT_EQ(counts.onSites, c.onSites);
        EXPECT_EQ(counts.total, c.total);
        QList<int> groupCounts;
        for (const auto &group : counts.groups)
            groupCounts.append(group.count);
        EXPECT_EQ(groupCounts, c.groupCounts);
    }
    // The case table compares just the group sizes, so this checks which site stands in which
    // group. South comes first because its item does, although "n" sorts before "s".
    const auto twoSites = groupStock(QList{placed(u"1"_s, false, south), placed(u"2"_s, false, north)});
    // Ends the test if a group is missing, because at() must not be called with an index outside
    // the list.
    ASSERT_EQ(twoSites.groups.size(), 2);
    EXPECT_EQ(twoSites.groups.at(0).site.id, u"s"_s);
    EXPECT_EQ(twoSites.groups.at(0).site.latitude, 51.2);
}
