/*
 * Checks the rules behind the weighing flow: which step is shown, when a record counts as changed,
 * how numbers and plates are read, and how notes, order search, line totals and request ids come
 * out. Several tests run a table of cases through one function and attach the case name or the
 * input to a failure, so a new rule is usually one more row. Records and plates come from two
 * small builders that set only what these rules look at. No test depends on another or on their
 * order.
 */
#include "features/weighing/domain/weighing_calculation.h"
#include "features/weighing/domain/weighing_visit_rules.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace weighingflow;

namespace
{

// The fixed id w1 is what the sync key test expects at the start of its key; fields other than id
// and status keep their defaults.
WeighingRecordModel record(WeighingStatus status)
{
    WeighingRecordModel r;
    r.id = u"w1"_s;
    r.status = status;
    return r;
}

// nullopt leaves a relation unset, while an empty string is stored as given, which lets a test
// tell the two apart.
NumberPlateModel plate(const QString &text, std::optional<QString> client = std::nullopt,
                       std::optional<QString> site = std::nullopt)
{
    NumberPlateModel p;
    p.numberPlate = text;
    p.client = std::move(client);
    p.constructionSite = std::move(site);
    return p;
}

} // namespace

// A stored receipt is decisive and gives 3 whatever the record says. Without one, no record gives
// 0, a record still weighed in gives 1 and the other statuses give 2, so a cancelled weighing
// lands on the same step as a completed one.
TEST(WeighingFlowRules, StepFollowsTheReceiptAndTheCurrentRecord)
{
    struct Case {
        const char *name;
        std::optional<WeighingRecordModel> current;
        bool receipt;
        int step;
    };
    const Case cases[] = {
        {"nothing yet", std::nullopt, false, 0},
        {"weighed in", record(WeighingStatus::weighedIn), false, 1},
        {"completed", record(WeighingStatus::completed), false, 2},
        {"invoiced without its offer", record(WeighingStatus::invoiced), false, 2},
        {"cancelled", record(WeighingStatus::cancelled), false, 2},
        {"stored receipt", record(WeighingStatus::completed), true, 3},
        {"receipt wins over an open record", record(WeighingStatus::weighedIn), true, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stepFor(c.current, c.receipt), c.step) << c.name;
}

TEST(WeighingFlowRules, SyncKeyChangesWithUpdateTimeAndRevisionOnly)
{
    WeighingRecordModel base = record(WeighingStatus::weighedIn);
    // Set in UTC so that the expected key does not depend on the machine's time zone.
    base.updated = QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
    base.revision = 4;
    EXPECT_EQ(syncKey(base), u"w1:2026-03-29T01:30:00.000Z:4"_s);

    struct Case {
        const char *name;
        std::function<void(WeighingRecordModel &)> change;
        bool sameKey;
    };
    // Moving the time to offset +01:00 turns 01:30 into 02:30 but keeps the instant, so the key
    // has to be built from UTC. The added millisecond must show, so the time cannot be cut to
    // seconds.
    const Case cases[] = {
        {"typed fields on the screen do not count", [](auto &r) { r.numberPlate = u"B-X 1"_s; }, true},
        {"the same instant in another zone", [](auto &r) { r.updated = r.updated.toOffsetFromUtc(3600); },
         true},
        {"one millisecond later", [](auto &r) { r.updated = r.updated.addMSecs(1); }, false},
        {"next revision", [](auto &r) { r.revision = 5; }, false},
        {"another record", [](auto &r) { r.id = u"w2"_s; }, false},
    };
    for (const auto &c : cases) {
        // A fresh copy per case keeps one change from leaking into the next.
        WeighingRecordModel changed = base;
        c.change(changed);
        EXPECT_EQ(syncKey(changed) == syncKey(base), c.sameKey) << c.name;
    }
}

TEST(WeighingFlowRules, NumbersReadWithCommaOrPoint)
{
    EXPECT_EQ(number(u" 24,38 "_s), 24.38);
    EXPECT_EQ(number(u"24.38"_s), 24.38);
    // Text that is no number gives nullopt, not 0, so callers can tell a missing weight from a
    // real zero.
    EXPECT_EQ(number(u""_s), std::nullopt);
    EXPECT_EQ(number(u"abc"_s), std::nullopt);
    EXPECT_EQ(commaTonnes(24.38), u"24,380"_s);
    // Three decimals are kept and half a thousandth rounds up, so 0.0005 does not show as 0,000.
    EXPECT_EQ(commaTonnes(0.0005), u"0,001"_s);
}

TEST(WeighingFlowRules, PlateChoiceFillsOnlyWhatIsUnambiguous)
{
    // Spaces, hyphens and case do not count in a plate's key: "M-XY 9" and "M XY9" are both MXY9.
    // Their client agrees, but only one names a site, so the site stays open.
    const QList<NumberPlateModel> plates{
        plate(u"B-AB 123"_s, u"c1"_s, u"s1"_s),
        plate(u"M-XY 9"_s, u"c1"_s),
        plate(u"M XY9"_s, u"c1"_s, u"s2"_s), // same key, same client
        plate(u"HH-Z 1"_s, u"c1"_s),
        plate(u"HHZ-1"_s, u"c2"_s), // same key, another client
        plate(u"K-Q 5"_s, u""_s),
    };
    struct Case {
        QString typed;
        PlateChoice choice;
    };
    const Case cases[] = {
        {u"b ab-123"_s, {u"c1"_s, u"s1"_s}},          // one plate: its client and site
        {u"MXY9"_s, {u"c1"_s, std::nullopt}},         // two plates, one client: no site
        {u"HH Z1"_s, {std::nullopt, std::nullopt}},   // two clients: none
        {u"K Q 5"_s, {std::nullopt, std::nullopt}},   // an empty client is none
        {u"X-NEW 1"_s, {std::nullopt, std::nullopt}}, // unknown plate clears
    };
    for (const auto &c : cases)
        EXPECT_EQ(choosePlate(plates, c.typed), c.choice) << c.typed.toStdString();
}

TEST(WeighingFlowRules, PlateSuggestionsMatchByKeyAndStopAtThirty)
{
    QList<NumberPlateModel> plates;
    // Gives B-AB 100 to B-AB 149, fifty plates that all match "b ab", so the limit of thirty takes
    // effect.
    for (int i = 0; i < 50; ++i)
        plates.append(plate(u"B-AB %1"_s.arg(100 + i)));
    plates.append(plate(u"M-ZZ 1"_s));
    EXPECT_EQ(plateSuggestions(plates, u"b ab"_s).size(), 30);
    // The key AB14 sits inside BAB140, so a match may start in the middle of a plate; the results
    // keep the order of the list.
    EXPECT_EQ(plateSuggestions(plates, u"ab-14"_s),
              (QStringList{u"B-AB 140"_s, u"B-AB 141"_s, u"B-AB 142"_s, u"B-AB 143"_s, u"B-AB 144"_s,
                           u"B-AB 145"_s, u"B-AB 146"_s, u"B-AB 147"_s, u"B-AB 148"_s, u"B-AB 149"_s}));
    // This plate is the 51st in the list: the limit counts matches, not plates looked at.
    EXPECT_EQ(plateSuggestions(plates, u"mzz"_s), QStringList{u"M-ZZ 1"_s});
}

TEST(WeighingFlowRules, WeighInNotesJoinImportNumberAndRemark)
{
    // The remark is trimmed before joining, and the line break appears only when both parts have
    // text. A remark of spaces alone counts as empty.
    EXPECT_EQ(weighInNotes(u"TA-77"_s, u"  Plane mitbringen "_s), u"Importauftrag TA-77\nPlane mitbringen"_s);
    EXPECT_EQ(weighInNotes(std::nullopt, u"  "_s), QString());
    EXPECT_EQ(weighInNotes(u"TA-77"_s, QString()), u"Importauftrag TA-77"_s);
}

TEST(WeighingFlowRules, TransportOrderSearchLooksAtValuesNotKeys)
{
    // Holds a nested object and a plain number as well, so the search has to cope with values that
    // are not text.
    const QJsonObject order{{u"external_number"_s, u"TA-2026-0042"_s},
                            {u"client_name"_s, u"Kieswerk Müller"_s},
                            {u"address"_s, u"Hafenstraße 4, 20457 Hamburg"_s},
                            {u"services"_s, QJsonObject{{u"absetz"_s, u"Mulde 7 m³"_s}}},
                            {u"planned_at"_s, 3}};
    struct Case {
        QString query;
        bool matches;
    };
    // An empty query keeps the order. Matching ignores case, and a key name such as client_name
    // finds nothing even though its value is searched.
    const Case cases[] = {
        {u""_s, true},
        {u"kieswerk müller"_s, true},
        {u"hafenstraße"_s, true},
        {u"0042"_s, true},
        {u"mulde 7"_s, true}, // nested values count
        {u"client_name"_s, false},
        {u"external"_s, false},
        {u"absetz"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transportOrderMatches(order, c.query), c.matches) << c.query.toStdString();
}

TEST(WeighingFlowRules, LineGrossRoundsNetAndTaxToCents)
{
    LineItemModel line;
    line.quantity = 12.26;
    line.unitPriceNet = 12.5;
    line.taxRate = 19;
    // 153.25 net, 29.1175 tax rounded to 29.12
    EXPECT_DOUBLE_EQ(WeighingCalculation::lineGross(line), 182.37);
}

TEST(WeighingFlowRules, RequestIdsAreTwentyFourSafeCharacters)
{
    // The pattern is anchored at both ends, so a longer id or one with capitals fails too; the
    // second call must give a different id.
    const QString first = newRequestId();
    EXPECT_TRUE(QRegularExpression(u"^[a-z0-9]{24}$"_s).match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, newRequestId());
}
