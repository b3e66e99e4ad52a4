// Every page of the program in its real window and look, over the demo data and records with long
// values, at 1280 and at 600 px wide: no page holds the window wider than the width asked for, and
// no label is drawn smaller than its text needs. Set BRANTEL_SCREENSHOT_DIR to keep each view as a
// PNG file (run under xvfb-run to see the fonts of a real screen).
#include "app/app_router.h"
#include "app/brantel_app.h"
#include "app/service_registration.h"
#include "core/config/pocketbase_service.h"
#include "core/router/router.h"
#include "core/state/service_registry.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/search_field.h"
#include "core/widgets/segmented_button.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_builder_page.h"
#include "features/offer_builder/presentation/widgets/offer_header_panel.h"
#include "features/offers/presentation/pages/offer_form_page.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "features/shared/data/models/client_model.h"
#include "features/tours/data/models/tour_model.h"
#include "features/vehicles/data/models/vehicle_model.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "support/page_helpers.h"
#include "support/route_fixture.h"
#include "support/seed_bookings.h"
#include "support/seed_fleet.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/weighing/weighing_yard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Starts with "Ab" so that lists sorted by name show it first.
const QString longText =
    u"Abbruch- und Entsorgungsbetrieb mit einer sehr langen Bezeichnung, die auf schmalen Fenstern umbrechen muss"_s;

// Two weighings of the long client under ids the walk opens: one waiting for its checkout, one with
// its receipt.
void addLongWeighings(TestServer &server, const QString &client)
{
    weighingtest::Yard yard;
    // The weigh-ins below are posted with a worker's token, while the price record is arranged by
    // the fixture administrator.
    yard.worker = servertest::signInAs(server, u"worker"_s).token;
    yard.client = client;
    yard.price = idOf(server.createRecord(u"bulk_goods_prices"_s, weighingtest::rubblePrice(longText)));
    // The ids are fixed because the WeighingVisit walk names them in its locations; changing one
    // here means changing it there.
    for (const QString &id : {u"widthcheckout01"_s, u"widthreceipt001"_s}) {
        const auto created = servertest::call(server, "POST", servertest::records(u"weighing_records"_s),
                                              weighInBody({.id = id,
                                                           .numberPlate = u"L-AB 1234"_s,
                                                           .weightIn = 24.56,
                                                           .weightInTime = QDateTime::currentDateTime(),
                                                           .clientId = client,
                                                           .siteText = longText}),
                                              yard.worker);
        // A failed assertion leaves only this function: the test goes on, and the walk then meets
        // a visit that is not there.
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
        // Both visits are completed, but only the second gets its receipt, so the first stays at
        // the checkout step.
        const QJsonObject completed = weighingtest::complete(server, yard, created.object());
        if (id == u"widthreceipt001"_s)
            weighingtest::receiptOnAccount(server, yard, completed);
    }
}

// Records whose values are longer than any the demo data has.
void addLongRecords(TestServer &server)
{
    // Created first, because the rental, the booking, the offer and the weighings below all link
    // to its id.
    const QJsonObject client = server.createRecord(
        u"clients"_s, clientFormBody({.name = u"Maximilian Alexander Mustermann-Langname"_s,
                                      .companyName = longText,
                                      .isCompany = true,
                                      .street = u"Straße der Deutschen Einheit und des Friedens"_s,
                                      .postalCode = u"04109"_s,
                                      .city = u"Leipzig-Großzschocher-Windorf"_s,
                                      .ortsteil = {},
                                      .latitude = 51.30,
                                      .longitude = 12.33,
                                      .phone = {},
                                      .email = u"ein.sehr.langer.name@eine-sehr-lange-domain.example.test"_s,
                                      .houseNumber = u"123a-125c"_s,
                                      .country = u"Deutschland"_s}));
    // the latest start, so that it is the rental list's first card; approved with its equipment
    server.createRecord(u"equipment_rentals"_s,
                        rentalBody({.clientId = idOf(client),
                                    .constructionSiteId = u"demosite0000001"_s,
                                    .requestedCategory = EquipmentCategory::ruettelplatte,
                                    .startDate = QDate(2030, 6, 1),
                                    .endDate = QDate(2030, 7, 15),
                                    .dailyRate = 12345.67,
                                    .street = u"Straße der Deutschen Einheit und des Friedens 123a-125c"_s,
                                    .postalCode = u"04109"_s,
                                    .city = u"Leipzig-Großzschocher-Windorf"_s,
                                    .ortsteil = u"Großzschocher"_s,
                                    .latitude = 51.30,
                                    .longitude = 12.33,
                                    .notes = longText,
                                    .adminNotes = longText},
                                   RentalStatus::approved, u"demoequipment01"_s));
    // the newest booking, so the booking lists show it first; open, as the booking form files it
    server.createRecord(u"container_bookings"_s,
                        filedBookingBody({.clientId = idOf(client),
                                          .constructionSiteId = u"demosite0000001"_s,
                                          .transportAction = ContainerTransportAction::tauschen,
                                          .requestedContainerType = ContainerStructureType::kombi15,
                                          .wasteType = WasteType::gruenschnitt,
                                          .startDate = QDate(2025, 6, 1),
                                          .endDate = QDate(2025, 6, 30),
                                          .preferredTimeStart = QTime(7, 0),
                                          .vehicleId = u"demovehicle0001"_s,
                                          .street = u"Straße der Deutschen Einheit und des Friedens 123a"_s,
                                          .postalCode = u"04109"_s,
                                          .city = u"Leipzig-Großzschocher-Windorf"_s,
                                          .ortsteil = u"Großzschocher"_s,
                                          .latitude = 51.30,
                                          .longitude = 12.33,
                                          .notes = longText,
                                          .adminNotes = longText}));
    // the latest voucher date, so that it is the offer list's first card; totals as the lines give them
    const QList<LineItemModel> lines{
        {longText, longText, 3, u"Stunde"_s, 100, 19},
        {u"Containerstellung Abrollcontainer 40 m³ mit Deckel"_s, std::nullopt, 1, u"Stk"_s, 50, 19}};
    // The totals follow from the two lines: 3 * 100 + 1 * 50 = 350 net, and with 19 % tax 350 *
    // 1.19 = 416.5 gross. Change them together with the lines.
    server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::quotation,
                                                .sourceType = OfferSourceType::manual,
                                                .client = idOf(client),
                                                .constructionSite = u"demosite0000001"_s,
                                                .title = longText,
                                                .introduction = longText,
                                                .remark = longText,
                                                .status = OfferStatus::open,
                                                .voucherDate = QDate(2030, 6, 1),
                                                .totalNet = 350,
                                                .totalGross = 416.5,
                                                .lineItems = lines,
                                                .notes = longText}));
    VehicleFormValues vehicle;
    vehicle.type = VehicleType::absetzer;
    vehicle.nickname = longText;
    vehicle.numberPlate = u"L-AB 1234"_s;
    // with a position, which the vehicle form does not write
    server.createRecord(u"vehicles"_s, vehicleBody(vehicle, {.latitude = 51.34, .longitude = 12.37}));
    const QString tour = idOf(server.createRecord(u"tours"_s, tourFormBody({.vehicleId = u"demovehicle0001"_s,
                                                                            .date = QDate(2026, 12, 15),
                                                                            .status = TourStatus::aktiv,
                                                                            .notes = longText})));
    // Steps 0 and 2 bring a container and step 1 fetches one; only step 0 is completed, so the
    // tour's page shows finished and open steps side by side.
    for (int i = 0; i < 3; ++i)
        server.createRecord(u"tour_steps"_s,
                            tourStepFormBody(tour, i,
                                             {.siteId = u"demosite0000001"_s,
                                              .action = i % 2 ? TourStepAction::containerHolen
                                                              : TourStepAction::containerBringen,
                                              .containerId = u"democontainer01"_s,
                                              .completed = i == 0}));
    addLongWeighings(server, idOf(client));
}

// The location's page and, for a list, the detail page its first card opens.
struct Stop {
    // The route handed to the router; the names of the views and of their screenshot files are
    // built from it too.
    QString location;
    bool openFirstCard = false;
    QString press = {}; // a button the page shows pressed first (another face of the same page)
    // For a page of several views (the steps of a wizard): moves it on to the next, false when there is none.
    std::function<bool(QWidget *page)> next = {};
    // With -1 the card is taken from the tab the page was left on, which is the first one after
    // the look at all tabs.
    int tab = -1;           // the tab whose first card is opened
    // Read only after a card was opened, so it has no effect without openFirstCard.
    bool editFirst = false; // and the form its detail page's "Bearbeiten" opens
};

// The wizard's next step, its lines and details filled with long values on the way in.
bool nextWizardStep(QWidget *top)
{
    // Called again and again by the walk with the page on top. The first step was looked at before
    // the first call, and step 3 is the last, so a full pass returns true three times and then
    // false. Another page on top ends it as well.
    auto *page = qobject_cast<OfferFormPage *>(top);
    if (!page || page->currentStep() == 3)
        return false;
    // The click comes before the filling, so what is filled belongs to the step just reached and
    // is on show when the walk looks at it.
    page->nextButton()->click();
    settle();
    // A line is added only when the offer has none yet; its amounts are typed with a decimal
    // comma, as the form's user would.
    if (page->currentStep() == 1 && page->lines().isEmpty()) {
        page->editor()->freeLineButton()->click();
        settle();
        page->editor()->cards().value(0)->nameField()->setValue(longText);
        page->editor()->cards().value(0)->quantityField()->setValue(u"12,5"_s);
        page->editor()->cards().value(0)->priceField()->setValue(u"1234,56"_s);
    }
    if (page->currentStep() == 2) {
        // The client's id is not known here, so the entry is found by the long company name in its
        // label.
        for (const DropdownItem &item : page->clientField()->items())
            if (item.label.contains(longText))
                page->clientField()->setValue(item.value);
        page->titleField()->setValue(longText);
    }
    settle();
    return true;
}

// The builder's header opened with the long client picked and a long text in each field but the date, then a
// section and two rows; written before the walk moves on.
bool fillBuilder(QWidget *top)
{
    // Opened details are the sign that the page was filled already: the first call opens them and
    // returns true, the second finds them open and returns false. The builder is thus seen twice,
    // once as it opens and once filled.
    auto *page = qobject_cast<OfferBuilderPage *>(top);
    if (!page || page->headerPanel()->detailsOpen())
        return false;
    OfferHeaderPanel *header = page->headerPanel();
    header->chooseClient();
    if (RecordPickSheet *sheet = header->openSheet()) {
        // The search text is the beginning of the long name, which narrows the list; the row
        // itself is still picked by its full name, so that another client with a similar name is
        // not taken.
        sheet->searchField()->setText(u"Abbruch- und Entsorgungsbetrieb"_s);
        for (int row = 0; row < sheet->list()->count(); ++row)
            if (sheet->list()->item(row)->data(Qt::AccessibleTextRole).toString() == longText)
                sheet->pick(row);
    }
    header->detailsToggle()->click();
    // The fields are not told apart by name: whatever reads as an ISO date is left alone, and
    // every other field gets the long text.
    for (QPlainTextEdit *field : header->findChildren<QPlainTextEdit *>())
        if (!QDate::fromString(field->toPlainText(), Qt::ISODate).isValid()) // the date stays a date
            field->setPlainText(longText);
    // The rows go in through the page's cubit rather than through clicks. Each needs an id of its
    // own from newOfferRowId().
    OfferBuilderCubit &editor = page->editor();
    OfferEntry section;
    section.id = newOfferRowId();
    section.kind = offer_kind::section;
    section.text = longText;
    editor.add(section);
    for (const double price : {1234.56, 98765.43}) {
        OfferEntry row;
        row.id = newOfferRowId();
        row.kind = offer_kind::position;
        row.text = longText;
        row.unit = u"Stunde"_s;
        row.quantity = 12.5;
        row.price = price;
        editor.add(row);
    }
    // Both flags must be clear, since an edit may be waiting to be saved or its save may still be
    // running. A timeout is reported, but the filled page is looked at all the same.
    EXPECT_TRUE(waitFor([&editor] { return !editor.isDirty() && !editor.isSaving(); }));
    return true;
}

// The page's widgets in the order the tab key reaches them, each with its field's name or its own.
QStringList keyboardOrder(QWidget *window, QWidget *page)
{
    QStringList order;
    // The focus chain is a ring through all widgets of the window, so starting behind the window
    // and stopping on reaching it again visits each widget once.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The chain also holds widgets the tab key skips: hidden or disabled ones and those
        // without tab focus. Widgets outside the page, such as the window's own navigation, are
        // left out as well.
        if (!page->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        QString name = w->accessibleName();
        // The widget with the focus is often an inner part of a form field, so the nearest field
        // at or above it gives the name; without one the accessible name stays.
        for (QWidget *up = w; up && up != page; up = up->parentWidget())
            if (auto *field = qobject_cast<FormField *>(up)) {
                name = field->key();
                break;
            }
        order.append(u"%1 %2"_s.arg(QString::fromLatin1(w->metaObject()->className()), name));
    }
    return order;
}

// Form fields the page shows and the tab key never reaches.
QStringList fieldsOffTheKeyboard(QWidget *window, QWidget *page)
{
    // Gathered over the whole window, not just the page; the comparison with the page's fields
    // comes afterwards.
    QList<QWidget *> reached;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            reached.append(w);
    QStringList missed;
    for (FormField *field : page->findChildren<FormField *>()) {
        if (!field->isVisibleTo(window) || !field->isEnabled())
            continue;
        // A field counts as reached when it takes the focus itself or when a widget inside it
        // does. Hidden and disabled fields were passed over above, because nobody could tab to
        // them anyway.
        if (std::none_of(reached.cbegin(), reached.cend(),
                         [field](QWidget *w) { return w == field || field->isAncestorOf(w); }))
            missed.append(field->key());
    }
    return missed;
}

// Turns a view's name into a flat file name: "/pricing/trucks/new" without a tab at 600 px becomes
// pricing_trucks_new_600.png, and "/pricing" on tab 2 at 1280 px becomes pricing_tab2_1280.png.
// The bare "/" would leave nothing, hence "root".
QString fileName(const QString &location, int tab, int width)
{
    QString name = location.mid(1);
    name.replace(u'/', u'_');
    if (name.isEmpty())
        name = u"root"_s;
    // Name and tab go in with one call, so a percent sign in the name is not taken for a
    // placeholder; the width then fills the one left over.
    return u"%1%2_%3.png"_s.arg(name, tab >= 0 ? u"_tab%1"_s.arg(tab) : QString()).arg(width);
}

} // namespace

// The walk in groups of pages, each with a server of its own, so that one group stays well inside a
// test's time limit on a busy machine.
struct Walk {
    // Also the last part of the test's name, so it must be unique among the walks and made of
    // letters and digits only.
    const char *name;
    // Visited in this order in one window on one server, so whatever a stop writes is still there
    // for the later ones.
    QList<Stop> stops;
};

// the walk's name in the test's output instead of its bytes
void PrintTo(const Walk &walk, std::ostream *out)
{
    *out << walk.name;
}

class PageWidths : public ::testing::TestWithParam<Walk>
{
};

// Sets up the server, the stored sign-in and the window, then takes the stops one by one. Each
// view is judged by look(), which lookAtTabs() calls for every tab and mode of a page. Widths, cut
// labels and unreachable fields are expectations, so one run reports them all; a page that does
// not open is an assertion and ends the walk.
TEST_P(PageWidths, EveryPageFitsTheWideAndTheNarrowWindow)
{
    // The long records stay on this server and go with it, so tests on the shared one never see
    // them.
    PrivateServer server({u"PB_FIXTURE_DEMO=1"_s});
    ASSERT_TRUE(server.ok());
    addLongRecords(server);

    // Signed in as the demo administrator through a stored sign-in, as at a start of the program.
    const QJsonObject signedIn = server.signIn(u"katrin.vogel@example.test"_s);
    auto store = std::make_shared<InMemorySecureStore>();
    // The sign-in answers with "record", but the stored form keeps the same object under "model".
    const QJsonObject stored{{u"token"_s, signedIn.value(u"token"_s)},
                             {u"model"_s, signedIn.value(u"record"_s)}};
    // Has to be finished before initialize() below, which starts the session from this entry.
    await(store->write(PocketBaseService::authKey,
                       QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact))));
    // Declared before the window, and so destroyed after it: the window's pages use services
    // registered with this session.
    PocketBaseService session(QUrl(server.url()), store);
    await(session.initialize());
    auto &registry = ServiceRegistry::instance();
    registerServices(registry, session);
    // Applied before the window is built, because fonts and paddings of the theme decide the
    // widths measured here.
    AppTheme::apply(*qApp);

    auto auth = std::make_shared<AuthCubit>(registry.get<AuthRepository>());
    BrantelApp window(auth);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Router &router = window.appRouter().router();

    const QString shots = qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    const auto look = [&](const QString &name, int tab) {
        // The narrow width comes last, so every look leaves the window at 600 px; the walk widens
        // it again before it goes on.
        for (const int width : {1280, 600}) {
            SCOPED_TRACE(u"%1 at %2 px"_s.arg(name).arg(width).toStdString());
            window.resize(width, 800);
            settle();
            // A window does not shrink below the minimum of its contents: with a page that needs
            // 640 px, resize(600) leaves it at 640 and this fails.
            EXPECT_EQ(window.width(), width) << "the page holds the window at " << window.width() << " px";
            const QStringList cut = cutLabels(&window);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u"\n"_s).toStdString();
            if (!shots.isEmpty())
                window.grab().save(shots + u'/' + fileName(name, tab, width));
        }
    };
    const auto lookAtTabs = [&](const QString &name) {
        waitIdle(session.pb());
        // Checked once per page, on the tab it opens with, before the tabs are switched.
        const QStringList offKeyboard = fieldsOffTheKeyboard(&window, router.topPage());
        EXPECT_TRUE(offKeyboard.isEmpty())
            << name.toStdString() << ": " << offKeyboard.join(u", "_s).toStdString();
        if (!shots.isEmpty()) {
            // The key order does not depend on the width, so the width's part of the name is cut
            // off: "pricing_0.png" less its last six characters is "pricing", which gives
            // pricing_keys.txt.
            QFile keys(shots + u'/' + fileName(name, -1, 0).chopped(6) + u"_keys.txt"_s);
            if (keys.open(QIODevice::WriteOnly))
                keys.write(keyboardOrder(&window, router.topPage()).join(u'\n').toUtf8());
        }
        // A bar with a single tab offers nothing to switch to, so such a page is looked at once,
        // like one without tabs.
        QTabBar *tabs = nullptr;
        for (QTabBar *bar : router.topPage()->findChildren<QTabBar *>())
            if (bar->isVisibleTo(&window) && bar->count() > 1)
                tabs = bar;
        if (!tabs) {
            look(name, -1);
            return;
        }
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            waitIdle(session.pb());
            look(name, tab);
            // and the other views a tab switches between (list, map, timeline)
            for (SegmentedButton *modes : router.topPage()->findChildren<SegmentedButton *>()) {
                if (!modes->isVisibleTo(&window))
                    continue;
                // Starts at 1, since mode 0 is the view just looked at as the tab itself.
                for (int mode = 1; mode < modes->segments().size(); ++mode) {
                    modes->setSelected(mode);
                    waitIdle(session.pb());
                    look(u"%1_mode%2"_s.arg(name).arg(mode), tab);
                }
                // Back to the first view, so that cards are shown again when the walk wants to
                // open one.
                modes->setSelected(0);
            }
        }
        // The first tab is shown again for what follows, such as opening the first card of a stop
        // that names no tab.
        tabs->setCurrentIndex(0);
    };

    for (const Stop &stop : GetParam().stops) {
        // Each stop starts wide, whatever width the last look left behind.
        window.resize(1280, 800);
        router.go(stop.location);
        ASSERT_FALSE(router.showsError()) << stop.location.toStdString();
        if (!stop.press.isEmpty()) {
            waitIdle(session.pb());
            QAbstractButton *pressed = nullptr;
            // The button may appear only after the page has loaded, so the search is repeated
            // until it is found or the wait runs out. The page is fetched anew each time, in case
            // it was replaced meanwhile.
            ASSERT_TRUE(waitFor([&] {
                for (auto *button : router.topPage()->findChildren<QAbstractButton *>())
                    if (button->isVisibleTo(&window) && button->text() == stop.press)
                        pressed = button;
                return pressed != nullptr;
            })) << stop.press.toStdString();
            pressed->click();
            settle();
        }
        // The suffix keeps the two faces of a location apart: "/weighing/new" is saved as
        // weighing_new_1280.png and, once pressed, as weighing_new_pressed_1280.png.
        lookAtTabs(stop.press.isEmpty() ? stop.location : stop.location + u"/pressed"_s);
        // An empty function ends the loop at once. The offer wizard gives step1 to step3 on top of
        // its opening view, the builder only step1.
        for (int step = 1; stop.next; ++step) {
            window.resize(1280, 800);
            waitIdle(session.pb());
            if (!stop.next(router.topPage()))
                break;
            lookAtTabs(u"%1/step%2"_s.arg(stop.location).arg(step));
        }
        if (!stop.openFirstCard)
            continue;
        window.resize(1280, 800);
        waitIdle(session.pb());
        if (stop.tab >= 0)
            for (QTabBar *bar : router.topPage()->findChildren<QTabBar *>())
                if (bar->isVisibleTo(&window) && bar->count() > stop.tab) {
                    // Chosen after lookAtTabs() went back to the first tab; the cards of the new
                    // tab have to be loaded before the list is searched for.
                    bar->setCurrentIndex(stop.tab);
                    waitIdle(session.pb());
                }
        CardListView *cards = nullptr;
        // Lists of the other tabs exist as hidden widgets, so only a visible one with rows counts;
        // row 0 must exist for the tap below.
        for (CardListView *list : router.topPage()->findChildren<CardListView *>())
            if (list->isVisibleTo(&window) && list->model() && list->model()->rowCount() > 0)
                cards = list;
        if (!cards)
            continue; // a page without cards yet (a placeholder)
        // Kept only to notice the change: the detail page is open once another widget is on top.
        QWidget *listPage = router.topPage();
        cards->tapRow(0);
        ASSERT_TRUE(waitFor([&] { return router.topPage() != listPage; })) << stop.location.toStdString();
        // Names the detail page after its list and tab, so "/pricing" with tab 2 is saved as
        // pricing_tab2_first_1280.png and the four price forms do not overwrite each other.
        const QString first = stop.tab >= 0 ? u"%1/tab%2/first"_s.arg(stop.location).arg(stop.tab)
                                            : stop.location + u"/first"_s;
        lookAtTabs(first);
        if (!stop.editFirst)
            continue;
        window.resize(1280, 800);
        QWidget *detailPage = router.topPage();
        QAbstractButton *edit = nullptr;
        // Found by its accessible name, not its text, so a button that shows just an icon is found
        // too.
        for (auto *button : detailPage->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(&window) && button->accessibleName() == u"Bearbeiten"_s)
                edit = button;
        ASSERT_TRUE(edit) << stop.location.toStdString();
        edit->click();
        ASSERT_TRUE(waitFor([&] { return router.topPage() != detailPage; })) << stop.location.toStdString();
        lookAtTabs(first + u"/edit"_s);
    }
    // Closed and settled while the session and the server still exist, so that deferred deletions
    // of pages do not run after what they use is gone.
    window.close();
    settle();
}

// Every Walk becomes a test of its own, named by the function at the end. PriceForms lists the
// same location four times because opening a card leaves the list, so each tab's form needs a
// fresh visit.
INSTANTIATE_TEST_SUITE_P(
    Walk, PageWidths,
    ::testing::Values(
        Walk{"Overview",
             {{u"/dashboard"_s}, {u"/fleet"_s}, {u"/settings"_s}, {u"/users"_s, true}, {u"/users/new"_s}}},
        Walk{"Clients",
             {{.location = u"/clients"_s, .openFirstCard = true, .editFirst = true}, {u"/clients/new"_s}}},
        Walk{"Sites",
             {{.location = u"/construction-sites"_s, .openFirstCard = true, .editFirst = true},
              {u"/construction-sites/new"_s}}},
        Walk{"VehiclesAndEquipment",
             {{.location = u"/vehicles"_s, .openFirstCard = true, .editFirst = true},
              {u"/vehicles/new"_s},
              {.location = u"/equipment"_s, .openFirstCard = true, .editFirst = true},
              {u"/equipment/new"_s}}},
        Walk{"ContainersAndBookings",
             {{.location = u"/containers"_s, .openFirstCard = true, .editFirst = true},
              {u"/containers/new"_s},
              {.location = u"/bookings"_s, .openFirstCard = true, .editFirst = true},
              {u"/bookings/new"_s}}},
        Walk{"RentalsAndTours",
             {{.location = u"/equipment-rentals"_s, .openFirstCard = true, .editFirst = true},
              {u"/equipment-rentals/new"_s},
              {.location = u"/tours"_s, .openFirstCard = true, .editFirst = true},
              {u"/tours/new"_s}}},
        Walk{"PriceForms",
             {{.location = u"/pricing"_s, .openFirstCard = true, .tab = 0},
              {.location = u"/pricing"_s, .openFirstCard = true, .tab = 1},
              {.location = u"/pricing"_s, .openFirstCard = true, .tab = 2},
              {.location = u"/pricing"_s, .openFirstCard = true, .tab = 3}}},
        Walk{"Prices",
             {{u"/pricing"_s},
              {u"/pricing/locations/new"_s},
              {u"/pricing/trucks/new"_s},
              {u"/pricing/bulk-goods/new"_s},
              {u"/articles/new"_s}}},
        Walk{"Weighing", {{u"/weighing"_s}, {u"/weighing/billing"_s}}},
        // the visit's steps: weigh-in, quantity, weigh-out, checkout, receipt
        Walk{"WeighingVisit",
             {{u"/weighing/new"_s},
              {u"/weighing/new"_s, false, u"Menge ohne Waage"_s},
              {u"/weighing/demoweighing001"_s},
              {u"/weighing/widthcheckout01"_s},
              {u"/weighing/widthreceipt001"_s}}},
        Walk{"Offers", {{u"/orders"_s, true}, {u"/orders/new"_s, false, {}, nextWizardStep}}},
        Walk{"OfferBuilder", {{u"/orders/builder"_s, false, {}, fillBuilder}}}),
    [](const ::testing::TestParamInfo<Walk> &test) { return std::string(test.param.name); });
