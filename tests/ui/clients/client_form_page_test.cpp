/*
 * Fills in the client form through its widgets, saves it and compares the JSON body that was sent
 * with what was entered. A test opens the form from the list or with an existing client, sets
 * fields by key, presses save and then waits for the form to close and reads the single recorded
 * write. Tests of refused input check the field errors and that no write was recorded. Some tests
 * also read the record back from the server to see what was really stored.
 */
#include "core/map/location_picker_dialog.h"
#include "core/map/location_picker_field.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "support/seed_clients.h"
#include "ui/clients/clients_route_fixture.h"

#include "core/widgets/search_field.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Helpers for working the form by field key. They look the form up anew on each call, so the form
// page must be open. The casts to a field type are unchecked, so a key must belong to a field of
// the kind the helper expects.
struct FormRoute : ClientsRoute {
    Form *form() const { return formPage()->form(); }

    // Goes in through the list page's button, as a user would, and returns once the form is there
    // and the window is exposed.
    void openNew()
    {
        for (auto *fab : listPage()->findChildren<ExtendedFab *>())
            fab->click();
        ASSERT_TRUE(waitFor([this] { return formPage() != nullptr; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Reads the record from the server and passes it along with the route, so the form starts from
    // the stored values and the id must exist.
    void openEdit(const QString &id)
    {
        const ClientModel client =
            ClientModel::fromRecord(pb::RecordModel(server.getRecord(u"clients"_s, id)));
        router->push(u"/clients/%1/edit"_s.arg(id), client);
        ASSERT_TRUE(waitFor([this] { return formPage() != nullptr; }));
        settle();
    }
    TextFormField *text(const QString &key) const { return static_cast<TextFormField *>(form()->field(key)); }
    // Sets the text in one go. A field without a line edit is a multi-line one and takes the text
    // through its text edit. setText() is not held back by a validator, so this can enter values
    // that typing could not.
    void set(const QString &key, const QString &value) const
    {
        auto *field = text(key);
        if (field->lineEdit())
            field->lineEdit()->setText(value);
        else
            field->textEdit()->setPlainText(value);
    }
    // Through the keyboard, so the field's input filter sees each key.
    void type(const QString &key, const QString &value) const
    {
        // keyClicks adds to the text already there, so the field is emptied first.
        text(key)->lineEdit()->clear();
        QTest::keyClicks(text(key)->lineEdit(), value);
    }
    void toggle(const QString &key) const
    {
        static_cast<SwitchFormField *>(form()->field(key))->button()->click();
        // Runs pending events so that fields which depend on the switch have changed before the
        // test goes on.
        QCoreApplication::processEvents();
    }
    // Picks an entry by its visible label. Qt emits activated only when a user chooses, not for
    // setCurrentIndex(), so the signal is sent by hand for whatever listens to it. An unknown
    // label gives index -1 and fails.
    void choose(const QString &key, const QString &label) const
    {
        auto *combo = static_cast<DropdownFormField *>(form()->field(key))->comboBox();
        const int index = combo->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    }
    // Enters what a private client needs to be saved: four texts and a position. A company needs
    // its company name besides.
    void fillRequired(const QString &name) const
    {
        set(u"name"_s, name);
        set(u"street"_s, u"Hauptstraße"_s);
        set(u"postalCode"_s, u"04109"_s);
        set(u"city"_s, u"Leipzig"_s);
        formPage()->locationField()->setValue(GeoPoint{51.34, 12.37});
    }
    QString errorOf(const QString &key) const { return form()->field(key)->errorText(); }
    void save() const { formPage()->saveButton()->click(); }
    // Waits for the form to close after a save and gives the body it sent.
    QJsonObject savedBody()
    {
        // One page left on the router means only the list remains. EXPECT is used because ASSERT
        // cannot return from a function that gives a value.
        EXPECT_TRUE(waitFor([this] { return router->pages().size() == 1; }, 15000));
        const auto writes = clientWrites();
        // Exactly one write: a second one would mean that the form was sent twice. Without any
        // write, value(0) gives an empty object and the checks of the caller fail without a crash.
        EXPECT_EQ(writes.size(), 1);
        return writes.value(0);
    }
};

// Sorted, so that two bodies can be compared by their keys whatever their order.
QStringList keysOf(const QJsonObject &body)
{
    QStringList keys = body.keys();
    keys.sort();
    return keys;
}

} // namespace

TEST(ClientFormPageTest, NewClientSendsTheThirtySixKeysWithWireStringsAndNulls)
{
    FormRoute f;
    f.openNew();
    EXPECT_EQ(f.formPage()->accessibleName(), u"Neuer Kunde"_s);
    const QString name = unique(u"Neukunde"_s);
    // The blanks around the name must not be sent; the body is compared with the bare name.
    f.fillRequired(u"  "_s + name + u"  "_s);
    // Blank input is not treated alike in all fields: the body must hold an empty string for
    // ortsteil but null for the house number and the phone.
    f.set(u"ortsteil"_s, u"   "_s);
    f.set(u"houseNumber"_s, u"  "_s);
    f.set(u"phone"_s, u" "_s);
    // The visible label is chosen, but its wire string is sent: "E-Post" goes out as "e_post" and
    // "Auf Rechnung" as "auf_rechnung".
    f.choose(u"versandart"_s, u"E-Post"_s);
    f.choose(u"paymentMethod"_s, u"Auf Rechnung"_s);
    f.choose(u"billingCycle"_s, displayName(BillingCycle::monatlich));
    f.type(u"paymentTermDays"_s, u"0x30"_s); // the letter never gets in
    EXPECT_EQ(f.text(u"paymentTermDays"_s)->text(), u"030"_s);
    // The decimal comma is accepted and the value goes out as the number 12.5.
    f.set(u"openBalance"_s, u"12,50"_s);
    // A choice cleared again goes as null.
    f.choose(u"priceGroup"_s, displayName(PriceGroup::privat));
    auto *priceGroup = static_cast<DropdownFormField *>(f.form()->field(u"priceGroup"_s));
    ASSERT_NE(priceGroup->clearButton(), nullptr);
    priceGroup->clearButton()->click();
    f.save();
    // While the request runs nothing can be pressed twice.
    EXPECT_TRUE(f.formPage()->saveButton()->isBusy());
    EXPECT_FALSE(f.form()->isEnabled());

    const QJsonObject body = f.savedBody();
    EXPECT_EQ(f.notice(), u"Kunde gespeichert"_s);
    // Compares the whole set of keys, so a missing key fails as well as an extra one. Fields left
    // empty must still be sent.
    EXPECT_EQ(keysOf(body), clientBodyKeys());
    EXPECT_EQ(body[u"name"_s].toString(), name);
    // Comparing with a QJsonValue checks the type too: null would not pass for false, nor the
    // string "30" for the number 30.
    EXPECT_EQ(body[u"is_company"_s], QJsonValue(false));
    EXPECT_EQ(body[u"ortsteil"_s], QJsonValue(u""_s));
    EXPECT_EQ(body[u"versandart"_s].toString(), u"e_post"_s);
    EXPECT_EQ(body[u"payment_method"_s].toString(), u"auf_rechnung"_s);
    EXPECT_EQ(body[u"billing_cycle"_s].toString(), u"monatlich"_s);
    EXPECT_EQ(body[u"payment_term_days"_s], QJsonValue(30));
    EXPECT_EQ(body[u"open_balance"_s], QJsonValue(12.5));
    EXPECT_EQ(body[u"sepa_mandat"_s], QJsonValue(false));
    EXPECT_DOUBLE_EQ(body[u"latitude"_s].toDouble(), 51.34);
    // A key missing from the body would be undefined, which isNull() does not accept, so each of
    // these must be present and null.
    for (const char *key :
         {"company_name", "house_number", "phone", "email", "price_group", "remuneration_method",
          "remuneration_term_days", "sepa_mandat_reference", "sepa_mandat_date", "sepa_mandat_notes", "iban"})
        EXPECT_TRUE(body[QLatin1StringView(key)].isNull()) << key;

    // As stored, and the list shows it after its reload.
    ASSERT_TRUE(waitFor(
        [&] {
            f.listPage()->searchField()->setText(name);
            const auto shown = f.listPage()->shown();
            return shown.size() == 1 && shown.first().name == name; // not a client shown before the reload
        },
        15000));
    // Takes the id from the list and reads that record from the server, so the values checked are
    // the stored ones and not those still held by the form.
    const auto stored = ClientModel::fromRecord(
        pb::RecordModel(f.server.getRecord(u"clients"_s, f.listPage()->shown().first().id)));
    EXPECT_EQ(stored.paymentMethod, PaymentMethod::aufRechnung);
    EXPECT_EQ(stored.openBalance, 12.5);
    EXPECT_EQ(stored.paymentTermDays, 30);
}

TEST(ClientFormPageTest, RefusedFieldsStayOnTheFormAndNothingIsSent)
{
    // An empty error means that the value passes.
    struct Case {
        const char *what;
        QString key;
        QString value;
        QString error;
    };
    // An e-mail of blanks counts as empty and passes, yet a blank after a real address is refused.
    // The term limit is the largest signed 32-bit number: 2147483647 passes and 2147483648 does
    // not.
    const QList<Case> cases{
        {"empty e-mail passes", u"email"_s, u""_s, {}},
        {"e-mail of blanks passes", u"email"_s, u"   "_s, {}},
        {"e-mail without a domain", u"email"_s, u"max@"_s, u"Ungültige E-Mail-Adresse"_s},
        {"e-mail with a trailing blank", u"email"_s, u"max@example.com "_s, u"Ungültige E-Mail-Adresse"_s},
        {"e-mail in capitals passes", u"email"_s, u"Max.Muster@Example.COM"_s, {}},
        {"open balance that is no number", u"openBalance"_s, u"abc"_s, u"Ungültige Zahl"_s},
        {"open balance with a decimal comma passes", u"openBalance"_s, u"-12,5"_s, {}},
        // a longer term would go out as none and clear the stored one
        {"payment term of the largest storable days passes", u"paymentTermDays"_s, u"2147483647"_s, {}},
        {"payment term one day longer", u"paymentTermDays"_s, u"2147483648"_s,
         u"Höchstens 2.147.483.647 Tage"_s},
        {"remuneration term far too long", u"remunerationTermDays"_s, u"99999999999"_s,
         u"Höchstens 2.147.483.647 Tage"_s},
    };
    FormRoute f;
    f.openNew();
    // The name stays empty so that no case is saved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Uses set() and not type(), so that the check on saving is what judges the value and not
        // the filter on the keys.
        f.set(c.key, c.value);
        f.save();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.errorOf(c.key), c.error);
        // Shown beside the error of the case, so one save checks all fields and does not stop at
        // the first bad one.
        EXPECT_EQ(f.errorOf(u"name"_s), u"Pflichtfeld"_s);
        // Emptied again, so that this value cannot affect the next case.
        f.set(c.key, QString());
    }

    // A company needs its company name, but blanks pass (and are sent as null).
    f.toggle(u"isCompany"_s);
    EXPECT_EQ(f.form()->field(u"name"_s)->label(), u"Ansprechpartner"_s);
    f.save();
    EXPECT_EQ(f.errorOf(u"companyName"_s), u"Pflichtfeld"_s);
    f.set(u"companyName"_s, u"  "_s);
    f.save();
    EXPECT_EQ(f.errorOf(u"companyName"_s), QString());

    // Everything valid but no position: the notice, and still nothing sent.
    f.fillRequired(unique(u"OhneOrt"_s));
    // fillRequired() also sets a position, so it has to be taken away afterwards.
    f.formPage()->locationField()->setValue(std::nullopt);
    f.save();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.notice(), u"Bitte wählen Sie einen Standort aus"_s);
    EXPECT_EQ(f.formPage()->locationField()->errorText(), u"Bitte wählen Sie einen Standort aus"_s);
    // Waits for outstanding requests first; a write still under way would otherwise be missed by
    // the next check.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_TRUE(f.clientWrites().isEmpty());
    EXPECT_NE(f.formPage(), nullptr);
}

TEST(ClientFormPageTest, HiddenFieldsKeepTheValueTheyLastShowed)
{
    FormRoute f;
    f.openNew();
    const QString name = unique(u"Versteckt"_s);
    f.fillRequired(name);
    // The company name can be entered only while the switch is on. Switching back hides the field,
    // but its text must survive and be sent.
    f.toggle(u"isCompany"_s);
    f.set(u"companyName"_s, u"Muster GmbH"_s);
    f.toggle(u"isCompany"_s);
    EXPECT_FALSE(f.form()->field(u"companyName"_s)->isVisible());
    EXPECT_EQ(f.form()->field(u"name"_s)->label(), u"Name"_s);
    // The same for the mandate: reference and notes are entered, then hidden by the second toggle.
    f.toggle(u"sepaMandat"_s);
    f.set(u"sepaMandatReference"_s, u"REF-1"_s);
    f.set(u"sepaMandatNotes"_s, u"per Post"_s);
    f.toggle(u"sepaMandat"_s);
    f.save();
    const QJsonObject body = f.savedBody();
    // The switches go out as false although the texts behind them are still sent.
    EXPECT_EQ(body[u"is_company"_s], QJsonValue(false));
    EXPECT_EQ(body[u"company_name"_s].toString(), u"Muster GmbH"_s);
    EXPECT_EQ(body[u"sepa_mandat"_s], QJsonValue(false));
    EXPECT_EQ(body[u"sepa_mandat_reference"_s].toString(), u"REF-1"_s);
    EXPECT_EQ(body[u"sepa_mandat_notes"_s].toString(), u"per Post"_s);
    EXPECT_TRUE(body[u"sepa_mandat_date"_s].isNull()); // shown, but no date chosen
}

TEST(ClientFormPageTest, EditingACompanySwitchedToPrivateKeepsWhatOnlyOthersWrite)
{
    auto &server = TestServer::shared();
    // The record also carries LX-1 and 4711, which must still be there when it is read back after
    // the save.
    const QString id = idOf(
        server.createRecord(u"clients"_s, importedClientBody({.name = u"Erika Muster"_s,
                                                              .companyName = u"Muster Bau GmbH"_s,
                                                              .isCompany = true,
                                                              .street = u"Ring"_s,
                                                              .postalCode = u"04109"_s,
                                                              .city = u"Leipzig"_s,
                                                              .openBalance = 100,
                                                              .sepaMandat = true,
                                                              .sepaMandatReference = u"M-7"_s,
                                                              .sepaMandatDate = u"2024-03-01 00:00:00.000Z"_s,
                                                              .sepaMandatNotes = u"unterschrieben"_s},
                                                             u"LX-1"_s, 4711)));
    FormRoute f;
    f.openEdit(id);
    EXPECT_EQ(f.formPage()->accessibleName(), u"Kunde bearbeiten"_s);
    // The stored 100 is shown as "100.0" and has to go out as the number 100 again.
    EXPECT_EQ(f.text(u"openBalance"_s)->text(), u"100.0"_s);
    EXPECT_EQ(f.text(u"companyName"_s)->text(), u"Muster Bau GmbH"_s);
    // No stored position: 0 and 0 count as chosen.
    ASSERT_TRUE(f.formPage()->locationField()->value().has_value());
    // Both switches go off before the save, so company name and mandate details are hidden when
    // the body is built.
    f.toggle(u"isCompany"_s);
    f.toggle(u"sepaMandat"_s);
    f.save();
    const QJsonObject body = f.savedBody();
    EXPECT_EQ(keysOf(body), clientBodyKeys());
    EXPECT_EQ(body[u"is_company"_s], QJsonValue(false));
    EXPECT_EQ(body[u"company_name"_s].toString(), u"Muster Bau GmbH"_s);
    EXPECT_EQ(body[u"open_balance"_s], QJsonValue(100));
    EXPECT_EQ(body[u"latitude"_s], QJsonValue(0));
    EXPECT_EQ(body[u"sepa_mandat"_s], QJsonValue(false));
    EXPECT_EQ(body[u"sepa_mandat_reference"_s].toString(), u"M-7"_s);
    // The date was stored with a blank between day and time and is sent with a T; the moment is
    // the same.
    EXPECT_EQ(body[u"sepa_mandat_date"_s].toString(), u"2024-03-01T00:00:00.000Z"_s);
    EXPECT_EQ(body[u"sepa_mandat_notes"_s].toString(), u"unterschrieben"_s);
    // Read back from the server, because the body alone cannot show what the update left
    // untouched.
    const auto stored = ClientModel::fromRecord(pb::RecordModel(server.getRecord(u"clients"_s, id)));
    EXPECT_EQ(stored.lexwareContactId, u"LX-1"_s);
    EXPECT_EQ(stored.debitorNr, 4711);
    EXPECT_EQ(stored.companyName, u"Muster Bau GmbH"_s);
}

TEST(ClientFormPageTest, AFailedSaveShowsTheErrorAndKeepsTheValues)
{
    FormRoute f;
    // This client is never created on the server, so saving it gets a 404. It is pushed by hand
    // because openEdit() would first have to read the record.
    ClientModel gone;
    gone.id = u"gone00000000000"_s;
    gone.name = u"Weg"_s;
    f.router->push(u"/clients/%1/edit"_s.arg(gone.id), gone);
    ASSERT_TRUE(waitFor([&] { return f.formPage() != nullptr; }));
    settle();
    // The name comes with the client, and 0 and 0 count as a chosen position, so these three
    // fields complete the form and the save really goes out.
    f.set(u"street"_s, u"Allee"_s);
    f.set(u"postalCode"_s, u"01067"_s);
    f.set(u"city"_s, u"Dresden"_s);
    f.save();
    // An idle button alone would not show that the save had failed, so a notice must be there as
    // well.
    ASSERT_TRUE(
        waitFor([&] { return !f.formPage()->saveButton()->isBusy() && !f.notice().isEmpty(); }, 15000));
    // Lets outstanding requests finish before checking that the form is still open, so that a late
    // close would be noticed.
    ASSERT_TRUE(f.waitIdle());
    ASSERT_NE(f.formPage(), nullptr);
    EXPECT_TRUE(f.notice().startsWith(u"Fehler 404: "_s)) << f.notice().toStdString();
    EXPECT_EQ(f.text(u"city"_s)->text(), u"Dresden"_s);
    // The form is disabled during a save and must be usable again after a failure, so the entries
    // can be corrected and sent once more.
    EXPECT_TRUE(f.form()->isEnabled());
}
