// The weighing visit screen driven as the operator drives it, on a record server of its own (the
// scale address lives in the one settings record) with a fake scale on loopback.
#include "core/pdf/pdf_preview.h"
#include "core/services/scale_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/construction_sites/data/repositories/construction_site_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/repositories/number_plate_repository.h"
#include "features/weighing/presentation/pages/weighing_flow_page.h"
#include "features/weighing/presentation/widgets/search_select_field.h"
#include "features/weighing/presentation/widgets/steps/checkout_step.h"
#include "features/weighing/presentation/widgets/steps/weigh_out_step.h"
#include "integration/server/server_api.h"
#include "support/drawn_text.h"
#include "support/fake_scale.h"
#include "support/recording_proxy.h"
#include "support/screenshots.h"
#include "weighing_route_fixture.h"
#include "weighing_yard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// One station: a cash client with a registered plate, a weight price and a volume price.
struct Station {
    // Members are built in declaration order, so the server and the scale both run before the
    // constructor body stores the scale's host and port on the server.
    PrivateServer server;
    // The default answer carries 24,38t, which the weight field later shows as 24,380. The test of
    // the failed read swaps in an answer that differs only in its first group, 0001 instead of
    // 0000.
    FakeScale scale{FakeScale::reply(u"<0000 01 24,38 0,00 24,38t 0 0>\r\n"_s)};
    // Ids of the records made below, empty until the constructor has run. The tests compare them
    // with clientId() and materialId() of the page, so a pick of the wrong record shows up.
    QString client;
    QString price;
    QString volumePrice;

    // Stores what the tests lean on: who the plate belongs to, what a tonne and a cubic metre
    // cost, and where the scale answers. It has to finish before a FlowRoute opens the page, which
    // is why each test builds the Station first.
    Station()
    {
        ClientFormValues cashClient;
        cashClient.name = u"Eva Bauer"_s;
        cashClient.companyName = u"Kieswerk Nord"_s;
        cashClient.isCompany = true;
        // The e-mail dialog of the receipt step comes up with this address filled in.
        cashClient.email = u"kasse@kieswerk.example"_s;
        // Stored as "bar", this reaches the page as WeighingPaymentMethod::cash. A visit without a
        // client stands at onAccount instead, so the tests can tell whether the client's payment
        // was taken over.
        cashClient.paymentMethod = u"bar"_s;
        client = idOf(server.createRecord(u"clients"_s, clientFormBody(cashClient)));
        price = idOf(server.createRecord(u"bulk_goods_prices"_s, weighingtest::rubblePrice(u"Bauschutt"_s)));
        // A price per m³ cannot follow from two weights. It is the one entry the quantity form is
        // expected to list, while the rubble price stays away from it.
        volumePrice = idOf(
            server.createRecord(u"bulk_goods_prices"_s, bulkGoodsPriceFormBody({.name = u"Gartenabfall"_s,
                                                                                .direction = u"intake"_s,
                                                                                .customerType = u"business"_s,
                                                                                .unit = u"m³"_s,
                                                                                .price = 20,
                                                                                .taxRate = 19})));
        // This link lets a typed plate bring its client. Plates such as "B-CX 9" are not
        // registered, and there the client has to be picked at the weigh-out.
        server.createRecord(u"number_plates"_s,
                            numberPlateBody({.numberPlate = u"HH-WS 100"_s, .client = client}));
        // The settings record exists already under a fixed id, so it is patched and not created.
        const auto answer = server.admin("PATCH", u"/api/collections/app_settings/records/appsettings0001"_s,
                                         {{u"scale_ip"_s, scale.host()}, {u"scale_port"_s, scale.port()}});
        // A fatal ASSERT cannot stand in a constructor, as it returns from the function. A refused
        // patch is therefore recorded here while the test runs on, and the answer's body tells
        // why.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    }
};

// One route with the weighing page and the repositories it works with. They sit in the route's
// registry, from which a test can fetch the same one, as the price test does with
// PricingRepository.
struct FlowRoute : RouteFixture<WeighingPage, WeighingRepository, InventoryRepository, PricingRepository,
                                ClientRepository, ConstructionSiteRepository, OfferRepository,
                                NumberPlateRepository, AppSettingsRepository> {
    // Without clientUrl the page talks to the server directly. The test of the lost reply passes a
    // proxy's address here and still hands over the real server as the first argument. awaitList
    // is off because openVisit does its own waiting.
    explicit FlowRoute(TestServer &on, QUrl clientUrl = {})
        : RouteFixture({.initialLocation = u"/weighing"_s,
                        .shellRoutes = {weighingRoute()},
                        .windowSize = {1280, 800},
                        .clientUrl = std::move(clientUrl),
                        .awaitList = false},
                       on)
    {
        // The scale service is no repository of the template list, so it is registered by hand;
        // lazily, so nothing is built until it is first asked for.
        registry.registerLazy<ScaleService>([] { return std::make_shared<ScaleService>(); });
        // Pictures to look at are taken in the program's own look.
        if (!qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR").isEmpty()) {
            // An unset variable reads as an empty string, so a plain run skips this. The look is
            // set on the application object and is thus not limited to this route's window.
            AppTheme::prepare();
            AppTheme::apply(*qApp);
        }
    }

    // Opens the visit page and waits until it has synced and is idle, so that the caller's first
    // click does not meet a page still loading. It returns null when the page did not open, hence
    // the ASSERT_TRUE(page) in the tests.
    WeighingFlowPage *openVisit(const QString &location = u"/weighing/new"_s, std::any payload = {})
    {
        auto *page = open<WeighingFlowPage>(location, std::move(payload));
        // The page is tested first: on null the && stops before the lambda could dereference it.
        EXPECT_TRUE(page && waitFor([page] { return page->isSynced() && !page->isBusy(); }, 20000));
        return page;
    }
    void shoot(const QString &name, QWidget *dialog = nullptr)
    {
        // The qualified name is needed, since a plain shoot would find this member itself. The
        // "flow_" prefix keeps these pictures apart from those of other tests.
        testsupport::shoot(window, u"flow_"_s + name, dialog);
    }
};

template <class W> W *byName(QWidget *root, const QString &name)
{
    for (auto *widget : root->findChildren<W *>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// Finds a button by the text the operator reads. In Qt a "&" in a button's text marks a shortcut,
// so the raw text may differ from the shown one. Hidden buttons are passed over, which makes a
// null result mean "not offered now"; several tests check just that.
QPushButton *buttonOf(QWidget *root, const QString &text)
{
    for (auto *b : root->findChildren<QPushButton *>())
        if (shownMnemonicText(b->text()) == text && b->isVisible())
            return b;
    return nullptr;
}

// What the button draws: a "&" of its label stays.
QString drawnOn(QPushButton *button)
{
    // Reads what is painted, where buttonOf reads the text property; a "&" swallowed in painting
    // would show up only here. A missing button gives an empty string, so the comparison fails
    // without a crash.
    return button ? drawnTexts(button).join(QString()) : QString();
}

// Null when the page has no form or the field is no text field. The tests look the field up anew
// for each use: the key "weight" means the weigh-in's field on step 0 and the weigh-out's on step
// 1.
TextFormField *textOf(WeighingFlowPage *page, const QString &key)
{
    return page->form() ? qobject_cast<TextFormField *>(page->form()->field(key)) : nullptr;
}

// Replaces the field's content by key events. QLineEdit emits textEdited for keys but not for
// setText, so what hangs on the operator's typing runs as well. A failed ASSERT leaves this helper
// only, and the test goes on after it.
void type(TextFormField *field, const QString &text)
{
    ASSERT_TRUE(field);
    QLineEdit *line = field->lineEdit();
    line->setFocus();
    line->selectAll();
    // Clears the old content first, so the field ends with exactly the given text, even when that
    // text is empty.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    settle();
}

// Types part of an entry and takes the first match as the operator would: the arrow, then Enter.
void pick(WeighingFlowPage *page, const QString &key, const QString &typed)
{
    // The cast also rejects a field of another kind under that key. The key is added to the
    // message, because one test may pick both a customer and a material.
    auto *field = page->form() ? qobject_cast<SearchSelectField *>(page->form()->field(key)) : nullptr;
    ASSERT_TRUE(field) << key.toStdString();
    QLineEdit *line = field->lineEdit();
    // The drop-down opens for the focused editor of the active window.
    line->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(line->window()));
    // The operator sees the field before typing into it: scrolled into view, as Tab would.
    for (QWidget *up = line->parentWidget(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            // Only the innermost scroll area around the editor is moved; the walk up the parents
            // ends there.
            scroll->ensureWidgetVisible(line);
            break;
        }
    line->setFocus(Qt::MouseFocusReason);
    settle();
    QTest::keyClicks(line, typed);
    // Checked before the drop-down is awaited: a text without a match fails here with that text in
    // the message, not later as a timeout.
    ASSERT_FALSE(field->matchTexts().isEmpty()) << typed.toStdString();
    settle();
    // The popup may not exist yet, so the condition tests the pointer before its visibility.
    ASSERT_TRUE(waitFor([field] { return field->popup() && field->popup()->isVisible(); }));
    QTest::keyClick(line, Qt::Key_Down);
    settle();
    QTest::keyClick(line, Qt::Key_Return);
    settle();
    // Enter must have left a real selection, not just typed text. As this ASSERT ends the helper
    // alone, tests that compute with the price check materialId() again.
    ASSERT_FALSE(field->selected().isNull()) << typed.toStdString();
}

// A vehicle of no registered client weighed in at 18.5 t; true once the weigh-out shows.
bool weighInWithoutClient(WeighingFlowPage *page, const QString &plate)
{
    type(textOf(page, u"number_plate"_s), plate);
    // A decimal comma, as in the rest of the form. Against the 6,5 that the tests enter at the
    // weigh-out this leaves 12 t of material.
    type(textOf(page, u"weight"_s), u"18,5"_s);
    buttonOf(page, u"Einfahrt speichern"_s)->click();
    // The page counts its steps from 0: weigh-in, weigh-out, checkout, receipt. Step and idle
    // state are awaited together, because a click on a page that is still saving would come too
    // early. A timeout gives false, which the callers assert on.
    return waitFor([&] { return page->step() == 1 && !page->isBusy(); }, 15000);
}

// Looks for the text anywhere inside a visible label. A caller may thus give just the start, as
// with "Gesamt: ", or a single word that must not turn up, as with "fehlgeschlagen".
bool labelShown(QWidget *root, const QString &text)
{
    for (auto *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(text))
            return true;
    return false;
}

// Polls the top-level windows until a dialog is visible and returns null when none appears in
// time. With several open, the last one in the list wins.
QDialog *openDialog()
{
    QDialog *found = nullptr;
    waitFor([&found] {
        for (auto *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Fills the dialog's text field and presses the named button. It does not expect the dialog to
// close: an input that is refused leaves it open, and the tests check for that after the call.
void answer(QDialog *dialog, const QString &text, const QString &buttonText)
{
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<TextFormField *>();
    ASSERT_TRUE(field);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    buttonOf(dialog, buttonText)->click();
    settle();
}

// The stored send attempts, read with admin rights straight from the server and not from the page.
// A failed attempt is counted too, with its status. As each Station has its own server, the count
// starts at nothing.
QJsonArray emails(TestServer &server)
{
    return server.admin("GET", u"/api/collections/weighing_emails/records?perPage=100"_s)
        .object()
        .value(u"items"_s)
        .toArray();
}

} // namespace

// Walks through steps 0 to 3 in one go. Each step needs the record the one before it stored, so
// the step changes are asserted and a failure ends the test there.
TEST(WeighingFlowPage, OneWholeVisitFromTheScaleToTheReceiptAndItsEmail)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->step(), 0);
    EXPECT_EQ(page->stepChips().at(0)->property("stepChip").toString(), u"current"_s);
    route.shoot(u"weigh_in_empty"_s);

    // A refused save sends nothing and names the fields.
    buttonOf(page, u"Einfahrt speichern"_s)->click();
    settle();
    EXPECT_EQ(textOf(page, u"number_plate"_s)->errorText(), u"Kennzeichen eingeben"_s);
    EXPECT_EQ(textOf(page, u"weight"_s)->errorText(),
              u"Bitte ein gültiges Fahrzeuggewicht größer als 0 eingeben."_s);
    route.shoot(u"weigh_in_refused"_s);

    // The registered plate brings its client, and the client's cash payment.
    type(textOf(page, u"number_plate"_s), u"hh ws 100"_s);
    // The plate was typed in small letters and without the hyphen of the registered "HH-WS 100",
    // and it must still find its client.
    EXPECT_EQ(page->clientId(), station.client);
    EXPECT_EQ(page->paymentMethod(), WeighingPaymentMethod::cash);

    buttonOf(page, u"Gewicht von Waage übernehmen"_s)->click();
    // The scale sends 24,38t and the field shows three decimals.
    ASSERT_TRUE(waitFor([&] { return textOf(page, u"weight"_s)->text() == u"24,380"_s; }, 15000));
    // The weight can be in the field before the page is idle again, and a save pressed in between
    // would meet a busy page.
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }));
    // One press reads the scale over one connection; a second one would mean the page asked again
    // by itself.
    EXPECT_EQ(station.scale.connectionCount(), 1);

    buttonOf(page, u"Einfahrt speichern"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 1 && !page->isBusy(); }, 15000));
    EXPECT_EQ(page->stepChips().at(1)->property("stepChip").toString(), u"current"_s);
    EXPECT_TRUE(textOf(page, u"weight"_s)->text().isEmpty()) << "a new record starts with an empty weight";

    // The weigh-out: direction, net weight, the client's price and the expected amount.
    type(textOf(page, u"weight"_s), u"24,38"_s);
    // The same weight as at the weigh-in: the difference is 0, there is nothing to charge, and the
    // save button stays disabled.
    EXPECT_TRUE(labelShown(page, u"Bei gleichen Gewichten liegt keine Materialbewegung vor."_s));
    EXPECT_FALSE(buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->isEnabled());
    type(textOf(page, u"weight"_s), u"12,12"_s);
    EXPECT_TRUE(labelShown(page, u"Der LKW ist leichter: Material wurde abgeladen."_s));
    // 24,38 t in and 12,12 t out leave 12,26 t. The truck left lighter, so the direction is an
    // intake, and the intake price for rubble fits it.
    EXPECT_TRUE(labelShown(page, u"Materialmenge: 12,260 t"_s));
    pick(page, u"material"_s, u"bauschutt"_s);
    // Asserted, since the amounts below hold for this price alone.
    ASSERT_EQ(page->materialId(), station.price);
    // 12.26 t × 12.50 € = 153.25 € net; with 19 % tax 182.3675 €, rounded to 182,37 €. The space
    // before the euro sign is a non-breaking one, and a plain space would not match.
    EXPECT_TRUE(labelShown(page, u"Voraussichtlicher Gesamtbetrag inkl. MwSt.: 182,37\u00a0€"_s));
    route.shoot(u"weigh_out"_s);
    auto *weighOut = buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s);
    ASSERT_TRUE(weighOut && weighOut->isEnabled());
    EXPECT_EQ(drawnOn(weighOut), u"Wiegung speichern & Auftrag prüfen"_s);
    weighOut->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));

    // The checkout in cash: too little is refused, the exact amount gives no change.
    EXPECT_TRUE(labelShown(page, u"Gesamt: 182,37\u00a0€"_s));
    EXPECT_TRUE(buttonOf(page, u"Weiteres Material · gleicher Auftrag"_s));
    type(textOf(page, u"cash_given"_s), u"100"_s);
    buttonOf(page, u"Zahlung simulieren & Wiegeschein erstellen"_s)->click();
    settle();
    // 100 € is less than 182,37 €. The message names the least amount, and the step check below
    // shows that nothing was concluded.
    EXPECT_EQ(textOf(page, u"cash_given"_s)->errorText(), u"Mindestens 182,37\u00a0€ eingeben"_s);
    EXPECT_EQ(page->step(), 2);
    buttonOf(page, u"Passend gegeben"_s)->click();
    // The button writes the exact total into the field, so later tests can pay without working out
    // an amount.
    EXPECT_EQ(textOf(page, u"cash_given"_s)->text(), u"182,37"_s);
    EXPECT_EQ(textOf(page, u"cash_given"_s)->errorText(), u""_s) << "the exact amount passes at once";
    EXPECT_TRUE(labelShown(page, u"Rückgeld (simuliert): 0,00\u00a0€"_s));
    route.shoot(u"checkout"_s);
    EXPECT_EQ(drawnOn(buttonOf(page, u"Zahlung simulieren & Wiegeschein erstellen"_s)),
              u"Zahlung simulieren & Wiegeschein erstellen"_s);
    buttonOf(page, u"Zahlung simulieren & Wiegeschein erstellen"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 3 && !page->isBusy(); }, 20000));

    // The receipt is shown, then sent; a repeat to the same address carries the same request id.
    ASSERT_TRUE(waitFor([&] { return page->receiptPreview() != nullptr; }, 15000));
    EXPECT_GE(page->receiptPreview()->pageCount(), 1);
    EXPECT_TRUE(page->receiptPreview()->fileName().startsWith(u"WS-"_s));
    route.shoot(u"receipt"_s);

    buttonOf(page, u"Wiegeschein per E-Mail senden"_s)->click();
    QDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The address comes from the client's record, not from anything typed during the visit.
    EXPECT_EQ(dialog->findChild<TextFormField *>()->text(), u"kasse@kieswerk.example"_s);
    route.shoot(u"email"_s, dialog);
    answer(dialog, u"kasse@kieswerk"_s, u"E-Mail jetzt senden"_s);
    EXPECT_TRUE(dialog->isVisible()) << "an address without a dot after the @ keeps the dialog open";
    answer(dialog, u"kasse@kieswerk.example"_s, u"E-Mail jetzt senden"_s);
    ASSERT_TRUE(
        waitFor([&] { return route.notice() == u"Wiegeschein an den Mailserver übergeben."_s; }, 15000));
    // While a mail is on its way the button reads "Wird versendet …". Only when the usual label is
    // back and enabled is the send over and its request id ready to be compared.
    ASSERT_TRUE(waitFor([&] {
        return buttonOf(page, u"Wiegeschein per E-Mail senden"_s) &&
               buttonOf(page, u"Wiegeschein per E-Mail senden"_s)->isEnabled();
    }));
    // Kept to tell the two cases apart: the same address must reuse this id, another address must
    // get a new one.
    const auto firstId = page->requestId();
    ASSERT_TRUE(firstId);

    buttonOf(page, u"Wiegeschein per E-Mail senden"_s)->click();
    answer(openDialog(), u"kasse@kieswerk.example"_s, u"E-Mail jetzt senden"_s);
    // The success notice of the first send has the same wording and could not prove the second, so
    // the end of the sending label is awaited.
    ASSERT_TRUE(waitFor([&] { return !buttonOf(page, u"Wird versendet …"_s); }, 15000));
    EXPECT_EQ(page->requestId(), firstId);
    EXPECT_EQ(emails(station.server).size(), 1) << "the repeat is the same request";

    // A corrected address is really sent.
    buttonOf(page, u"Wiegeschein per E-Mail senden"_s)->click();
    answer(openDialog(), u"buero@kieswerk.example"_s, u"E-Mail jetzt senden"_s);
    // The second stored record is the proof that this mail was not taken for a repeat.
    ASSERT_TRUE(waitFor([&] { return emails(station.server).size() == 2; }, 15000));
    EXPECT_NE(page->requestId(), firstId);

    buttonOf(page, u"Zur Waagenübersicht"_s)->click();
    // Leaving the visit must bring the overview page back on top.
    EXPECT_TRUE(waitFor([&] { return route.top<WeighingPage>() != nullptr; }));
}

TEST(WeighingFlowPage, WithTheMailServerDownTheReceiptStepShowsTheRefusalAndNoSuccess)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    ASSERT_TRUE(weighInWithoutClient(page, u"B-CX 9"_s));
    // 18,5 t in and 6,5 t out: 12 t unloaded. The plate brought no client, so one is picked here
    // before the save.
    type(textOf(page, u"weight"_s), u"6,5"_s);
    pick(page, u"customer"_s, u"kieswerk"_s);
    pick(page, u"material"_s, u"bauschutt"_s);
    buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));
    buttonOf(page, u"Passend gegeben"_s)->click();
    buttonOf(page, u"Zahlung simulieren & Wiegeschein erstellen"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 3 && !page->isBusy(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return page->receiptPreview() != nullptr; }, 15000));

    // nothing listens where the mail settings now point
    const int closed = [] {
        // listen() without a port number takes a free one. The probe closes when the lambda
        // returns, which leaves a port number that was just shown to be unused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return int(probe.serverPort());
    }();
    // Switched only after the receipt has been made, so the failure can touch nothing but the
    // sending.
    station.server.setSmtpPort(closed);
    QStringList notices;
    buttonOf(page, u"Wiegeschein per E-Mail senden"_s)->click();
    answer(openDialog(), u"kasse@kieswerk.example"_s, u"E-Mail jetzt senden"_s);
    const QString refusal = u"Versand nicht bestätigt. Vor erneutem Versand prüfen: "
                            u"Der Mailserver ist nicht erreichbar. Der Wiegeschein wurde nicht versendet."_s;
    ASSERT_TRUE(waitFor(
        [&] {
            // The condition also gathers each different notice it sees while polling. A success
            // message that came up before the refusal would be replaced on screen, but it stays in
            // the list for the check below.
            if (!route.notice().isEmpty() && !notices.contains(route.notice()))
                notices.append(route.notice());
            return route.notice() == refusal;
        },
        20000))
        << notices.join(u" | "_s).toStdString();
    EXPECT_FALSE(notices.contains(u"Wiegeschein an den Mailserver übergeben."_s));
    ASSERT_TRUE(waitFor([&] {
        auto *button = buttonOf(page, u"Wiegeschein per E-Mail senden"_s);
        return button && button->isEnabled();
    })) << "the button is ready for another try";
    route.shoot(u"email_mail_server_down"_s);
    // A send that fails still leaves its record, marked as failed, and the mailbox below stays
    // empty.
    EXPECT_EQ(emails(station.server).size(), 1);
    EXPECT_EQ(emails(station.server).at(0).toObject().value(u"status"_s).toString(), u"failed"_s);
    EXPECT_TRUE(station.server.mailsTo(u"kasse@kieswerk.example"_s).isEmpty());
}

// The checkout is made while the weigh-out shows, before the operator names the client there: it
// shows the client's payment and the weighing as the server stored it, and the weigh-out step goes.
TEST(WeighingFlowPage, TheCheckoutAfterAWeighOutShowsWhatTheWeighOutNamed)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    ASSERT_TRUE(weighInWithoutClient(page, u"B-CX 8"_s));
    settle();
    EXPECT_EQ(page->paymentMethod(), WeighingPaymentMethod::onAccount) << "no client yet";

    type(textOf(page, u"weight"_s), u"6,5"_s);
    pick(page, u"customer"_s, u"kieswerk"_s);
    pick(page, u"material"_s, u"bauschutt"_s);
    ASSERT_EQ(page->materialId(), station.price);
    buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));

    // Picking the client at the weigh-out has moved the payment from onAccount to the client's
    // cash.
    EXPECT_EQ(page->paymentMethod(), WeighingPaymentMethod::cash);
    EXPECT_TRUE(buttonOf(page, u"Zahlung simulieren & Wiegeschein erstellen"_s))
        << "the cash client's payment";
    EXPECT_TRUE(textOf(page, u"cash_given"_s) && textOf(page, u"cash_given"_s)->isVisible());
    EXPECT_TRUE(labelShown(page, u"B-CX 8 · Kieswerk Nord"_s));
    // This line writes its weights with a decimal point: 18.500 t is eighteen and a half tonnes,
    // and 18.5 − 6.5 gives 12. The weigh-out step writes its quantity with a comma.
    EXPECT_TRUE(labelShown(page, u"Annahme · 18.500 t → 6.500 t · Material: 12.000 t"_s));
    EXPECT_TRUE(labelShown(page, u"Gesamt: "_s));
    EXPECT_TRUE(buttonOf(page, u"Weiteres Material · gleicher Auftrag"_s));
    // The old step can outlive the change to the checkout for a moment, so its removal is awaited
    // and not checked at once.
    ASSERT_TRUE(waitFor([&] { return page->findChildren<WeighOutStep *>().isEmpty(); }))
        << "the weigh-out step is gone once the checkout is painted";
    // Exactly one: a checkout prepared early must be the one shown, or be gone.
    EXPECT_EQ(page->findChildren<CheckoutStep *>().size(), 1);
}

// A price edited on this workstation while the weigh-out shows the old one: the first press is
// refused and stores nothing, the step then shows the new price and its amount, and the next press
// stores the weighing at that price.
TEST(WeighingFlowPage, APriceEditedWhileTheWeighOutShowsIsShownAfterTheRefusalAndTheNextPressStoresIt)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    ASSERT_TRUE(weighInWithoutClient(page, u"B-CX 6"_s));
    type(textOf(page, u"weight"_s), u"6,5"_s);
    pick(page, u"customer"_s, u"kieswerk"_s);
    pick(page, u"material"_s, u"bauschutt"_s);
    // 12 t at 12.50 € and 19 %
    EXPECT_TRUE(labelShown(page, u"Voraussichtlicher Gesamtbetrag inkl. MwSt.: 178,50\u00a0€"_s));

    // The same body as the Station's price with one value changed, so only the price can cause the
    // refusal.
    auto edited = weighingtest::rubblePrice(u"Bauschutt"_s);
    edited.insert(u"price"_s, 14.0);
    // The edit goes through the repository of this route's registry, as an edit on the same
    // workstation would, and is awaited so that it is stored before the press.
    await(route.registry.get<PricingRepository>()->updateBulkGoodsPrice(station.price, edited));
    buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->click();
    const QString refusal =
        u"Der Preis wurde inzwischen geändert. Bitte den neuen Preis prüfen und erneut bestätigen."_s;
    // Both conditions in one wait: the refusal has to stand on a page that is idle again.
    ASSERT_TRUE(waitFor([&] { return !page->isBusy() && labelShown(page, refusal); }, 15000));
    EXPECT_EQ(page->step(), 1);
    // Reads the weighing from the server, so the test sees what was stored and not what the page
    // believes. Each call also checks that there is still just one record.
    const auto storedWeighing = [&station] {
        const auto items = station.server.admin("GET", u"/api/collections/weighing_records/records"_s)
                               .object()
                               .value(u"items"_s)
                               .toArray();
        EXPECT_EQ(items.size(), 1);
        return WeighingRecordModel::fromRecord(pb::RecordModel(items.first().toObject()));
    };
    // Still weighed in: the refused press has completed nothing.
    EXPECT_EQ(storedWeighing().status, WeighingStatus::weighedIn);
    // 12 t at 14.00 € and 19 %
    EXPECT_TRUE(labelShown(page, u"Voraussichtlicher Gesamtbetrag inkl. MwSt.: 199,92\u00a0€"_s));
    auto *material = qobject_cast<SearchSelectField *>(page->form()->field(u"material"_s));
    ASSERT_TRUE(material);
    // The selected entry carries the price in its own text, so the field has to be rewritten as
    // well as the amount.
    ASSERT_TRUE(waitFor([&] { return material->lineEdit()->text().contains(u"14,00\u00a0€/t"_s); }))
        << material->lineEdit()->text().toStdString();
    route.shoot(u"weigh_out_price_changed"_s);

    buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));
    EXPECT_TRUE(labelShown(page, u"Gesamt: 199,92\u00a0€"_s));
    EXPECT_FALSE(labelShown(page, refusal));
    const auto stored = storedWeighing();
    ASSERT_TRUE(stored.priceSnapshot);
    // The record keeps a copy of the price it was completed at. 14.0 is exact in binary, so plain
    // equality holds.
    EXPECT_EQ(stored.priceSnapshot->unitPriceNet, 14.0);
}

TEST(WeighingFlowPage, ACancelNeedsAReasonAndLeavesOnlyTheNotice)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    ASSERT_TRUE(weighInWithoutClient(page, u"B-CX 7"_s));
    EXPECT_FALSE(buttonOf(page, u"Weiteres Material · gleicher Auftrag"_s)) << "not for a weighed-in record";

    buttonOf(page, u"Vorgang stornieren"_s)->click();
    QDialog *dialog = openDialog();
    // Two letters do not pass as a reason, and the dialog stays open.
    answer(dialog, u"ab"_s, u"Stornieren"_s);
    EXPECT_TRUE(dialog->isVisible());
    buttonOf(dialog, u"Zurück"_s)->click();
    settle();
    // Going back from the dialog leaves the visit where it was, still open for the weigh-out.
    EXPECT_EQ(page->step(), 1);

    buttonOf(page, u"Vorgang stornieren"_s)->click();
    answer(openDialog(), u"Falsches Fahrzeug"_s, u"Stornieren"_s);
    ASSERT_TRUE(waitFor([&] { return labelShown(page, u"Dieser Vorgang wurde storniert."_s); }, 15000));
    EXPECT_TRUE(page->form()->findChildren<QPushButton *>().isEmpty()) << "no button in a cancelled visit";
    route.shoot(u"cancelled"_s);
}

TEST(WeighingFlowPage, AnImportedOrderFillsTheWeighInAndItsNumberReachesTheNotes)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    // The first order is linked to the Station's client, the second gives nothing but a name.
    // Taking over the first can therefore be checked by the client's id and payment.
    station.server.createRecord(u"legacy_transport_orders"_s,
                                {{u"external_number"_s, u"TA-1001"_s},
                                 {u"client"_s, station.client},
                                 {u"client_name"_s, u"Eva Bauer"_s},
                                 {u"address"_s, u"Hafenstraße 4, 20457 Hamburg"_s},
                                 {u"container_description"_s, u"Absetzmulde 7 m³"_s},
                                 {u"vehicle_name"_s, u"LKW 3"_s},
                                 {u"services"_s, u"Plane mitbringen"_s}});
    station.server.createRecord(u"legacy_transport_orders"_s, {{u"external_number"_s, u"TA-1002"_s},
                                                               {u"client_name"_s, u"Gartenbau Nord"_s},
                                                               {u"address"_s, u"Ring 2, 24103 Kiel"_s}});
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    // the plate first: a typed plate brings its own client, or none
    type(textOf(page, u"number_plate"_s), u"HH-TA 1"_s);
    type(textOf(page, u"weight"_s), u"18,5"_s);

    buttonOf(page, u"Aus importiertem Auftrag übernehmen"_s)->click();
    QDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Importierte Transportaufträge"_s);
    auto *list = dialog->findChild<QListWidget *>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    route.shoot(u"transport_orders"_s, dialog);
    auto *search = dialog->findChild<QLineEdit *>();
    ASSERT_TRUE(search);
    QTest::keyClicks(search, u"hamburg"_s);
    // "hamburg" occurs only in the address of the first order, so the search covers addresses and
    // ignores case.
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith(u"TA-1001 · Eva Bauer"_s))
        << list->item(0)->text().toStdString();

    // Emits the list's signal directly, which runs the same handler as a mouse click without
    // having to aim at the row.
    list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }));
    // The plate is not registered and brought no client, so this one can come only from the order.
    EXPECT_EQ(page->clientId(), station.client);
    EXPECT_EQ(page->paymentMethod(), WeighingPaymentMethod::cash);
    // The order's services become the remark; the order number is not shown in this field.
    EXPECT_EQ(textOf(page, u"remark"_s)->text(), u"Plane mitbringen"_s);

    buttonOf(page, u"Einfahrt speichern"_s)->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 1 && !page->isBusy(); }, 15000));
    const QJsonArray stored =
        station.server.admin("GET", u"/api/collections/weighing_records/records?perPage=10"_s)
            .object()
            .value(u"items"_s)
            .toArray();
    ASSERT_EQ(stored.size(), 1);
    const auto weighing = WeighingRecordModel::fromRecord(pb::RecordModel(stored.first().toObject()));
    // On saving, the order number goes in a line of its own before the remark, so the weighing can
    // be traced to its order.
    EXPECT_EQ(weighing.notes, u"Importauftrag TA-1001\nPlane mitbringen"_s);
    EXPECT_EQ(weighing.constructionSiteText, u"Hafenstraße 4, 20457 Hamburg"_s);
    EXPECT_EQ(weighing.client, station.client);
}

TEST(WeighingFlowPage, AFailedScaleReadKeepsTheWeightAndSaysWhy)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    // The answer still carries 24,38t. Only its first group differs from a good answer, so the
    // page has to judge the answer and not just pick the weight out of it.
    station.scale.setDefaultScript(FakeScale::reply(u"<0001 01 24,38 0,00 24,38t 0 0>\r\n"_s));
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    type(textOf(page, u"weight"_s), u"3,5"_s);
    buttonOf(page, u"Gewicht von Waage übernehmen"_s)->click();
    // Busy as soon as click() returns, with no wait: a second press or a way out of the page is
    // closed off at once.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(route.top<WeighingFlowPage>()->appBar()->backButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !page->isBusy(); }, 15000));
    EXPECT_TRUE(route.notice().startsWith(u"Gewicht nicht übernommen: "_s)) << route.notice().toStdString();
    // The weight typed by hand must survive the failed read.
    EXPECT_EQ(textOf(page, u"weight"_s)->text(), u"3,5"_s);
    EXPECT_TRUE(route.top<WeighingFlowPage>()->appBar()->backButton()->isEnabled());
}

TEST(WeighingFlowPage, TheQuantityEntryOffersOnlyVolumeAndPiecePrices)
{
    Station station;
    ASSERT_TRUE(station.server.ok());
    FlowRoute route(station.server);
    WeighingFlowPage *page = route.openVisit();
    ASSERT_TRUE(page);
    buttonOf(page, u"Menge ohne Waage"_s)->click();
    // The switch puts another form in place, recognised by its quantity field.
    ASSERT_TRUE(waitFor([&] { return page->form() && page->form()->field(u"quantity"_s); }));
    auto *save = buttonOf(page, u"Menge speichern & Auftrag prüfen"_s);
    ASSERT_TRUE(save);
    EXPECT_EQ(drawnOn(save), u"Menge speichern & Auftrag prüfen"_s);
    EXPECT_FALSE(save->isEnabled()) << "no client, no price";
    type(textOf(page, u"number_plate"_s), u"HH-WS 100"_s);
    ASSERT_EQ(page->clientId(), station.client);
    auto *material = qobject_cast<SearchSelectField *>(page->form()->field(u"material"_s));
    ASSERT_TRUE(material);
    material->lineEdit()->setFocus();
    settle();
    // The focused but empty field lists everything on offer. The rubble price is charged by weight
    // and must be missing, so exactly one entry is left.
    EXPECT_EQ(material->matchTexts(), QStringList{u"Gartenabfall · 20,00\u00a0€/m³ · 19.0% MwSt."_s});
    pick(page, u"material"_s, u"garten"_s);
    ASSERT_EQ(page->materialId(), station.volumePrice);
    type(textOf(page, u"quantity"_s), u"1,5"_s);
    route.shoot(u"quantity"_s);
    ASSERT_TRUE(save->isEnabled());
    save->click();
    ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));
    // The quantity was typed as 1,5 and is shown here as 1.5, while the price keeps its comma.
    EXPECT_TRUE(labelShown(page, u"1.5 m³ × 20,00\u00a0€ netto"_s));
    EXPECT_FALSE(buttonOf(page, u"Weiteres Material · gleicher Auftrag"_s)) << "not for a quantity record";
}

// The weigh-in goes out as an open weighing; a weigh-out whose reply is lost after the server
// stored it (a 502, a dropped connection) goes on to the checkout without a second press and
// without an error, and the stock moves once.
TEST(WeighingFlowPage, AWeighOutWhoseReplyIsLostGoesOnToTheCheckout)
{
    for (const auto how : {RecordingProxy::LostReply::BadGateway, RecordingProxy::LostReply::Dropped}) {
        SCOPED_TRACE(how == RecordingProxy::LostReply::BadGateway ? "502" : "dropped");
        // A fresh station for each round, so the count of stock movements below starts from
        // nothing both times.
        Station station;
        ASSERT_TRUE(station.server.ok());
        // The page talks through the proxy while the checks ask the server directly. The proxy is
        // declared before the route, so it outlives it.
        RecordingProxy proxy(QUrl(station.server.url()));
        FlowRoute route(station.server, proxy.url());
        WeighingFlowPage *page = route.openVisit();
        ASSERT_TRUE(page);
        type(textOf(page, u"number_plate"_s), u"hh ws 100"_s);
        type(textOf(page, u"weight"_s), u"24,38"_s);
        buttonOf(page, u"Einfahrt speichern"_s)->click();
        ASSERT_TRUE(waitFor([&] { return page->step() == 1 && !page->isBusy(); }, 15000));
        QJsonObject created;
        // Finds the body that created the weighing among the recorded requests; if several fit,
        // the last one stays.
        for (const auto &request : proxy.requests())
            if (request.method == "POST" &&
                request.path.startsWith("/api/collections/weighing_records/records"))
                created = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(created.value(u"status"_s).toString(), u"weighed_in"_s);

        type(textOf(page, u"weight"_s), u"12,12"_s);
        pick(page, u"material"_s, u"bauschutt"_s);
        // Set only now, so the weigh-in above got its normal reply. The rule picks out the
        // "complete" action alone and lets other requests pass.
        proxy.loseReplyWhen(
            [](const RecordedRequest &request) {
                return request.method == "POST" && request.path.endsWith("/action") &&
                       QJsonDocument::fromJson(request.body).object().value(u"action"_s) == u"complete"_s;
            },
            how);
        buttonOf(page, u"Wiegung speichern & Auftrag prüfen"_s)->click();
        ASSERT_TRUE(waitFor([&] { return page->step() == 2 && !page->isBusy(); }, 15000));
        // At least one, not exactly one: the rule stays set, so a repeated action would lose its
        // reply as well.
        EXPECT_GE(proxy.lostCount(), 1);
        EXPECT_FALSE(labelShown(page, u"fehlgeschlagen"_s));
        EXPECT_TRUE(labelShown(page, u"Gesamt: 182,37\u00a0€"_s));
        const auto moves = station.server.admin("GET", u"/api/collections/inventory_transactions/records"_s);
        // One movement on the server means the weigh-out was booked once, however often it was
        // sent.
        EXPECT_EQ(moves.object().value(u"totalItems"_s).toInt(), 1);
        route.shoot(u"weigh_out_reply_lost"_s);
    }
}
