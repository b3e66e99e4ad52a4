/*
 * Covers the offer document from reading and writing its JSON to its sums, its check and its
 * copies. Small helpers build a valid row, and a test then changes only what it is about. Reading
 * refuses a wrong version or type with an exception but fills missing row keys with defaults,
 * while faults in the content of a document are returned as texts by errors(). Amounts are rounded
 * to cents row by row before they are added, and the expected totals rest on that order.
 */
#include "features/offer_builder/domain/offer_document.h"
#include "features/shared/data/models/offer_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace
{

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The kind stays at its default, which is position, and the other defaults make a row that passes
// the check once it has a price. Each call draws a new id, so two rows made with the same
// arguments are not equal.
OfferEntry position(double quantity, std::optional<double> price, double taxRate = 19, bool optional = false)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.text = u"Leistung"_s;
    entry.unit = u"Stk"_s;
    entry.quantity = quantity;
    entry.price = price;
    entry.taxRate = taxRate;
    entry.optional = optional;
    return entry;
}

// Quantity, unit and price keep their defaults, as a section or text row takes no part in the
// sums.
OfferEntry row(const QString &kind, const QString &text = u"Abschnitt"_s)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.kind = kind;
    entry.text = text;
    return entry;
}

// Turns the outcome of reading into one text so that success and both kinds of error fit in a
// single table. An exception of another type is not caught and fails the test.
QString refusal(const QByteArray &json)
{
    try {
        OfferDocument::fromJson(object(json));
    } catch (const FormatError &error) {
        return u"format: "_s + QString::fromUtf8(error.what());
    } catch (const JsonTypeError &error) {
        return u"type: "_s + error.key();
    }
    return u"gelesen"_s;
}

} // namespace

TEST(OfferDocument, AFullDocumentSurvivesTheRoundTripWithEveryKeyInOrder)
{
    // Sets each optional part of a row, with one measurement without a depth and one with it, so
    // that the round trip meets both forms.
    OfferEntry measured = position(12.5, 3.2, 7, true);
    measured.source = u"articles:abc"_s;
    measured.measurements = {{2.5, 5, std::nullopt}, {1, 2, 0.5}};
    OfferEntry unpriced = position(1, std::nullopt);
    unpriced.kind = u"note"_s; // unknown kinds are kept as they are
    const OfferDocument document{{measured, row(offer_kind::section, u"Erdarbeiten\nTeil 2"_s), unpriced}};

    const QJsonObject json = document.toJson();
    EXPECT_EQ(json.value(u"version"_s), QJsonValue(1));
    const QJsonObject first = json.value(u"rows"_s).toArray().at(0).toObject();
    // A missing depth or price is written as null and its key is not left out, so a row has the
    // same keys whatever it contains.
    EXPECT_EQ(first.keys().size(), 10);
    EXPECT_EQ(first.value(u"measurements"_s).toArray().at(0).toObject().value(u"depth"_s),
              QJsonValue(QJsonValue::Null));
    EXPECT_TRUE(json.value(u"rows"_s).toArray().at(2).toObject().value(u"price"_s).isNull());

    // through the text form, as the server and the store keep it
    const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    EXPECT_EQ(OfferDocument::fromJson(reread), document);
}

TEST(OfferDocument, VersionAndTypesDecideWhetherADocumentIsRead)
{
    // The version must be the number 1; the text "1" is refused like a missing version, while 1.0
    // is the same JSON number. A type error names the key at fault, and for a list with a wrong
    // element that is the key of the list. Missing or null rows read as an empty document, but a
    // measurement without a width is refused, because length and width have no default.
    const struct {
        QByteArray json;
        QString outcome;
    } cases[] = {
        {R"({"version":2,"rows":[]})", u"format: Unbekannte Angebotsversion"_s},
        {R"({"rows":[]})", u"format: Unbekannte Angebotsversion"_s},
        {R"({"version":"1","rows":[]})", u"format: Unbekannte Angebotsversion"_s},
        {R"({"version":1})", u"gelesen"_s},
        {R"({"version":1.0,"rows":[]})", u"gelesen"_s},
        {R"({"version":1,"rows":null})", u"gelesen"_s},
        {R"({"version":1,"rows":{}})", u"type: rows"_s},
        {R"({"version":1,"rows":[1]})", u"type: rows"_s},
        {R"({"version":1,"rows":[{"quantity":"2"}]})", u"type: quantity"_s},
        {R"({"version":1,"rows":[{"text":5}]})", u"type: text"_s},
        {R"({"version":1,"rows":[{"price":"10"}]})", u"type: price"_s},
        {R"({"version":1,"rows":[{"id":7}]})", u"type: id"_s},
        {R"({"version":1,"rows":[{"measurements":[{"length":2}]}]})", u"type: width"_s},
        {R"({"version":1,"rows":[{"measurements":[{"length":2,"width":1,"depth":"x"}]}]})", u"type: depth"_s},
        {R"({"version":1,"rows":[{"measurements":[3]}]})", u"type: measurements"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.json), c.outcome) << c.json.constData();
}

TEST(OfferDocument, MissingKeysTakeTheirDefaults)
{
    // Three rows: one without any key, one with a mix of missing, null and wrongly typed values,
    // and one that is really optional.
    const auto document = OfferDocument::fromJson(object(R"({"version":1,"rows":[{},
        {"optional":"true","quantity":2,"taxRate":null,"measurements":[{"length":2,"width":3}]},
        {"optional":true}]})"));
    ASSERT_EQ(document.rows.size(), 3);
    const OfferEntry &empty = document.rows.at(0);
    // The id is random when it is missing, so only its form can be checked. It is then copied into
    // the expected row to compare all the rest with a default entry.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(empty.id).hasMatch()) << empty.id.toStdString();
    OfferEntry expected;
    expected.id = empty.id;
    EXPECT_EQ(empty, expected);
    EXPECT_EQ(empty.kind, u"position"_s);
    EXPECT_EQ(empty.quantity, 1.0);
    EXPECT_EQ(empty.taxRate, 19.0);
    EXPECT_FALSE(empty.price.has_value());

    EXPECT_FALSE(document.rows.at(1).optional); // only the JSON value true counts
    EXPECT_EQ(document.rows.at(1).quantity, 2.0);
    // A tax rate of null is treated like a missing one and becomes 19.
    EXPECT_EQ(document.rows.at(1).taxRate, 19.0);
    EXPECT_EQ(document.rows.at(1).measurements, (QList<OfferMeasurement>{{2, 3, std::nullopt}}));
    EXPECT_TRUE(document.rows.at(2).optional);
    // Rows without an id must not end up sharing one.
    EXPECT_NE(document.rows.at(0).id, document.rows.at(2).id);
}

// The unit cost is required, while a missing or null markup becomes 0. A markup of the wrong type
// is still refused and not replaced by the default.
TEST(OfferDocument, CostingsReadWithTheirDefaultsAndSuggestAPrice)
{
    EXPECT_EQ(OfferCost::fromJson(object(R"({"unitCost":10})")), (OfferCost{10, 0}));
    EXPECT_EQ(OfferCost::fromJson(object(R"({"unitCost":10,"markup":null})")), (OfferCost{10, 0}));
    EXPECT_THROW(OfferCost::fromJson(object(R"({"markup":5})")), JsonTypeError);
    EXPECT_THROW(OfferCost::fromJson(object(R"({"unitCost":1,"markup":"5"})")), JsonTypeError);
    // The markup is a percentage on the cost: 12.34 * 1.25 is 15.425. A negative markup lowers the
    // price, so 8 with -50 gives 4.0.
    const OfferCost cost{12.34, 25};
    EXPECT_EQ(OfferCost::fromJson(cost.toJson()), cost);
    EXPECT_EQ(cost.toJson().keys(), (QStringList{u"markup"_s, u"unitCost"_s}));
    EXPECT_DOUBLE_EQ(cost.suggestedPrice(), 15.43); // 15.425 rounds up
    EXPECT_DOUBLE_EQ((OfferCost{8, -50}).suggestedPrice(), 4.0);
}

TEST(OfferDocument, MoneyRoundsHalfCentsUpEvenBelowTheirFloatingPointValue)
{
    // 1.005 has no exact binary form and is stored slightly too low, so plain rounding of
    // 100.4999... cents would give 1.00. The correction for this must stay tiny, as 1.004999 still
    // has to give 1.0. Half cents go up towards the larger number, so -1.005 becomes -1.0 while
    // -1.006 becomes -1.01.
    const struct {
        double amount;
        double rounded;
    } cases[] = {{1.005, 1.01}, {0.335 * 3, 1.01}, {2.675, 2.68},   {1.004999, 1.0},
                 {0, 0},        {-1.005, -1.0},    {-1.006, -1.01}, {1234567.891, 1234567.89}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(offerMoney(c.amount), c.rounded) << c.amount;
}

TEST(OfferDocument, TotalsRoundEachRowAndLeaveOutOptionalAndOtherRows)
{
    // 3 * 0.335 is 1.005, which the row itself already rounds to 1.01.
    EXPECT_DOUBLE_EQ(position(3, 0.335).net(), 1.01);

    // The tax is 1.90 for the first row and 0.0095, rounded to 0.01, for the second. Together that
    // is 1.91, and 10.05 + 1.91 gives the gross 11.96.
    const OfferDocument two{{position(1, 10), position(1, 0.05)}};
    EXPECT_DOUBLE_EQ(two.rows.at(0).tax(), 1.90);
    EXPECT_DOUBLE_EQ(two.rows.at(1).tax(), 0.01);
    EXPECT_DOUBLE_EQ(two.net(), 10.05);
    EXPECT_DOUBLE_EQ(two.tax(), 1.91); // the sum of row taxes, not 19 % of 10.05
    EXPECT_DOUBLE_EQ(two.gross(), 11.96);

    // Adds three rows that must not change the sums: an optional position, a text and a position
    // without a price.
    OfferDocument more = two;
    more.rows.append(position(2, 100, 19, true));
    more.rows.append(row(offer_kind::text, u"Hinweis"_s));
    more.rows.append(position(5, std::nullopt));
    EXPECT_DOUBLE_EQ(more.rows.at(2).net(), 200.0); // an optional position has its own amount
    EXPECT_EQ(more.rows.at(3).net(), 0.0);
    // The position without a price is counted as included although it adds nothing; the optional
    // position and the text are not.
    EXPECT_EQ(more.included().size(), 3);
    EXPECT_DOUBLE_EQ(more.net(), 10.05);
    EXPECT_DOUBLE_EQ(more.tax(), 1.91);
    EXPECT_DOUBLE_EQ(more.gross(), 11.96);

    OfferEntry other = position(2, 50);
    other.kind = u"note"_s; // behaves like a text row
    // Quantity and price are set, 2 * 50, but a kind other than position has no amount.
    EXPECT_EQ(other.net(), 0.0);
}

TEST(OfferDocument, SectionTotalsStopAtTheNextSection)
{
    // By index the rows are section A at 0, positions at 1, 2 and 4, a text at 3, the sections B
    // and C at 5 and 6, and the last position at 7.
    const OfferDocument document{{row(offer_kind::section, u"A"_s), position(2, 10),
                                  position(1, 99, 19, true), row(offer_kind::text, u"Hinweis"_s),
                                  position(1, 0.5), row(offer_kind::section, u"B"_s),
                                  row(offer_kind::section, u"C"_s), position(3, 1.5)}};
    // The sum starts after the given row and ends before the next section. For A that is 2 * 10 +
    // 0.5 = 20.5, without the optional 99. Index 1 is no section, so only the 0.5 after it
    // remains. B is followed directly by C and gives 0, C gives 3 * 1.5 = 4.5, and an index of -1
    // gives 0.
    const struct {
        qsizetype index;
        double net;
    } cases[] = {{0, 20.5}, {1, 0.5}, {5, 0}, {6, 4.5}, {7, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(document.sectionNet(c.index), c.net) << c.index;
}

TEST(OfferDocument, TheCheckReportsEveryFaultInRowOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Breaks each checked field of a position at once. Text and unit hold only white space, which
    // has to count as missing.
    OfferEntry blank = position(0, -1, 101);
    blank.text = u"  \n"_s;
    blank.unit = u" "_s;
    // The message about the whole document comes first, then the rows in order, each with text,
    // quantity, unit, price and tax. Numbers start at 1 and count rows of all kinds, so the blank
    // position after a text is number 2. Optional positions need a valid price too. A price of 0,
    // a quantity of 0.01 and tax rates of 0 and 100 are still valid.
    const struct {
        const char *name;
        OfferDocument document;
        QStringList errors;
    } cases[] = {
        {"valid with the limits",
         {{position(0.01, 0, 0), position(1, 5, 100), row(offer_kind::section)}},
         {}},
        {"empty", {}, {u"Mindestens eine enthaltene Position hinzufügen."_s}},
        {"only optional",
         {{position(1, 5, 19, true), position(1, std::nullopt, 19, true)}},
         {u"Mindestens eine enthaltene Position hinzufügen."_s,
          u"Position 2: Preis fehlt oder ist ungültig."_s}},
        {"everything wrong in one row",
         {{row(offer_kind::text, u""_s), blank}},
         {u"Zeile 1: Text fehlt."_s, u"Zeile 2: Text fehlt."_s,
          u"Position 2: Menge muss größer als 0 sein."_s, u"Position 2: Einheit fehlt."_s,
          u"Position 2: Preis fehlt oder ist ungültig."_s, u"Position 2: Steuersatz ist ungültig."_s}},
        {"numbers that are not finite",
         {{position(nan, inf), position(inf, 1, nan), position(1, nan, -0.5)}},
         {u"Position 1: Menge muss größer als 0 sein."_s, u"Position 1: Preis fehlt oder ist ungültig."_s,
          u"Position 2: Menge muss größer als 0 sein."_s, u"Position 2: Steuersatz ist ungültig."_s,
          u"Position 3: Preis fehlt oder ist ungültig."_s, u"Position 3: Steuersatz ist ungültig."_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.document.errors(), c.errors) << c.name;
}

TEST(OfferDocument, OlderLinesBecomePositionsWithTheirDescriptionOrName)
{
    // An empty description and a missing one both fall back to the name; only the second line has
    // a text of its own, "Abholung".
    const QList<LineItemModel> lines{{u"Container"_s, u""_s, 2, u"Stk"_s, 80, 19},
                                     {u"Container"_s, u"Abholung"_s, 1.5, u"t"_s, 12.5, 7},
                                     {u"Miete"_s, std::nullopt, 3, u"Tag"_s, -5, 0}};
    const auto document = OfferDocument::fromLegacy(lines);
    ASSERT_EQ(document.rows.size(), 3);
    const QStringList texts{document.rows.at(0).text, document.rows.at(1).text, document.rows.at(2).text};
    EXPECT_EQ(texts, (QStringList{u"Container"_s, u"Abholung"_s, u"Miete"_s}));
    const OfferEntry &second = document.rows.at(1);
    EXPECT_EQ(second.kind, u"position"_s);
    EXPECT_EQ(second.unit, u"t"_s);
    EXPECT_EQ(second.quantity, 1.5);
    EXPECT_EQ(second.price, 12.5);
    EXPECT_EQ(second.taxRate, 7.0);
    EXPECT_FALSE(second.optional);
    EXPECT_FALSE(second.source.has_value());
    EXPECT_TRUE(second.measurements.isEmpty());
    // A tax rate of 0 in the old line is a real value and must not turn into the default of 19.
    EXPECT_EQ(document.rows.at(2).taxRate, 0.0);
    EXPECT_NE(document.rows.at(0).id, document.rows.at(1).id);
}

// Needed when rows are used a second time: the copy's rows must be told apart from those they came
// from.
TEST(OfferDocument, InstantiateChangesTheIdsOnly)
{
    OfferEntry measured = position(2, 10, 7, true);
    measured.source = u"offer_blocks:xyz"_s;
    measured.measurements = {{1, 2, 3}};
    const OfferDocument original{{measured, row(offer_kind::section), position(1, std::nullopt)}};
    const OfferDocument copy = original.instantiate();
    // Has to stop the test on failure, as the loop uses one index for both lists.
    ASSERT_EQ(copy.rows.size(), original.rows.size());
    for (qsizetype i = 0; i < copy.rows.size(); ++i) {
        EXPECT_NE(copy.rows.at(i).id, original.rows.at(i).id);
        // Puts the original id back into the copied row and compares whole rows, so a change to
        // some other field would show without listing them all.
        OfferEntryChanges sameId;
        sameId.id = original.rows.at(i).id;
        EXPECT_EQ(copy.rows.at(i).copyWith(sameId), original.rows.at(i));
    }
}

TEST(OfferDocument, CopyWithReplacesTheGivenFieldsAndKeepsKindAndSource)
{
    OfferEntry entry = position(2, 10);
    entry.kind = offer_kind::section;
    entry.source = u"articles:a"_s;
    // An empty set of changes must give back an equal row, including its id.
    EXPECT_EQ(entry.copyWith({}), entry);
    OfferEntryChanges changes;
    changes.text = u"Neu"_s;
    changes.quantity = 4;
    changes.price = 3;
    changes.optional = true;
    changes.measurements = QList<OfferMeasurement>{{1, 1, std::nullopt}};
    const OfferEntry changed = entry.copyWith(changes);
    EXPECT_EQ(changed.text, u"Neu"_s);
    EXPECT_EQ(changed.quantity, 4.0);
    EXPECT_EQ(changed.price, 3.0);
    EXPECT_TRUE(changed.optional);
    EXPECT_EQ(changed.kind, offer_kind::section);
    EXPECT_EQ(changed.source, entry.source);
    EXPECT_EQ(changed.unit, entry.unit);
    // An unset price in the changes means "keep it", so removing a price needs its own flag. The
    // flag wins even when a new price is given with it.
    OfferEntryChanges unpriced;
    unpriced.price = 5;
    unpriced.clearPrice = true;
    EXPECT_FALSE(entry.copyWith(unpriced).price.has_value());
}

TEST(OfferDocument, TypedNumbersTakeACommaOrAPointButNoThousandsSeparator)
{
    // Blanks around the number are ignored, blanks inside are not. A single point is a decimal
    // point, so "1.234" is 1.234 and not 1234, and a mix such as "1.234,50" is refused, not
    // guessed at. Exponents are accepted, but the names of special values, hexadecimal input and
    // digits outside ASCII are not.
    const struct {
        QString text;
        std::optional<double> value;
    } cases[] = {{u"12,5"_s, 12.5}, {u" 12.5 "_s, 12.5}, {u"-3"_s, -3},       {u"+0,25"_s, 0.25},
                 {u"1e3"_s, 1000},  {u"2,5E-1"_s, 0.25}, {u"1.234"_s, 1.234}, {u"1.234,50"_s, {}},
                 {u""_s, {}},       {u"abc"_s, {}},      {u"12 5"_s, {}},     {u"1,2,3"_s, {}},
                 {u"NaN"_s, {}},    {u"Infinity"_s, {}}, {u"0x10"_s, {}},     {u"\u0663"_s, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(offerNumber(c.text), c.value) << c.text.toStdString();
}

// Sixteen hex digits hold 64 bits, so a repeat among 200 well drawn ids is practically impossible
// and would point to a generator that is not random enough.
TEST(OfferDocument, RowIdsAreSixteenHexDigitsAndDoNotRepeat)
{
    QSet<QString> seen;
    const QRegularExpression form(u"^[0-9a-f]{16}$"_s);
    for (int i = 0; i < 200; ++i) {
        const QString id = newOfferRowId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}
