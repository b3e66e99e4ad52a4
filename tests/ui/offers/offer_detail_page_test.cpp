// The offer detail page and its partial and final invoice form, driven as office staff drive them
// against the test server: the actions each document offers, the weighing receipt's one button,
// the partial invoice section with its amounts, partial and final invoices saved as draft and with
// transfer, and the actions held while an operation runs.
#include "core/services/invoice_ninja_api_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/state_panel.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/offer_builder/data/offer_builder_services.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "features/offers/presentation/pages/abschlag_form_page.h"
#include "features/offers/presentation/pages/offer_detail_page.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "features/offers/presentation/widgets/offer_detail_parts.h"
#include "support/line_items.h"
#include "support/orders_route.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"
#include "support/weighing_receipt_fixture.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Fixture for a signed-in user of the given role, with one company client that the documents
// belong to. A `clientUrl` puts a proxy between the app and the test server, so a test can hold or
// answer the app's requests. Records are set up through `server` instead, which does not pass
// through that proxy.
struct Detail
    : RouteFixture<QWidget, OfferRepository, ClientRepository, InvoiceNinjaApiService, OfferBuilderServices> {
    explicit Detail(const QString &role = u"dispatcher"_s, QUrl clientUrl = {})
        : RouteFixture(ordersRouteOptions(role, std::move(clientUrl)))
    {
        pb::PbClient *client = user.client.get();
        ServiceRegistry *services = &registry;
        // The factories look up their dependencies when they run, through pointers to objects the
        // fixture owns. They must therefore not be used after the fixture is gone.
        registry.registerLazy<InvoiceNinjaClientRepository>([services, client] {
            return std::make_shared<InvoiceNinjaClientRepository>(services->get<InvoiceNinjaApiService>(),
                                                                  *client);
        });
        registry.registerLazy<InvoiceNinjaDocumentRepository>([services] {
            return std::make_shared<InvoiceNinjaDocumentRepository>(services->get<InvoiceNinjaApiService>());
        });
        // The theme is applied just for runs that save screenshots; the checks below do not rely
        // on it.
        if (!qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR").isEmpty()) {
            AppTheme::prepare();
            AppTheme::apply(*qApp);
        }
        // A unique name keeps this client apart from those of other fixtures on the shared server.
        // Its length also shows how the page copes with a long company name.
        clientName = unique(u"Tiefbau Wendland und Söhne Gesellschaft mit beschränkter Haftung"_s);
        ClientFormValues company;
        company.name = u"Jens Wendland"_s;
        company.companyName = clientName;
        company.isCompany = true;
        company.street = u"Lindenallee 12"_s;
        company.postalCode = u"20095"_s;
        company.city = u"Hamburg"_s;
        clientId = idOf(server.createRecord(u"clients"_s, clientFormBody(company)));
    }
    // Runs before the members and bases are destroyed, so requests still under way can finish
    // while the objects they use exist. Tests with a proxy declare it before the fixture, which
    // keeps the proxy alive during this wait too.
    ~Detail() { waitIdle(); }

    // An offers record as the fixture admin writes it; `adjust` changes its values first.
    OfferModel offer(DocumentType type, OfferStatus status, const QList<LineItemModel> &lines,
                     const std::function<void(OfferValues &)> &adjust = nullptr)
    {
        OfferValues values{.documentType = type,
                           .sourceType = OfferSourceType::manual,
                           .client = clientId,
                           .status = status,
                           .voucherDate = QDate(2025, 3, 14),
                           .lineItems = lines};
        // `adjust` runs last and can override any default above, including type and status. With
        // no function given the defaults stand.
        if (adjust)
            adjust(values);
        // Reads the record back instead of building the model from `values`, so the result carries
        // the server's id and computed values and the expanded client.
        return read(idOf(server.createRecord(u"offers"_s, offerBody(values))));
    }
    // The record with client and site expanded, as the list hands it over.
    OfferModel read(const QString &id)
    {
        const auto record = server.admin(
            "GET", u"/api/collections/offers/records/%1?expand=client,construction_site"_s.arg(id));
        return OfferModel::fromRecord(pb::RecordModel(record.object()));
    }
    // Creates a partial invoice: a draft invoice tied to the order by `parentOffer` and numbered
    // by the caller. The caller keeps the numbers consecutive. Passing an `invoiceNinjaId` makes
    // it count as transferred.
    OfferModel child(const OfferModel &parent, int number, const QList<LineItemModel> &lines,
                     const std::optional<QString> &invoiceNinjaId = std::nullopt)
    {
        // Capturing by reference is fine here because offer() calls the function before it
        // returns.
        return offer(DocumentType::invoice, OfferStatus::draft, lines, [&](OfferValues &v) {
            v.invoiceNinjaId = invoiceNinjaId;
            v.title = u"%1. Abschlagsrechnung"_s.arg(number);
            v.parentOffer = parent.id;
            v.abschlagNumber = number;
        });
    }
    QList<OfferModel> childrenOnServer(const QString &parentId)
    {
        // Sorted by creation time, so last() is the newest child, which the form tests use to find
        // the invoice just saved. The filter is percent-encoded because its quotes and equals sign
        // would otherwise break the query.
        const auto result = server.admin(
            "GET", u"/api/collections/offers/records?perPage=50&sort=created&filter=%1"_s.arg(
                       QString::fromUtf8(QUrl::toPercentEncoding(u"parent_offer='%1'"_s.arg(parentId)))));
        QList<OfferModel> records;
        for (const auto &value : result.object().value(u"items"_s).toArray())
            records.append(OfferModel::fromRecord(pb::RecordModel(value.toObject())));
        return records;
    }

    // Hands the model itself to the page, so a test can set values on its copy that the stored
    // record does not have. EXPECT is used because ASSERT cannot leave a function that returns a
    // value; callers must check for null themselves.
    OfferDetailPage *openDetail(const OfferModel &o)
    {
        auto *page = open<OfferDetailPage>(u"/orders/%1"_s.arg(o.id), o);
        EXPECT_TRUE(page);
        return page;
    }
    // Until the state holder has finished what the page started.
    bool settled(OfferDetailPage *page)
    {
        // Checks the bar first, then that no requests remain. isVisibleTo(page) asks whether the
        // bar would show with the page, whatever the state of the windows around it. Callers have
        // to assert the result, as a timeout just returns false.
        return waitFor([&] { return !page->busyBar()->isVisibleTo(page); }, 15000) && waitIdle();
    }
    // Null while no form is open, which the tests use to tell that a save has closed it.
    AbschlagFormPage *form(OfferDetailPage *page) { return page->abschlagForm(); }

    void shoot(const QString &name) { testsupport::shoot(window, u"offer_detail_"_s + name); }

    QString clientName;
    QString clientId;
};

QPrintDialog *openPrintDialog(QWidget *page)
{
    // The assignment inside the condition keeps the dialog found by the last poll. If none appears
    // in time, the result is null.
    QPrintDialog *dialog = nullptr;
    waitFor([&] { return (dialog = page->window()->findChild<QPrintDialog *>()) != nullptr; });
    return dialog;
}

void closePrintDialog(QPrintDialog *dialog)
{
    // Rejecting ends the dialog without printing. settle() then lets the closing take effect
    // before the test goes on or tears the window down.
    if (dialog)
        dialog->reject();
    settle();
}

} // namespace

TEST(OfferDetailPage, MenuOffersWhatTheStatusAndTypeAllow)
{
    struct Case {
        DocumentType type;
        OfferStatus status;
        bool builder;
        QStringList entries;
    };
    const QStringList accepted{u"Rechnung erstellen"_s, u"Lieferschein erstellen"_s};
    // Expected entries per type and status. Drafts can be synchronised and deleted, except that a
    // builder quotation loses the synchronise entry. Open documents move on to their next status,
    // and an accepted quotation or delivery note can become an invoice or delivery note. An open
    // order confirmation and the closed statuses have an empty menu.
    const QList<Case> cases{
        {DocumentType::quotation, OfferStatus::draft, false, {u"Synchronisieren"_s, u"Löschen"_s}},
        {DocumentType::quotation, OfferStatus::draft, true, {u"Löschen"_s}},
        {DocumentType::quotation,
         OfferStatus::open,
         false,
         {u"Als angenommen markieren"_s, u"Als abgelehnt markieren"_s}},
        {DocumentType::quotation, OfferStatus::accepted, false, accepted},
        {DocumentType::deliveryNote, OfferStatus::accepted, false, accepted},
        {DocumentType::orderConfirmation, OfferStatus::open, false, {}},
        {DocumentType::invoice, OfferStatus::draft, false, {u"Synchronisieren"_s, u"Löschen"_s}},
        {DocumentType::invoice, OfferStatus::open, false, {u"Als bezahlt markieren"_s}},
        {DocumentType::quotation, OfferStatus::rejected, false, {}},
        {DocumentType::invoice, OfferStatus::invoiced, false, {}},
        {DocumentType::invoice, OfferStatus::paid, false, {}},
    };
    Detail route;
    for (const auto &c : cases) {
        const QString trace =
            wireString(c.type) + u' ' + wireString(c.status) + (c.builder ? u" builder"_s : QString());
        SCOPED_TRACE(trace.toStdString());
        OfferModel o = route.offer(c.type, c.status, {line(u"Container 7 m³"_s, 1, 250)});
        // Set on the local copy alone; the page takes it from the model it is handed.
        o.hasOfferDocument = c.builder;
        auto *page = route.openDetail(o);
        ASSERT_TRUE(page);
        ASSERT_TRUE(route.settled(page));
        EXPECT_EQ(page->appBar()->title(), displayName(c.type));
        EXPECT_TRUE(page->menuButton()->isVisibleTo(page)); // present even when empty
        EXPECT_EQ(page->menuEntries(), c.entries);
        EXPECT_FALSE(page->pdfButton()->isVisibleTo(page)); // nothing transferred
        EXPECT_EQ(page->chipTexts(), (QStringList{displayName(c.type), displayName(c.status)}));
        // The cases share one route, so the page has to leave before the next one opens. Otherwise
        // pages would pile up and a lookup could find an old one.
        route.router->pop();
        settle();
    }
}

TEST(OfferDetailPage, ATransferredDocumentShowsItsChipAndPdfButton)
{
    Detail route;
    const OfferModel o = route.offer(DocumentType::invoice, OfferStatus::open,
                                     {line(u"Miete Bagger"_s, 2.5, 80)}, [](OfferValues &v) {
                                         // Having this id is what makes the document count as
                                         // transferred: it brings the third chip and the PDF
                                         // button, both absent without it in the menu test.
                                         v.invoiceNinjaId = u"inv_transferred_1"_s;
                                         v.title = u"Rechnung Baustelle Lindenallee"_s;
                                         v.notes = u"Bitte bis Monatsende zahlen."_s;
                                     });
    auto *page = route.openDetail(o);
    ASSERT_TRUE(page && route.settled(page));
    EXPECT_EQ(page->chipTexts(), (QStringList{u"Rechnung"_s, u"Offen"_s, u"Synchronisiert"_s}));
    EXPECT_TRUE(page->pdfButton()->isVisibleTo(page));
    const QStringList texts = page->bodyTexts();
    // One loop checks presence and absence: "Unbekannt" is the single text that must not appear.
    // The amounts follow from the line, 2.5 × 80.00 = 200.00 net and 238.00 with 19 % tax.
    for (const QString &shown : {route.clientName, u"Unbekannt"_s, u"Rechnung Baustelle Lindenallee"_s,
                                 u"14.03.2025"_s, u"Manuell"_s, u"2.5 Stk"_s, u"80.00 €"_s, u"200.00 €"_s,
                                 u"238.00 €"_s, u"Bitte bis Monatsende zahlen."_s})
        EXPECT_EQ(texts.contains(shown), shown != u"Unbekannt"_s) << shown.toStdString();
    route.shoot(u"invoice"_s);
}

TEST(OfferDetailPage, AWeighingReceiptOnlyPrints)
{
    Detail route;
    OfferModel receipt =
        route.offer(DocumentType::deliveryNote, OfferStatus::draft, {line(u"Bauschutt"_s, 18.28, 8.5)});
    // Setting the checkout is what turns this delivery note into a weighing receipt for the page,
    // even though the object is empty. The print button must show before anyone knows that the
    // layout will fail.
    receipt.weighingCheckout = QJsonObject{}; // a stored checkout that cannot be laid out
    auto *page = route.openDetail(receipt);
    ASSERT_TRUE(page && route.settled(page));
    EXPECT_TRUE(page->printReceiptButton()->isVisibleTo(page));
    EXPECT_EQ(page->printReceiptButton()->toolTip(), u"Wiegeschein drucken"_s);
    // The buttons are of different classes, so the casts give the list one common element type.
    for (QWidget *other :
         {static_cast<QWidget *>(page->editButton()), static_cast<QWidget *>(page->pdfButton()),
          static_cast<QWidget *>(page->menuButton())})
        EXPECT_FALSE(other->isVisibleTo(page));
    EXPECT_TRUE(page->menuEntries().isEmpty());

    page->printReceiptButton()->click();
    // The notice is read straight after the click, so the failure has to be reported synchronously
    // and before any print dialog is made.
    EXPECT_TRUE(route.notice().startsWith(u"Wiegeschein konnte nicht geöffnet werden: "_s))
        << route.notice().toStdString();
    EXPECT_EQ(page->window()->findChild<QPrintDialog *>(), nullptr);
    route.router->pop();

    // The counterpart with complete data: the model comes from a prepared map, without a stored
    // offer behind it, and printing gets as far as the dialog.
    auto *stored =
        route.openDetail(OfferModel::fromWeighingReceipt(testsupport::receiptMap(), u"recabc123456789"_s));
    ASSERT_TRUE(stored && route.settled(stored));
    stored->printReceiptButton()->click();
    QPrintDialog *dialog = openPrintDialog(stored);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->printer()->docName(), u"Wiegeschein.pdf"_s);
    closePrintDialog(dialog);
}

TEST(OfferDetailPage, EditOrCopyFollowsRoleAndStatus)
{
    struct Case {
        QString role;
        OfferStatus status;
        bool transferred;
        QString tooltip; // empty: no button
    };
    // Office roles edit a draft in place, but once it is transferred or no longer a draft they can
    // just copy it as a new version. The third row shows that the transfer counts even while the
    // status is still draft. Drivers and workers get no button.
    const QList<Case> cases{
        {u"admin"_s, OfferStatus::draft, false, u"Angebot bearbeiten"_s},
        {u"dispatcher"_s, OfferStatus::draft, false, u"Angebot bearbeiten"_s},
        {u"dispatcher"_s, OfferStatus::draft, true, u"Als neue Version kopieren"_s},
        {u"admin"_s, OfferStatus::open, false, u"Als neue Version kopieren"_s},
        {u"driver"_s, OfferStatus::draft, false, QString()},
        {u"worker"_s, OfferStatus::open, false, QString()},
    };
    for (const auto &c : cases) {
        const QString trace =
            c.role + u' ' + wireString(c.status) + (c.transferred ? u" transferred"_s : QString());
        SCOPED_TRACE(trace.toStdString());
        // The role is fixed when the fixture is built, so each case needs its own.
        Detail route(c.role);
        const bool transferred = c.transferred;
        auto *page = route.openDetail(route.offer(DocumentType::quotation, c.status,
                                                  {line(u"Kran"_s, 1, 900)}, [transferred](OfferValues &v) {
                                                      if (transferred)
                                                          v.invoiceNinjaId = u"quote_1"_s;
                                                  }));
        ASSERT_TRUE(page && route.settled(page));
        EXPECT_EQ(page->editButton()->isVisibleTo(page), !c.tooltip.isEmpty());
        if (!c.tooltip.isEmpty()) {
            EXPECT_EQ(page->editButton()->toolTip(), c.tooltip);
        }
        // the menu is the same for every role
        EXPECT_EQ(page->menuEntries().isEmpty(),
                  c.status != OfferStatus::draft && c.status != OfferStatus::open);
    }
}

TEST(OfferDetailPage, PartialInvoiceSectionSumsTheChildren)
{
    Detail route;
    // The order is 10 × 100 = 1000 net and 1190.00 gross. Each child is 2 × 100 net and 238.00
    // gross, so 476.00 is billed and 714.00 remains.
    const OfferModel order =
        route.offer(DocumentType::orderConfirmation, OfferStatus::open, {line(u"Erdarbeiten"_s, 10, 100)},
                    [](OfferValues &v) { v.title = u"Auftrag Lindenallee"_s; });
    route.child(order, 1, {line(u"Abschlag Erdarbeiten"_s, 2, 100)}, u"inv_part_1"_s);
    route.child(order, 2, {line(u"Abschlag Erdarbeiten"_s, 2, 100)});
    auto *page = route.openDetail(order);
    ASSERT_TRUE(page);
    // until the children are read neither invoice can be started
    ASSERT_TRUE(page->abschlagButton() && page->schlussButton());
    // Has to be checked before settled(), which runs the event loop until the children are read.
    // Starting an invoice earlier would use a wrong number and wrong remaining amount.
    EXPECT_FALSE(page->abschlagButton()->isEnabled());
    EXPECT_FALSE(page->schlussButton()->isEnabled());
    ASSERT_TRUE(route.settled(page));

    ASSERT_TRUE(page->billingSummary());
    EXPECT_EQ(page->billingSummary()->valueOf(u"Brutto gesamt"_s), u"1190.00 €"_s);
    EXPECT_EQ(page->billingSummary()->valueOf(u"Bereits berechnet"_s), u"476.00 €"_s);
    EXPECT_EQ(page->billingSummary()->valueOf(u"Verbleibender Betrag"_s), u"714.00 €"_s);
    ASSERT_TRUE(page->billingSummary()->progressBar());
    // The bar counts in thousandths: 476 / 1190 = 0.4, hence 400.
    EXPECT_EQ(page->billingSummary()->progressBar()->value(), 400);
    EXPECT_EQ(page->children().size(), 2);
    // Child 1 was created with a transfer id and child 2 without, so a single PDF button is
    // expected for two rows.
    EXPECT_EQ(page->childPdfButtons().size(), 1); // only the transferred one
    const QStringList texts = page->bodyTexts();
    EXPECT_TRUE(texts.contains(u"1. Abschlagsrechnung"_s));
    EXPECT_TRUE(texts.contains(u"238.00 € - Entwurf"_s));
    EXPECT_TRUE(page->abschlagButton()->isEnabled());
    EXPECT_TRUE(page->schlussButton()->isEnabled());
    route.shoot(u"order_with_parts"_s);

    // billed beyond the total: nothing remains, the bar is full
    const OfferModel small =
        route.offer(DocumentType::orderConfirmation, OfferStatus::draft, {line(u"Entsorgung"_s, 2, 100)});
    route.child(small, 1, {line(u"Abschlag"_s, 2, 100)});
    route.child(small, 2, {line(u"Abschlag"_s, 2, 100)});
    route.router->pop();
    auto *over = route.openDetail(small);
    ASSERT_TRUE(over && route.settled(over));
    EXPECT_EQ(over->billingSummary()->valueOf(u"Verbleibender Betrag"_s), u"-238.00 €"_s);
    EXPECT_EQ(over->billingSummary()->progressBar()->value(), 1000);
    // With nothing left to bill the final invoice is blocked, yet a further partial invoice stays
    // possible.
    EXPECT_FALSE(over->schlussButton()->isEnabled());
    EXPECT_TRUE(over->abschlagButton()->isEnabled());
}

TEST(OfferDetailPage, AnOrderWithoutPartsSaysSo)
{
    Detail route;
    const OfferModel order =
        route.offer(DocumentType::orderConfirmation, OfferStatus::open, {line(u"Erdarbeiten"_s, 10, 100)});
    auto *page = route.openDetail(order);
    ASSERT_TRUE(page && route.settled(page));
    // An empty list of children shows a hint in its place, and the summary still appears with 0.00
    // billed instead of being left out.
    EXPECT_TRUE(page->bodyTexts().contains(u"Keine Abschlagsrechnungen vorhanden"_s));
    EXPECT_EQ(page->billingSummary()->valueOf(u"Bereits berechnet"_s), u"0.00 €"_s);
    route.shoot(u"order_without_parts"_s);
}

TEST(OfferDetailPage, ActionsWaitWhileAnOperationRuns)
{
    auto &server = TestServer::shared();
    // Declared before the fixture so that it outlives it; the fixture's destructor still waits for
    // requests that go through the proxy.
    RecordingProxy proxy(QUrl(server.url()));
    Detail route(u"dispatcher"_s, proxy.url());
    const OfferModel o = route.offer(DocumentType::quotation, OfferStatus::open, {line(u"Kran"_s, 1, 900)});
    auto *page = route.openDetail(o);
    ASSERT_TRUE(page && route.settled(page));
    // Set after the page has loaded, so nothing but the coming status change is caught. Holding
    // that request keeps the operation running for as long as the checks need.
    proxy.holdWhen([](const RecordedRequest &r) { return r.method == "PATCH"; });
    // Called for its side effect: reading the entries fills the menu, and only then are there
    // actions to search.
    page->menuEntries();
    QAction *accept = nullptr;
    // Finds the entry by its data key, not by its visible text, so a reworded label does not break
    // the test.
    for (auto *action : page->menu()->actions())
        if (action->data().toString() == u"accept"_s)
            accept = action;
    ASSERT_TRUE(accept);
    accept->trigger();
    ASSERT_TRUE(waitFor([&] { return proxy.heldCount() == 1; }));
    EXPECT_TRUE(page->busyBar()->isVisibleTo(page));
    for (QWidget *action :
         {static_cast<QWidget *>(page->menuButton()), static_cast<QWidget *>(page->editButton())})
        EXPECT_FALSE(action->isEnabled());
    // while busy the menu offers nothing (reading it also drops the entries shown before)
    EXPECT_TRUE(page->menuEntries().isEmpty());
    settle();
    // Still one request: nothing done while busy has sent a second change.
    EXPECT_EQ(proxy.heldCount(), 1);
    route.shoot(u"busy"_s);
    proxy.releaseHeld();
    ASSERT_TRUE(route.settled(page));
    EXPECT_TRUE(page->menuButton()->isEnabled());
    // Checks both ends: the page's own copy of the offer was updated, and the server stored the
    // same status.
    EXPECT_EQ(page->offer().status, OfferStatus::accepted);
    EXPECT_EQ(route.read(o.id).status, OfferStatus::accepted);
}

TEST(OfferDetailPage, DeletingAsksFirst)
{
    Detail route;
    const OfferModel o = route.offer(DocumentType::quotation, OfferStatus::draft, {line(u"Kran"_s, 1, 900)});
    auto *page = route.openDetail(o);
    ASSERT_TRUE(page && route.settled(page));
    // An ASSERT in here leaves just the lambda, so a missing dialog does not stop the test at this
    // point. confirmDelete() must return while the dialog is still open, because the answer is
    // given afterwards.
    const auto answer = [&](bool confirm) {
        page->confirmDelete();
        ConfirmDialog *dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = route.window.findChild<ConfirmDialog *>()) != nullptr; }));
        EXPECT_EQ(dialog->title(), u"Wirklich löschen?"_s);
        EXPECT_EQ(dialog->text(), u"Diese Aktion kann nicht rückgängig gemacht werden."_s);
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        // Lets the answered dialog go away. Otherwise the second call could find the first dialog
        // and press a button on it.
        settle();
    };
    answer(false);
    // Gives a deletion sent by mistake the time to reach the server, so that the 200 below really
    // shows that cancelling kept the record.
    ASSERT_TRUE(route.waitIdle());
    EXPECT_EQ(route.top<OfferDetailPage>(), page);
    EXPECT_EQ(route.server.admin("GET", u"/api/collections/offers/records/"_s + o.id).status, 200);
    answer(true);
    // A confirmed deletion also closes the page, so no detail page is left on top. The 404 then
    // shows that the record itself is gone and not merely the page.
    ASSERT_TRUE(waitFor([&] { return route.top<OfferDetailPage>() == nullptr; }, 15000));
    EXPECT_EQ(route.notice(), u"Angebot gelöscht"_s);
    EXPECT_EQ(route.server.admin("GET", u"/api/collections/offers/records/"_s + o.id).status, 404);
}

TEST(OfferDetailPage, OpenedByItsAddressItReadsTheOffer)
{
    Detail route;
    const OfferModel o = route.offer(DocumentType::invoice, OfferStatus::open, {line(u"Miete"_s, 1, 50)});
    // No model is passed along, unlike in openDetail(), so the page has to fetch the offer by the
    // id in the path.
    route.router->push(u"/orders/"_s + o.id);
    ASSERT_TRUE(waitFor([&] { return route.top<OfferDetailPage>() != nullptr; }));
    auto *page = route.top<OfferDetailPage>();
    ASSERT_TRUE(route.settled(page));
    EXPECT_EQ(page->appBar()->title(), u"Rechnung"_s);
    EXPECT_EQ(page->menuEntries(), QStringList{u"Als bezahlt markieren"_s});

    route.router->push(u"/orders/nosuchoffer0001"_s);
    // Comparing with the first page is needed because that one is already on top. The condition
    // also holds for null, hence the assertion after it.
    ASSERT_TRUE(waitFor([&] { return route.top<OfferDetailPage>() != page; }));
    auto *missing = route.top<OfferDetailPage>();
    ASSERT_TRUE(missing);
    // An unknown id ends in the error panel, and the menu button is hidden because there is no
    // document to act on.
    ASSERT_TRUE(waitFor([&] { return missing->panel()->face() == StatePanel::Face::Error; }, 15000));
    EXPECT_FALSE(missing->menuButton()->isVisibleTo(missing));
}

TEST(AbschlagForm, NumbersAfterTheChildrenAndRefusesAnEmptySave)
{
    Detail route;
    const OfferModel order =
        route.offer(DocumentType::orderConfirmation, OfferStatus::open, {line(u"Erdarbeiten"_s, 10, 100)},
                    [](OfferValues &v) { v.title = u"Auftrag Lindenallee"_s; });
    route.child(order, 1, {line(u"Abschlag"_s, 2, 100)});
    route.child(order, 2, {line(u"Abschlag"_s, 2, 100)});
    auto *page = route.openDetail(order);
    ASSERT_TRUE(page && route.settled(page));
    page->abschlagButton()->click();
    AbschlagFormPage *form = route.form(page);
    ASSERT_TRUE(form);
    // The number follows from the children already read: two exist, so this is the third. The
    // summary repeats the order page's figures, 476.00 billed of 1190.00.
    EXPECT_EQ(form->appBar()->title(), u"3. Abschlagsrechnung"_s);
    EXPECT_EQ(form->summary()->valueOf(u"Bereits berechnet"_s), u"476.00 €"_s);
    EXPECT_EQ(form->summary()->valueOf(u"Verbleibender Betrag"_s), u"714.00 €"_s);
    EXPECT_TRUE(form->lines().isEmpty());

    form->draftButton()->click();
    EXPECT_EQ(route.notice(), u"Keine Positionen vorhanden"_s);
    // Waiting first makes the count meaningful: a save sent despite the notice would have reached
    // the server by now and made it three.
    ASSERT_TRUE(route.waitIdle());
    EXPECT_EQ(route.childrenOnServer(order.id).size(), 2);

    // Emits the editor's signal directly, which stands in for a user entering a line; the form
    // takes its lines from this signal. With lines present, the next refusal can only come from
    // the date.
    Q_EMIT form->editor()->linesChanged({line(u"Abschlag Pflasterarbeiten"_s, 1, 300)});
    // An invalid QDate leaves the field empty. The transfer button is used this time, so both ways
    // of saving are shown to validate before they send anything.
    form->form()->setValue(u"voucherDate"_s, QDate());
    form->syncButton()->click();
    EXPECT_EQ(form->dateField()->errorText(), u"Pflichtfeld"_s);
    ASSERT_TRUE(route.waitIdle());
    EXPECT_EQ(route.childrenOnServer(order.id).size(), 2);
    route.shoot(u"abschlag_form"_s);

    // The same form is used again after two refusals, so a refused save must leave it usable with
    // its lines intact.
    form->form()->setValue(u"voucherDate"_s, QDate(2025, 4, 1));
    form->draftButton()->click();
    ASSERT_TRUE(waitFor([&] { return route.form(page) == nullptr; }, 15000));
    ASSERT_TRUE(route.settled(page));
    EXPECT_EQ(route.top<OfferDetailPage>(), page);
    EXPECT_EQ(page->children().size(), 3);
    const auto stored = route.childrenOnServer(order.id);
    ASSERT_EQ(stored.size(), 3);
    // The newest child is the one just saved. Its number and title come from the form, and a draft
    // save leaves it without a transfer id.
    const OfferModel made = stored.last();
    EXPECT_EQ(made.abschlagNumber, 3);
    EXPECT_EQ(made.title, u"3. Abschlagsrechnung"_s);
    EXPECT_EQ(made.status, OfferStatus::draft);
    EXPECT_EQ(made.invoiceNinjaId, std::nullopt);
    EXPECT_EQ(made.voucherDate.date(), QDate(2025, 4, 1));
    ASSERT_TRUE(made.totalGross.has_value());
    // One line of 1 × 300 net with 19 % tax gives 357.00 gross.
    EXPECT_DOUBLE_EQ(*made.totalGross, 357.0);
}

TEST(AbschlagForm, ARefusedSaveKeepsTheFormAndATransferStoresItOpen)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    bool refuse = true;
    // Refuses the creation of offers while `refuse` is true; returning nullopt lets a request
    // through to the server. The lambda holds the flag by reference, so the test can switch it off
    // later. The order below is created while the flag is still on, which works because the
    // fixture's own writes bypass the proxy.
    proxy.answerInstead([&](const RecordedRequest &r) -> std::optional<RecordingProxy::Answer> {
        if (refuse && r.method == "POST" && r.path.startsWith("/api/collections/offers/records"))
            return RecordingProxy::Answer{
                400, R"({"code":400,"message":"Der Beleg konnte nicht gespeichert werden.","data":{}})"};
        return std::nullopt;
    });
    Detail route(u"dispatcher"_s, proxy.url());
    const OfferModel order =
        route.offer(DocumentType::orderConfirmation, OfferStatus::open, {line(u"Erdarbeiten"_s, 10, 100)});
    auto *page = route.openDetail(order);
    ASSERT_TRUE(page && route.settled(page));
    page->abschlagButton()->click();
    AbschlagFormPage *form = route.form(page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->appBar()->title(), u"1. Abschlagsrechnung"_s);
    Q_EMIT form->editor()->linesChanged({line(u"Abschlag Erdarbeiten"_s, 1, 500)});
    // The spaces around the note are there on purpose: the stored value is expected to be trimmed
    // to "erste Rate".
    form->form()->setValue(u"notes"_s, u"  erste Rate  "_s);

    form->draftButton()->click();
    // The notice alone is not enough. The button also has to be enabled again, which shows that
    // the form has left its busy state and accepts another try.
    ASSERT_TRUE(
        waitFor([&] { return !route.notice().isEmpty() && form->draftButton()->isEnabled(); }, 15000));
    // The user sees the server's own message, without the name of an exception class around it.
    EXPECT_FALSE(route.notice().contains(u"ClientException"_s)) << route.notice().toStdString();
    EXPECT_TRUE(route.notice().contains(u"Der Beleg konnte nicht gespeichert werden."_s));
    // Same form object and same line as before: a failed save neither closes the form nor loses
    // the input, so the next click can reuse it.
    EXPECT_EQ(route.form(page), form);
    EXPECT_EQ(form->lines().size(), 1);
    route.shoot(u"abschlag_refused"_s);

    refuse = false;
    form->syncButton()->click();
    ASSERT_TRUE(waitFor([&] { return route.form(page) == nullptr; }, 15000));
    ASSERT_TRUE(route.settled(page));
    const auto stored = route.childrenOnServer(order.id);
    // Exactly one child shows that the refused attempt stored nothing and the second one did not
    // save twice.
    ASSERT_EQ(stored.size(), 1);
    // Saving with transfer stores the invoice as open instead of draft and records the id it
    // received, which is why the order page then has one PDF button.
    EXPECT_EQ(stored[0].status, OfferStatus::open);
    EXPECT_TRUE(stored[0].invoiceNinjaId.has_value());
    EXPECT_EQ(stored[0].notes, u"erste Rate"_s);
    EXPECT_EQ(page->childPdfButtons().size(), 1);
}

TEST(AbschlagForm, TheFinalInvoiceDeductsThePartsAndClosesBothPages)
{
    Detail route;
    const OfferModel order = route.offer(DocumentType::orderConfirmation, OfferStatus::open,
                                         {line(u"Erdarbeiten"_s, 10, 100), line(u"Entsorgung"_s, 4, 50)});
    route.child(order, 1, {line(u"Abschlag"_s, 2, 100)});
    // The second part uses 7 % tax where the order and the first part use 19 %, so the final
    // invoice has to deduct parts with different rates.
    route.child(order, 2, {line(u"Abschlag ermäßigt"_s, 1, 100, 7)});
    auto *page = route.openDetail(order);
    ASSERT_TRUE(page && route.settled(page));
    page->schlussButton()->click();
    AbschlagFormPage *form = route.form(page);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->appBar()->title(), u"Schlussrechnung"_s);
    QStringList names;
    for (const auto &l : form->lines())
        names.append(l.name);
    // The order's own lines come first, followed by one deduction per partial invoice in numerical
    // order: two plus two lines. The deduction is named after the part's number, not after its
    // line text.
    EXPECT_EQ(names, (QStringList{u"Erdarbeiten"_s, u"Entsorgung"_s, u"Abzüglich 1. Abschlag"_s,
                                  u"Abzüglich 2. Abschlag"_s}));
    ASSERT_EQ(form->lines().size(), 4);
    route.shoot(u"schluss_form"_s);

    form->draftButton()->click();
    // A null result means that the form and the order page beneath it have both closed, unlike
    // after a partial invoice, which returns to the order.
    ASSERT_TRUE(waitFor([&] { return route.top<OfferDetailPage>() == nullptr; }, 15000));
    EXPECT_EQ(route.notice(), u"Schlussrechnung erstellt"_s);
    // Saving the final invoice changes two records: the order becomes invoiced, and the new child
    // is stored next to the two parts, making three. The flag on the newest one tells it apart
    // from them.
    EXPECT_EQ(route.read(order.id).status, OfferStatus::invoiced);
    const auto stored = route.childrenOnServer(order.id);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored.last().isSchlussrechnung);
    EXPECT_EQ(stored.last().title, u"Schlussrechnung"_s);
}
