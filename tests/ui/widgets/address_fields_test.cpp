// The address part the client, site, booking and rental forms share: what it takes over from
// another record, what it reads back and when the save may go on.
#include "core/map/location_picker_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_field.h"
#include "core/widgets/notices.h"
#include "features/shared/presentation/address_fields.h"
#include "widget_helpers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using widgettest::settle;

namespace
{

// A form with the address part on it, in a window of its own. The order of the members matters:
// the form is built with the window as its parent and the address part on the form, so the window
// has to be declared first. On the way out the address part goes first and the window last, taking
// the form with it as its child.
struct Shown {
    explicit Shown(AddressFieldsOptions options, QVariantMap initial = {},
                   std::optional<GeoPoint> position = std::nullopt)
        : form(new Form(std::move(initial), &window)),
          address(form, MapSettings::fromBuild(), std::move(options), position)
    {
        // No layout places the form in the window, so it gets the window's size by hand.
        window.resize(800, 900);
        form->resize(800, 900);
        window.show();
        settle();
    }
    QWidget window;
    Form *form;
    AddressFields address;
};

// Country, Regierungsbezirk and Kreis are absent on purpose: the absent Kreis shows what taking
// over does to a field the source has no value for.
const Address stored{.street = u"Hauptstraße"_s,
                     .houseNumber = u"12a"_s,
                     .postalCode = u"04109"_s,
                     .city = u"Leipzig"_s,
                     .ortsteil = u"Zentrum"_s,
                     .latitude = 51.34,
                     .longitude = 12.37,
                     .country = std::nullopt,
                     .bundesland = u"Sachsen"_s,
                     .regierungsbezirk = std::nullopt,
                     .kreis = std::nullopt};

} // namespace

TEST(AddressFields, TakesOverAnAddressAsEachFormKindKeepsIt)
{
    Address unplaced = stored;
    // Zero coordinates instead of absent ones: whether they count as a place depends on
    // zeroIsNoPosition.
    unplaced.latitude = 0;
    unplaced.longitude = 0;
    Address withoutNumber = stored;
    withoutNumber.houseNumber = u""_s;
    // One row per kind of takeover: the options of the receiving form, the source, whether its
    // house number is wanted, and the street and position expected afterwards.
    struct Case {
        const char *name;
        AddressFieldsOptions options;
        Address from;
        bool withHouseNumber;
        QString street;
        std::optional<GeoPoint> position;
    };
    const Case cases[] = {
        {"a client into a delivery place", {}, stored, true, u"Hauptstraße 12a"_s, GeoPoint{51.34, 12.37}},
        {"a site into a delivery place", {}, stored, false, u"Hauptstraße"_s, GeoPoint{51.34, 12.37}},
        {"an empty house number adds no blank",
         {},
         withoutNumber,
         true,
         u"Hauptstraße"_s,
         GeoPoint{51.34, 12.37}},
        {"0 and 0 are a position", {}, unplaced, true, u"Hauptstraße 12a"_s, GeoPoint{0, 0}},
        {"0 and 0 are none under the booking's rule",
         {.zeroIsNoPosition = true},
         unplaced,
         true,
         u"Hauptstraße 12a"_s,
         std::nullopt},
        {"an own address keeps the number apart",
         {.ownAddress = true},
         stored,
         true,
         u"Hauptstraße"_s,
         GeoPoint{51.34, 12.37}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 50/10, which no row expects, so a position left untouched fails the check. The
        // row expecting none thus also shows that the old position is cleared.
        Shown shown(c.options, {}, GeoPoint{50, 10});
        shown.address.fill(c.from, c.withHouseNumber);
        EXPECT_EQ(shown.form->value(u"street"_s).toString(), c.street);
        EXPECT_EQ(shown.form->value(u"postalCode"_s).toString(), u"04109"_s);
        EXPECT_EQ(shown.form->value(u"city"_s).toString(), u"Leipzig"_s);
        EXPECT_EQ(shown.form->value(u"ortsteil"_s).toString(), u"Zentrum"_s);
        EXPECT_EQ(shown.address.location()->value(), c.position);
        // With a field for the number the street stays "Hauptstraße" and "12a" goes there; without
        // one the street field is the only place for it, as in "Hauptstraße 12a".
        if (c.options.ownAddress) {
            EXPECT_EQ(shown.form->value(u"houseNumber"_s).toString(), u"12a"_s);
            EXPECT_EQ(shown.form->value(u"bundesland"_s).toString(), u"Sachsen"_s);
            EXPECT_EQ(shown.form->value(u"kreis"_s).toString(), QString()); // absent: emptied
        } else {
            EXPECT_EQ(shown.form->field(u"houseNumber"_s), nullptr);
        }
    }
}

TEST(AddressFields, ReadsTrimmedTextsAndLeavesEmptyOptionalOnesAbsent)
{
    // Blanks around every text, and two texts of blanks only: the house number is read as absent,
    // the Ortsteil as an empty string.
    const QVariantMap typed{
        {u"street"_s, u"  Hauptstraße "_s}, {u"houseNumber"_s, u"  "_s}, {u"postalCode"_s, u" 04109"_s},
        {u"city"_s, u"Leipzig "_s},         {u"ortsteil"_s, u" "_s},     {u"bundesland"_s, u" Sachsen "_s}};
    Shown own({.ownAddress = true}, typed, GeoPoint{51.34, 12.37});
    const Address read = own.address.read();
    EXPECT_EQ(read.street, u"Hauptstraße"_s);
    EXPECT_EQ(read.houseNumber, std::nullopt);
    EXPECT_EQ(read.postalCode, u"04109"_s);
    EXPECT_EQ(read.city, u"Leipzig"_s);
    EXPECT_EQ(read.ortsteil, QString());
    EXPECT_EQ(read.bundesland, u"Sachsen"_s);
    EXPECT_EQ(read.country, std::nullopt);
    EXPECT_EQ(read.latitude, 51.34);

    // The same texts again, Bundesland included, so its absence below comes from the options and
    // not from the input.
    Shown delivery({.zeroIsNoPosition = true}, typed, GeoPoint{0, 0});
    const Address place = delivery.address.read();
    EXPECT_EQ(place.bundesland, std::nullopt); // a delivery place has no geography
    EXPECT_EQ(place.latitude, 0);              // no position is read as 0 and 0
    EXPECT_FALSE(delivery.address.location()->value());
}

TEST(AddressFields, ASaveGoesOnOnlyWithTheFieldsAndThePosition)
{
    // The least that passes the field checks: no house number and no Ortsteil. What still fails
    // with it is down to the position.
    const QVariantMap filled{
        {u"street"_s, u"Hauptstraße"_s}, {u"postalCode"_s, u"04109"_s}, {u"city"_s, u"Leipzig"_s}};
    const QString missing = u"Bitte wählen Sie einen Standort aus"_s;

    Shown empty({});
    EXPECT_FALSE(empty.address.validate(&empty.window));
    EXPECT_EQ(empty.form->field(u"street"_s)->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(empty.address.location()->errorText(), missing);
    // Lets pending events run before looking for the notice, so that one still waiting in the
    // event loop can't be missed.
    QCoreApplication::processEvents();
    EXPECT_NE(Notices::currentText(&empty.window), missing); // the fields' messages say enough

    // The fields pass here, so the missing position is the only reason for the refusal and is told
    // in the notice.
    Shown unplaced({}, filled);
    EXPECT_FALSE(unplaced.address.validate(&unplaced.window));
    QCoreApplication::processEvents();
    EXPECT_EQ(Notices::currentText(&unplaced.window), missing);

    // The same input without a window passed to validate: still refused, with the message at the
    // location field but not as a notice.
    Shown quiet({}, filled);
    EXPECT_FALSE(quiet.address.validate()); // the booking form's check tells it under the field only
    QCoreApplication::processEvents();
    EXPECT_NE(Notices::currentText(&quiet.window), missing);
    EXPECT_EQ(quiet.address.location()->errorText(), missing);

    // The counterpart to the refusals: the same texts with a position pass and leave no error at
    // the location field.
    Shown placed({}, filled, GeoPoint{51.34, 12.37});
    EXPECT_TRUE(placed.address.validate(&placed.window));
    EXPECT_EQ(placed.address.location()->errorText(), QString());
}
