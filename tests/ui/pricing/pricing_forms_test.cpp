/*
 * Drives the three price forms, for places, trucks and bulk goods, from typed text to the record
 * on the test server. A test opens a form through the route fixture, fills it with key presses or
 * choices, looks at field errors or at the body built from the page's values, then saves and reads
 * the record back. The cases cover blank and malformed input, defaults of new records, stored
 * numbers that must survive an unchanged save, fields that depend on another field, and a save the
 * server refuses. Records are found again by name, so each test makes its names unique on the
 * shared server.
 */
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/notices.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/pricing/data/models/location_price_model.h"
#include "features/pricing/data/models/truck_configuration_model.h"
#include "features/pricing/presentation/pages/bulk_goods_form_page.h"
#include "features/pricing/presentation/pages/location_price_form_page.h"
#include "features/pricing/presentation/pages/truck_config_form_page.h"
#include "ui/pricing/pricing_route_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The one record of the collection whose key holds the value.
QJsonObject findStored(const QString &collection, const QString &key, const QString &value)
{
    // The value goes into the filter between double quotes and is not escaped, so it must not hold
    // a quote itself. No match and several matches both give an empty object, which is why callers
    // pass a unique value.
    QUrlQuery query;
    query.addQueryItem(u"filter"_s, u"%1=\"%2\""_s.arg(key, value));
    const auto result = TestServer::shared().admin("GET", u"/api/collections/%1/records?"_s.arg(collection) +
                                                              query.toString(QUrl::FullyEncoded));
    const auto items = result.object().value(u"items"_s).toArray();
    return items.size() == 1 ? items.first().toObject() : QJsonObject();
}

// Sends real key events, so the field can refuse single characters as it would for a user, which
// setting the text would not show. The old content is deleted first, and an empty text therefore
// just clears the field.
void type(Form *form, const QString &key, const QString &text)
{
    QLineEdit *line = lineOf(form, key);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

// Picks an entry by its visible label. Setting the index in code does not emit activated, which Qt
// keeps for choices made by the user, so the signal is sent by hand. Pending events then run, so
// that fields shown or hidden by the choice are up to date. A failed assertion leaves this helper
// only, and the calling test goes on.
void choose(Form *form, const QString &key, const QString &label)
{
    auto *combo = static_cast<DropdownFormField *>(form->field(key))->comboBox();
    const int index = combo->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    QCoreApplication::processEvents();
}

QString errorOf(Form *form, const QString &key)
{
    return form->field(key)->errorText();
}

// Presses save and waits until the form has closed back to the list.
template <class Page> bool saveAndClose(PricingRoute &route, Page *page)
{
    // False means the form was still on top after 10 seconds, for instance because a field refused
    // its value. Once it is true the page has left the route, so callers read what they need from
    // it before.
    page->saveButton()->click();
    return waitFor([&] { return route.top<Page>() == nullptr; }, 10000);
}

} // namespace

TEST(PricingFormsTest, NewPlaceSendsEveryKeyAsTyped)
{
    PricingRoute route;
    auto *page = route.open<LocationPriceFormPage>(u"/pricing/locations/new"_s);
    ASSERT_TRUE(page);
    Form *form = page->form();
    EXPECT_EQ(page->accessibleName(), u"Neuer Standort"_s);
    // A new place starts with its amounts at 0 and with today as the first valid day.
    EXPECT_EQ(lineOf(form, u"muldeAnstellen"_s)->text(), u"0"_s);
    EXPECT_EQ(lineOf(form, u"mautBagger"_s)->text(), u"0"_s);
    EXPECT_EQ(form->value(u"validFrom"_s).toDate(), QDate::currentDate());

    // blanks only: refused at the field, nothing sent
    type(form, u"cityName"_s, u"   "_s);
    type(form, u"postalCode"_s, QString());
    // Blanks count as empty for a required field. The page staying on top is the sign that the
    // save was stopped.
    page->saveButton()->click();
    EXPECT_EQ(errorOf(form, u"cityName"_s), u"Pflichtfeld"_s);
    EXPECT_EQ(errorOf(form, u"postalCode"_s), u"Pflichtfeld"_s);
    EXPECT_EQ(route.top<LocationPriceFormPage>(), page);

    const QString city = unique(u"Ort"_s);
    const QString code = unique(u"P"_s);
    // The spaces around both texts must be gone by the time of the save: the record is looked up
    // below by the bare city name, and its postal code is compared with the bare code.
    type(form, u"cityName"_s, u"  "_s + city + u" "_s);
    type(form, u"postalCode"_s, u" "_s + code + u" "_s);
    // Comma and point both work as decimal separator, so "12,5" is stored as 12.5 and "95.5" as
    // 95.5. A lone comma and an emptied amount are both stored as 0.
    type(form, u"kmOneWay"_s, u"12,5"_s);
    type(form, u"muldeAnstellen"_s, u"95.5"_s);
    type(form, u"containerAnstellen"_s, u","_s);
    type(form, u"kombiAnstellen"_s, QString());
    type(form, u"mautBagger"_s, u"12,345"_s); // the third decimal is refused
    EXPECT_EQ(lineOf(form, u"mautBagger"_s)->text(), u"12,34"_s);
    form->setValue(u"validFrom"_s, QDate(2025, 3, 15));

    const QJsonObject body = locationPriceFormBody(page->values());
    // The body holds all 21 keys whether or not the field was touched. The untouched ortsteil goes
    // out as an empty string and is not left out.
    EXPECT_EQ(body.size(), 21);
    EXPECT_EQ(body.value(u"ortsteil"_s), QJsonValue(u""_s));
    EXPECT_EQ(body.value(u"valid_from"_s), QJsonValue(u"2025-03-15"_s));

    ASSERT_TRUE(saveAndClose(route, page));
    EXPECT_EQ(Notices::currentText(&route.window), u"Standort gespeichert"_s);
    const QJsonObject record = findStored(u"location_prices"_s, u"city_name"_s, city);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.value(u"postal_code"_s).toString(), code);
    EXPECT_EQ(record.value(u"ortsteil"_s).toString(), QString());
    EXPECT_EQ(record.value(u"km_one_way"_s).toDouble(), 12.5);
    EXPECT_EQ(record.value(u"mulde_anstellen"_s).toDouble(), 95.5);
    EXPECT_EQ(record.value(u"container_anstellen"_s).toDouble(), 0);
    EXPECT_EQ(record.value(u"kombi_anstellen"_s).toDouble(), 0);
    // The 5 never got into the field, so 12.34 is the value cut after two decimals, not a rounded
    // 12.35.
    EXPECT_EQ(record.value(u"maut_bagger"_s).toDouble(), 12.34);
    EXPECT_TRUE(record.value(u"valid_from"_s).toString().startsWith(u"2025-03-15"_s));
}

TEST(PricingFormsTest, UnchangedSavesKeepStoredNumbersExactly)
{
    PricingRoute route;
    auto &server = TestServer::shared();
    // Two decimals would turn this into 0.30, so the value shows whether a form writes back its
    // rounded text or the number it was given.
    const double sum = 0.1 + 0.2; // 0.30000000000000004

    {
        SCOPED_TRACE("place");
        // 12.345 has one decimal more than the place form lets a user type. As a stored value it
        // must still be shown in full and come back unharmed.
        const auto record = server.createRecord(
            u"location_prices"_s,
            locationPriceFormBody({.cityName = unique(u"Exakt"_s),
                                   .postalCode = u"04103"_s,
                                   .kmOneWay = 95,
                                   .muldeAnstellen = 12.345,
                                   .mautBagger = sum,
                                   .validFrom = QDateTime(QDate(2025, 3, 3), QTime(0, 0))}));
        // The form gets its record as an argument along with the path. The "x" in the path is no
        // record id, and the save still has to reach the record created above.
        auto *page = route.open<LocationPriceFormPage>(
            u"/pricing/locations/x/edit"_s, LocationPriceModel::fromRecord(pb::RecordModel(record)));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->accessibleName(), u"Standort bearbeiten"_s);
        // Two decimals are the least a stored number is shown with, so 95 reads "95.00" and an
        // unset toll "0.00". Numbers that need more digits keep them, up to all 17 of the sum.
        EXPECT_EQ(lineOf(page->form(), u"muldeAnstellen"_s)->text(), u"12.345"_s);
        EXPECT_EQ(lineOf(page->form(), u"kmOneWay"_s)->text(), u"95.00"_s);
        EXPECT_EQ(lineOf(page->form(), u"mautMuldeAnstellen"_s)->text(), u"0.00"_s);
        EXPECT_EQ(lineOf(page->form(), u"mautBagger"_s)->text(), u"0.30000000000000004"_s);
        EXPECT_EQ(page->form()->value(u"validFrom"_s).toDate(), QDate(2025, 3, 3));
        ASSERT_TRUE(saveAndClose(route, page));
        const auto after = stored(u"location_prices"_s, record.value(u"id"_s).toString());
        EXPECT_EQ(after.value(u"mulde_anstellen"_s).toDouble(), 12.345);
        EXPECT_EQ(after.value(u"maut_bagger"_s).toDouble(), sum);
        EXPECT_EQ(after.value(u"km_one_way"_s).toDouble(), 95);
        EXPECT_TRUE(after.value(u"valid_from"_s).toString().startsWith(u"2025-03-03"_s));
    }
    {
        SCOPED_TRACE("truck");
        const auto record = server.createRecord(u"truck_configurations"_s,
                                                truckConfigurationFormBody({.name = unique(u"Exakt"_s),
                                                                            .identifier = u"EX"_s,
                                                                            .hourlyRate = 12.345,
                                                                            .payloadTons = 0,
                                                                            .totalWeightTons = 26,
                                                                            .mautPerKm = sum}));
        auto *page = route.open<TruckConfigFormPage>(
            u"/pricing/trucks/x/edit"_s, TruckConfigurationModel::fromRecord(pb::RecordModel(record)));
        ASSERT_TRUE(page);
        // An empty payload is sent as null, so a stored 0 must appear as "0.00" and not as a blank
        // field. Otherwise opening and saving the form would turn the number into null.
        EXPECT_EQ(truckConfigurationFormBody(page->values()).value(u"payload_tons"_s),
                  QJsonValue(0.0)); // stored 0 stays a number
        EXPECT_EQ(lineOf(page->form(), u"payloadTons"_s)->text(), u"0.00"_s);
        EXPECT_EQ(lineOf(page->form(), u"totalWeightTons"_s)->text(), u"26.00"_s);
        EXPECT_EQ(lineOf(page->form(), u"hourlyRate"_s)->text(), u"12.345"_s);
        ASSERT_TRUE(saveAndClose(route, page));
        const auto after = stored(u"truck_configurations"_s, record.value(u"id"_s).toString());
        EXPECT_EQ(after.value(u"hourly_rate"_s).toDouble(), 12.345);
        EXPECT_EQ(after.value(u"maut_per_km"_s).toDouble(), sum);
    }
    {
        SCOPED_TRACE("bulk goods: VAT 10 and no date");
        const auto record =
            server.createRecord(u"bulk_goods_prices"_s, bulkGoodsPriceFormBody({.name = unique(u"Exakt"_s),
                                                                                .direction = u"sale"_s,
                                                                                .unit = u"pro Tonne"_s,
                                                                                .price = sum,
                                                                                .taxRate = 10,
                                                                                .flatRateGroup = u"Gruppe"_s,
                                                                                .flatRateLimitKg = 250}));
        auto *page = route.open<BulkGoodsFormPage>(u"/pricing/bulk-goods/x/edit"_s,
                                                   BulkGoodsPriceModel::fromRecord(pb::RecordModel(record)));
        ASSERT_TRUE(page);
        auto *vat = static_cast<DropdownFormField *>(page->form()->field(u"taxRate"_s));
        // The list of VAT rates has no entry for 10, so nothing is selected. The save must still
        // send the stored 10 and must not fall back to a rate from the list.
        EXPECT_EQ(vat->comboBox()->currentIndex(), -1);
        auto *date = static_cast<DateFormField *>(page->form()->field(u"validFrom"_s));
        // A record without a date leaves the field empty. Filling in today, as the form for a new
        // place does, would give the record a date with an unchanged save.
        EXPECT_TRUE(date->text().isEmpty());
        ASSERT_TRUE(saveAndClose(route, page));
        const auto after = stored(u"bulk_goods_prices"_s, record.value(u"id"_s).toString());
        EXPECT_EQ(after.value(u"price"_s).toDouble(), sum);
        EXPECT_EQ(after.value(u"tax_rate"_s).toDouble(), 10);
        EXPECT_EQ(after.value(u"valid_from"_s).toString(), QString());
        EXPECT_EQ(after.value(u"flat_rate_group"_s).toString(), u"Gruppe"_s);
        // The flat rate group and limit were set when the record was made and are not touched
        // here, so the save has to carry them along.
        EXPECT_EQ(after.value(u"flat_rate_limit_kg"_s).toDouble(), 250);
    }
}

TEST(PricingFormsTest, NewBulkGoodsPriceWithOnlyNameAndPriceTakesTheDefaults)
{
    PricingRoute route;
    auto *page = route.open<BulkGoodsFormPage>(u"/pricing/bulk-goods/new"_s);
    ASSERT_TRUE(page);
    Form *form = page->form();
    EXPECT_EQ(page->accessibleName(), u"Neuer Schüttgutpreis"_s);
    const QString name = unique(u"Schotter"_s);
    type(form, u"name"_s, name);

    // a text that is no number is refused at the field
    type(form, u"price"_s, u"abc"_s);
    // The page staying on top after the click shows that the text was stopped before a save could
    // close the form.
    page->saveButton()->click();
    EXPECT_EQ(errorOf(form, u"price"_s), u"Ungültige Zahl"_s);
    EXPECT_EQ(route.top<BulkGoodsFormPage>(), page);
    // so is a price below 0, which the server would refuse as well
    type(form, u"price"_s, u"-2,5"_s);
    // "-2,5" is a valid number, so it passes the check that stopped "abc" and is caught by a
    // second one with its own message.
    page->saveButton()->click();
    EXPECT_EQ(errorOf(form, u"price"_s), u"Der Preis darf nicht negativ sein"_s);
    EXPECT_EQ(route.top<BulkGoodsFormPage>(), page);
    // Neither of the two refused clicks may have written a record under this name.
    EXPECT_TRUE(findStored(u"bulk_goods_prices"_s, u"name"_s, name).isEmpty());

    type(form, u"price"_s, u"12,5"_s);
    ASSERT_TRUE(saveAndClose(route, page));
    EXPECT_EQ(Notices::currentText(&route.window), u"Schüttgutpreis gespeichert"_s);
    const auto record = findStored(u"bulk_goods_prices"_s, u"name"_s, name);
    ASSERT_FALSE(record.isEmpty());
    // Name and price were the only entries. Unit, the tax rate of 19, the direction and the
    // customer type come from the form's defaults.
    EXPECT_EQ(record.value(u"price"_s).toDouble(), 12.5);
    EXPECT_EQ(record.value(u"unit"_s).toString(), u"pro Tonne"_s);
    EXPECT_EQ(record.value(u"tax_rate"_s).toDouble(), 19);
    EXPECT_EQ(record.value(u"direction"_s).toString(), u"intake"_s);
    EXPECT_EQ(record.value(u"customer_type"_s).toString(), u"business"_s);
    // These have no default and stay blank. That includes the date, which a new place would have
    // set to today.
    for (const auto &key : {u"eak_number"_s, u"category"_s, u"cbm_to_ton_ratio"_s, u"valid_from"_s})
        EXPECT_EQ(record.value(key).toString(), QString()) << key.toStdString();
}

TEST(PricingFormsTest, SwitchingTheDirectionKeepsBothEntries)
{
    PricingRoute route;
    auto *page = route.open<BulkGoodsFormPage>(u"/pricing/bulk-goods/new"_s);
    ASSERT_TRUE(page);
    Form *form = page->form();
    const QString name = unique(u"Kies"_s);
    type(form, u"name"_s, name);
    type(form, u"price"_s, u"24,5"_s);
    type(form, u"eakNumber"_s, u"17 01 07"_s);
    // The direction decides which of two fields is visible: the EAK number for "Annahme", the
    // ratio for "Verkauf". A new form starts with the first.
    EXPECT_FALSE(form->field(u"cbmToTonRatio"_s)->isVisible());

    choose(form, u"direction"_s, u"Verkauf"_s);
    EXPECT_FALSE(form->field(u"eakNumber"_s)->isVisible());
    ASSERT_TRUE(form->field(u"cbmToTonRatio"_s)->isVisible());
    type(form, u"cbmToTonRatio"_s, u"1,7"_s);
    // Going back and forth checks that hiding a field does not clear it. The EAK number is still
    // there on the return, and the ratio typed before must survive the same way.
    choose(form, u"direction"_s, u"Annahme"_s);
    EXPECT_EQ(lineOf(form, u"eakNumber"_s)->text(), u"17 01 07"_s);
    choose(form, u"direction"_s, u"Verkauf"_s);
    choose(form, u"customerType"_s, u"Privat"_s);
    form->setValue(u"validFrom"_s, QDate(2025, 3, 3));

    ASSERT_TRUE(saveAndClose(route, page));
    const auto record = findStored(u"bulk_goods_prices"_s, u"name"_s, name);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.value(u"direction"_s).toString(), u"sale"_s);
    EXPECT_EQ(record.value(u"customer_type"_s).toString(), u"private"_s);
    // The form is saved as a sale, with the EAK field hidden, and its number is stored all the
    // same. The ratio is kept as the text typed, with its comma, while a price is turned into a
    // number.
    EXPECT_EQ(record.value(u"eak_number"_s).toString(), u"17 01 07"_s);
    EXPECT_EQ(record.value(u"cbm_to_ton_ratio"_s).toString(), u"1,7"_s);
    EXPECT_TRUE(record.value(u"valid_from"_s).toString().startsWith(u"2025-03-03"_s));
}

TEST(PricingFormsTest, EditingASalePriceSendsNoEakNumber)
{
    PricingRoute route;
    // The record is a sale that carries an EAK number all the same, a mix the form for a new price
    // can also store.
    const auto record = TestServer::shared().createRecord(
        u"bulk_goods_prices"_s,
        bulkGoodsPriceFormBody(
            {.name = unique(u"Verkauf"_s), .eakNumber = u"alt"_s, .direction = u"sale"_s, .price = 3}));
    auto *page = route.open<BulkGoodsFormPage>(u"/pricing/bulk-goods/x/edit"_s,
                                               BulkGoodsPriceModel::fromRecord(pb::RecordModel(record)));
    ASSERT_TRUE(page);
    // Opening the record is enough: without any change the body holds an empty EAK number in place
    // of "alt". The key is still sent, as an empty string. Nothing is saved here.
    EXPECT_EQ(bulkGoodsPriceFormBody(page->values()).value(u"eak_number"_s), QJsonValue(u""_s));
}

TEST(PricingFormsTest, TruckConfigurationWithoutPayloadSendsNull)
{
    PricingRoute route;
    auto *page = route.open<TruckConfigFormPage>(u"/pricing/trucks/new"_s);
    ASSERT_TRUE(page);
    Form *form = page->form();
    // Empty and 0 differ for the payload: empty means not given, so the field starts blank, while
    // the total weight starts at 0.
    EXPECT_EQ(lineOf(form, u"payloadTons"_s)->text(), QString());
    EXPECT_EQ(lineOf(form, u"totalWeightTons"_s)->text(), u"0"_s);

    // The rate is emptied so that it fails its check together with the blank name. The payload is
    // blank as well but must show no error, since it is optional.
    type(form, u"hourlyRate"_s, QString());
    page->saveButton()->click();
    EXPECT_EQ(errorOf(form, u"name"_s), u"Pflichtfeld"_s);
    EXPECT_EQ(errorOf(form, u"hourlyRate"_s), u"Pflichtfeld"_s);
    EXPECT_EQ(errorOf(form, u"payloadTons"_s), QString());

    const QString name = unique(u"Dreiachser"_s);
    type(form, u"name"_s, u" "_s + name + u" "_s);
    type(form, u"identifier"_s, u"3AX"_s);
    type(form, u"hourlyRate"_s, u"85,5"_s);
    type(form, u"totalWeightTons"_s, u","_s); // a lone separator passes and is sent as 0
    const QJsonObject body = truckConfigurationFormBody(page->values());
    // All six keys are sent, the payload too. A key that is absent would read as undefined, for
    // which isNull() is false, so the next check also proves that the key is there.
    EXPECT_EQ(body.size(), 6);
    EXPECT_TRUE(body.value(u"payload_tons"_s).isNull());
    EXPECT_EQ(body.value(u"total_weight_tons"_s), QJsonValue(0.0));
    // Once typed, the payload becomes the number 18.5. It is cleared again so that the save below
    // runs without a payload.
    type(form, u"payloadTons"_s, u"18,5"_s);
    EXPECT_EQ(truckConfigurationFormBody(page->values()).value(u"payload_tons"_s), QJsonValue(18.5));
    type(form, u"payloadTons"_s, QString());

    ASSERT_TRUE(saveAndClose(route, page));
    EXPECT_EQ(Notices::currentText(&route.window), u"LKW-Konfiguration gespeichert"_s);
    const auto record = findStored(u"truck_configurations"_s, u"name"_s, name);
    ASSERT_FALSE(record.isEmpty());
    EXPECT_EQ(record.value(u"hourly_rate"_s).toDouble(), 85.5);
    EXPECT_EQ(record.value(u"identifier"_s).toString(), u"3AX"_s);
}

TEST(PricingFormsTest, AFailedSaveKeepsThePageAndItsEntries)
{
    // The model is built by hand with an id that no record has, so the form opens normally and the
    // update fails at the server.
    PricingRoute route;
    TruckConfigurationModel gone;
    gone.id = u"missing0000000x"_s;
    gone.name = u"Weg"_s;
    gone.identifier = u"W"_s;
    auto *page = route.open<TruckConfigFormPage>(u"/pricing/trucks/x/edit"_s, gone);
    ASSERT_TRUE(page);
    type(page->form(), u"hourlyRate"_s, u"99"_s);
    page->saveButton()->click();
    // The failure is shown as a notice over the form, beginning with the status code. The wait is
    // needed because the answer comes after the click has returned.
    ASSERT_TRUE(waitFor([&] { return Notices::currentText(&route.window).startsWith(u"Fehler 404: "_s); }));
    EXPECT_EQ(route.top<TruckConfigFormPage>(), page);
    EXPECT_EQ(lineOf(page->form(), u"hourlyRate"_s)->text(), u"99"_s);
    // The button has to be usable again, so that the user can retry with the entries that were
    // kept.
    EXPECT_TRUE(page->saveButton()->isEnabled());
}
