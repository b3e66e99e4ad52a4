#include "app/placeholder_page.h"
#include "app/routes.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/search_field.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/pages/offer_list_page.h"
#include "features/offers/presentation/widgets/offer_list_content.h"
#include "support/page_helpers.h"
#include "support/recording_proxy.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// What the pages above the list were opened with: the route's pattern and the payload.
struct Opened {
    QString pattern;
    // Empty when the page was opened without an offer.
    std::optional<OfferModel> payload;
};

// The real /orders route; the pages it opens are stand-ins that note how they were opened.
RouteDef ordersWithStandIns(std::shared_ptr<Opened> opened)
{
    // Only the children are replaced; the list page itself is still built by the real route.
    RouteDef route = ordersRoute();
    // Captures the shared pointer by value, so the record lives as long as any of the page
    // factories that write to it.
    const auto standIn = [opened](const QString &path) {
        return RouteDef{path,
                        [opened](PageContext &context) -> QWidget * {
                            opened->pattern = context.state().pattern;
                            // Null when the payload is missing or of another type. The offer is
                            // copied, so the test can read it after the page is gone. Assigning
                            // nullopt otherwise also clears what an earlier page left behind.
                            const auto *offer = context.state().payloadAs<OfferModel>();
                            opened->payload = offer ? std::optional<OfferModel>(*offer) : std::nullopt;
                            return new PlaceholderPage(context.state().location);
                        },
                        {}};
    };
    // The fixed paths stand ahead of ":id", a pattern that would fit "new" or "builder" as well.
    route.children = {standIn(u"builder"_s), standIn(u"builder/:id"_s), standIn(u"new"_s), standIn(u":id"_s)};
    return route;
}

// A base of its own so that the proxy and the record exist before the route fixture: bases are
// constructed in the order they are listed, and the fixture's options already need the proxy's url
// and the record. They are also destroyed after it.
struct OffersProxy {
    explicit OffersProxy(TestServer &on) : proxy(QUrl(on.url())) {}
    RecordingProxy proxy;
    std::shared_ptr<Opened> opened = std::make_shared<Opened>();
};

struct OffersRoute : OffersProxy, RouteFixture<OfferListPage, OfferRepository> {
    explicit OffersRoute(const QString &role = u"dispatcher"_s, TestServer &on = TestServer::shared())
        : OffersProxy(on), RouteFixture({.initialLocation = u"/orders"_s,
                                         .shellRoutes = {ordersWithStandIns(opened)},
                                         .role = role,
                                         .clientUrl = proxy.url()},
                                        on)
    {
        // Without a screenshot directory the theme is skipped, so checks in these tests can't
        // count on it being applied.
        if (!qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR").isEmpty()) {
            AppTheme::prepare();
            AppTheme::apply(*qApp);
        }
    }
    OfferListPage *page() const { return listPage(); }
    OfferListContent *content() const { return page()->listContent(); }
    // Counts list reads by the start of the path, so query strings don't matter. The count only
    // has meaning as a difference: take it before an action and wait for it to grow.
    qsizetype offerReads() const
    {
        qsizetype count = 0;
        for (const auto &request : proxy.requests())
            count += request.method == "GET" && request.path.startsWith("/api/collections/offers/records");
        return count;
    }
    // Settles before returning, so that the filtered list can be read straight away.
    void search(const QString &text)
    {
        content()->searchField()->setText(text);
        settle();
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const auto &offer : content()->shownOffers())
            ids.append(offer.id);
        return ids;
    }
    // The chip of that label in the row.
    static FilterChip *chip(const QList<FilterChip *> &row, const QString &label)
    {
        for (FilterChip *chip : row)
            if (chip->text() == label)
                return chip;
        // The failure is recorded but the test runs on, so some chip must be returned for the
        // caller to click. The row must therefore not be empty.
        ADD_FAILURE() << "no chip " << label.toStdString();
        return row.first();
    }
    static QStringList checked(const QList<FilterChip *> &row)
    {
        QStringList labels;
        for (FilterChip *chip : row)
            if (chip->isChecked())
                labels.append(chip->text());
        return labels;
    }
    void clickRefresh()
    {
        // The button is found by its tooltip, so changing that text would turn this into a click
        // on nothing.
        for (auto *button : page()->findChildren<QToolButton *>())
            if (button->toolTip() == u"Aktualisieren"_s)
                button->click();
    }
    // For loads that should succeed. A test that expects an error calls clickRefresh() and waits
    // for the error panel itself.
    void refresh()
    {
        clickRefresh();
        EXPECT_TRUE(waitLoaded());
    }
    void shoot(const QString &name) { testsupport::shoot(window, u"offers_"_s + name); }
};

// Four documents of the tag, newest voucher date first: a builder draft, an untitled paid
// invoice, a paid delivery note in review for `assignee`, an open quotation in review for someone else.
struct Arranged {
    QString draft, invoice, note, quotation;
};
// The ids come back in display order, because the voucher dates fall by one day each from 8 to 5
// March. The tag sits in the title, or for the untitled invoice in the client's company name, so
// one search finds all four.
Arranged arrangeOffers(const QString &tag, const QString &assignee)
{
    auto &server = TestServer::shared();
    ClientFormValues company;
    company.name = u"Kontakt"_s;
    company.companyName = QString(tag + u" Bau GmbH"_s);
    company.isCompany = true;
    const QString client = idOf(server.createRecord(u"clients"_s, clientFormBody(company)));
    Arranged a;
    // Two things together send this offer to the builder when tapped: it is a draft and it has an
    // offer document, even one without rows.
    a.draft = idOf(server.createRecord(
        u"offers"_s,
        offerBody({.documentType = DocumentType::quotation,
                   .client = client,
                   .title = QString(tag + u" Dachsanierung"_s),
                   .status = OfferStatus::draft,
                   .voucherDate = QDate(2402, 3, 8),
                   .totalGross = 1234.5,
                   .lineItems = {LineItemModel{u"Dach"_s, std::nullopt, 1, u"psch"_s, 1234.5, 0}},
                   .offerDocument = QJsonObject{{u"version"_s, 1}, {u"rows"_s, QJsonArray()}},
                   .reviewState = u"draft"_s,
                   .assignedTo = assignee})));
    // No title, so the card has to make one up from the document type and the client. The total of
    // 0 covers the case of a card without an amount.
    a.invoice = idOf(server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::invoice,
                                                                 .client = client,
                                                                 .status = OfferStatus::paid,
                                                                 .voucherDate = QDate(2402, 3, 7),
                                                                 .totalGross = 0})));
    // Status and review state disagree on purpose, which shows which of them supplies the chip's
    // text and which its colour. It has no client, so a search for the company must not find it.
    a.note = idOf(server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::deliveryNote,
                                                              .title = QString(tag + u" Kies"_s),
                                                              .status = OfferStatus::paid,
                                                              .voucherDate = QDate(2402, 3, 6),
                                                              .reviewState = u"review"_s,
                                                              .assignedTo = assignee})));
    a.quotation = idOf(server.createRecord(u"offers"_s, offerBody({.documentType = DocumentType::quotation,
                                                                   .title = QString(tag + u" Halle"_s),
                                                                   .status = OfferStatus::open,
                                                                   .voucherDate = QDate(2402, 3, 5),
                                                                   .reviewState = u"review"_s,
                                                                   .assignedTo = u"someoneelse0001"_s})));
    return a;
}

} // namespace

TEST(OfferListPage, CardsChipsInboxAndSearch)
{
    OffersRoute route;
    const QString tag = unique(u"Ol"_s);
    const Arranged a = arrangeOffers(tag, route.user.user.id);
    route.refresh();
    route.search(tag);
    ASSERT_EQ(route.shownIds(), (QStringList{a.draft, a.invoice, a.note, a.quotation})) << "newest first";

    const auto *cards = route.content()->listView()->cardModel();
    // The chips come in a fixed order: status, voucher date, amount. The amount is left out when
    // there is none to show.
    const CardSpec draft = cards->card(0);
    EXPECT_EQ(draft.title, QString(tag + u" Dachsanierung"_s));
    EXPECT_EQ(draft.avatarIcon, u"description"_s);
    ASSERT_EQ(draft.chips.size(), 3);
    EXPECT_EQ(draft.chips[0].text, u"Entwurf"_s);
    EXPECT_EQ(draft.chips[1].text, u"08.03.2402"_s);
    EXPECT_EQ(draft.chips[2].text, u"1234.50 €"_s);
    const CardSpec invoice = cards->card(1);
    // The company name is used here, not the contact name "Kontakt" that the same client record
    // also carries.
    EXPECT_EQ(invoice.title, QString(u"Rechnung - "_s + tag + u" Bau GmbH"_s));
    EXPECT_EQ(invoice.avatarIcon, u"receipt"_s);
    EXPECT_EQ(invoice.chips.size(), 2) << "a stored total of 0 shows no amount";
    const CardSpec note = cards->card(2);
    // The review state replaces the status text, while the background still follows the status.
    EXPECT_EQ(note.chips[0].text, u"Zur Büroprüfung"_s);
    EXPECT_EQ(note.chips[0].background, StatusTints::successStrong) << "the colour of paid";
    EXPECT_EQ(note.avatarIcon, u"local_shipping"_s);
    // screen readers read the title and the chips of each card
    EXPECT_EQ(cards->index(1).data(Qt::AccessibleTextRole).toString(), invoice.title);
    // The description is the chips' texts joined with a comma, so a card without an amount has two
    // parts.
    EXPECT_EQ(cards->index(1).data(Qt::AccessibleDescriptionRole).toString(), u"Bezahlt, 07.03.2402"_s);

    OfferListContent *content = route.content();
    const auto types = content->documentTypeChips();
    const auto statuses = content->statusChips();
    const auto inboxes = content->inboxChips();
    EXPECT_EQ(route.checked(types), QStringList{u"Alle"_s});
    EXPECT_EQ(route.checked(statuses), QStringList{u"Alle"_s});
    EXPECT_EQ(route.checked(inboxes), QStringList{u"Alle"_s});

    // Each step taps one chip; the search and the other rows stay.
    const struct {
        // Points to one of the local lists above, which must stay alive while the steps run.
        const QList<FilterChip *> *row;
        QString label;
        QStringList shown;
        // The labels expected to be checked in each row after the tap; one row's tap must leave
        // the other two alone.
        QStringList typeChecked, statusChecked, inboxChecked;
    } steps[] = {
        {&types, u"Rechnung"_s, {a.invoice}, {u"Rechnung"_s}, {u"Alle"_s}, {u"Alle"_s}},
        {&statuses, u"Bezahlt"_s, {a.invoice}, {u"Rechnung"_s}, {u"Bezahlt"_s}, {u"Alle"_s}},
        {&types, u"Rechnung"_s, {a.invoice, a.note}, {u"Alle"_s}, {u"Bezahlt"_s}, {u"Alle"_s}},
        {&statuses,
         u"Alle"_s,
         {a.draft, a.invoice, a.note, a.quotation},
         {u"Alle"_s},
         {u"Alle"_s},
         {u"Alle"_s}},
        {&statuses,
         u"Alle"_s,
         {a.draft, a.invoice, a.note, a.quotation},
         {u"Alle"_s},
         {u"Alle"_s},
         {u"Alle"_s}},
        {&inboxes, u"Entwürfe"_s, {a.draft}, {u"Alle"_s}, {u"Alle"_s}, {u"Entwürfe"_s}},
        {&statuses, u"Entwurf"_s, {a.draft}, {u"Alle"_s}, {u"Entwurf"_s}, {u"Entwürfe"_s}},
        {&statuses, u"Entwurf"_s, {a.draft}, {u"Alle"_s}, {u"Alle"_s}, {u"Entwürfe"_s}},
        {&inboxes, u"Büro-Eingang"_s, {a.note, a.quotation}, {u"Alle"_s}, {u"Alle"_s}, {u"Büro-Eingang"_s}},
        {&inboxes, u"Mir zugewiesen"_s, {a.note}, {u"Alle"_s}, {u"Alle"_s}, {u"Mir zugewiesen"_s}},
        {&inboxes, u"Mir zugewiesen"_s, {a.note}, {u"Alle"_s}, {u"Alle"_s}, {u"Mir zugewiesen"_s}},
        {&types, u"Angebot"_s, {}, {u"Angebot"_s}, {u"Alle"_s}, {u"Mir zugewiesen"_s}},
    };
    // The steps build on each other, so their order matters. Filters combine: with "Rechnung" and
    // "Bezahlt" only the invoice is left, and tapping "Rechnung" again returns that row to "Alle",
    // which brings the paid note back. The inbox row differs: a second tap on "Mir zugewiesen"
    // leaves it checked. That inbox also leaves out the draft, although it has the same assignee.
    // The last step asks for a quotation there, where only the delivery note is, so nothing
    // remains.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.label.toStdString());
        route.chip(*step.row, step.label)->click();
        settle();
        EXPECT_EQ(route.shownIds(), step.shown);
        EXPECT_EQ(route.checked(types), step.typeChecked);
        EXPECT_EQ(route.checked(statuses), step.statusChecked);
        EXPECT_EQ(route.checked(inboxes), step.inboxChecked);
        EXPECT_EQ(content->showsEmpty(), step.shown.isEmpty());
        EXPECT_EQ(content->searchField()->text(), tag);
    }
    route.shoot(u"nothing_left"_s);

    // The steps end with "Angebot" and "Mir zugewiesen" checked. Both rows go back to "Alle" so
    // that the searches below are limited by their text alone.
    route.chip(types, u"Alle"_s)->click();
    route.chip(inboxes, u"Alle"_s)->click();
    const struct {
        // The search covers the stored title and the client's company name, but not the title made
        // up for the card: "Rechnung - " plus the tag is what the invoice's card begins with, and
        // still finds nothing.
        QString query;
        QStringList shown;
    } searches[] = {
        {tag.toUpper() + u" BAU"_s, {a.draft, a.invoice}}, // the client's name, case ignored
        {tag.toLower() + u" kies"_s, {a.note}},
        {tag + u" kies "_s, {}}, // a trailing blank is searched for
        {u"Rechnung - "_s + tag, {}},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.query.toStdString());
        route.search(s.query);
        EXPECT_EQ(route.shownIds(), s.shown);
    }

    // A reload starts over: empty search, every chip row on "Alle".
    route.chip(statuses, u"Bezahlt"_s)->click();
    // Both rows are moved off "Alle" first, since otherwise the reset could not be seen.
    route.chip(inboxes, u"Büro-Eingang"_s)->click();
    route.refresh();
    EXPECT_EQ(content->searchField()->text(), QString());
    EXPECT_EQ(route.checked(statuses), QStringList{u"Alle"_s});
    EXPECT_EQ(route.checked(inboxes), QStringList{u"Alle"_s});
    // At least four, not exactly four: with the search cleared, offers of other tests show up too.
    EXPECT_GE(route.content()->shownOffers().size(), 4);

    route.search(tag);
    route.shoot(u"list"_s);
}

TEST(OfferListPage, OpensBuilderOrDetailWithTheOfferAndReloadsAfter)
{
    OffersRoute route;
    const QString tag = unique(u"Ol"_s);
    const Arranged a = arrangeOffers(tag, route.user.user.id);
    route.refresh();
    ASSERT_NE(route.page()->fab(), nullptr);
    EXPECT_EQ(route.page()->fab()->text(), u"Neues Angebot"_s);

    const struct {
        QString id;
        QString pattern;
    } taps[] = {
        {a.draft, u"/orders/builder/:id"_s}, // a draft with a builder document
        {a.invoice, u"/orders/:id"_s},
        {a.quotation, u"/orders/:id"_s}, // no builder document
    };
    for (const auto &tap : taps) {
        SCOPED_TRACE(tap.pattern.toStdString());
        // Has to be repeated for each tap, because coming back reloads the list and empties the
        // search field.
        route.search(tag);
        const int row = int(route.shownIds().indexOf(tap.id));
        ASSERT_GE(row, 0);
        route.content()->listView()->tapRow(row);
        ASSERT_TRUE(waitFor([&] { return route.top<PlaceholderPage>() != nullptr; }));
        EXPECT_EQ(route.opened->pattern, tap.pattern);
        // section() keeps the part before the colon, so "/orders/builder/:id" becomes
        // "/orders/builder/" with the offer's id added.
        EXPECT_EQ(route.router->currentLocation(), QString(tap.pattern.section(u':', 0, 0) + tap.id));
        ASSERT_TRUE(route.opened->payload.has_value());
        EXPECT_EQ(route.opened->payload->id, tap.id);

        // back: the list reads again and starts over
        const qsizetype reads = route.offerReads();
        // The reads are counted before going back, as the new request may start at once.
        route.router->pop();
        ASSERT_TRUE(route.waitLoaded());
        // The wait before this one may be met by the content already on show. A higher count
        // proves that a new request went out, and the wait after it covers that request's answer.
        EXPECT_TRUE(waitFor([&] { return route.offerReads() > reads; }));
        ASSERT_TRUE(route.waitLoaded());
        EXPECT_EQ(route.content()->searchField()->text(), QString());
    }

    const qsizetype reads = route.offerReads();
    route.page()->fab()->click();
    ASSERT_TRUE(waitFor([&] { return route.top<PlaceholderPage>() != nullptr; }));
    EXPECT_EQ(route.router->currentLocation(), u"/orders/builder"_s);
    // The last tap left an offer in the record, so an empty payload here shows that the button
    // opened the builder without one.
    EXPECT_FALSE(route.opened->payload.has_value());
    // Going back with a result reloads the list just as going back without one does.
    route.router->pop(true);
    EXPECT_TRUE(waitFor([&] { return route.offerReads() > reads; }));
    EXPECT_TRUE(route.waitLoaded());
}

TEST(OfferListPage, TheNewOfferButtonIsForTheOfficeOnly)
{
    const struct {
        QString role;
        bool fab;
    } cases[] = {{u"admin"_s, true}, {u"dispatcher"_s, true}, {u"driver"_s, false}, {u"worker"_s, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        // A fresh fixture for each role, as the role is fixed when the route is built.
        OffersRoute route(c.role);
        EXPECT_EQ(route.page()->fab() != nullptr, c.fab);
        // they still see the list and its cards
        EXPECT_EQ(route.page()->panel()->face(), StatePanel::Face::Content);
    }
}

TEST(OfferListPage, AFailedLoadShowsTheErrorAndTryingAgainLoads)
{
    OffersRoute route;
    // Installed after the fixture has opened the list, so the first load still reaches the server
    // and only the refresh fails.
    route.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.path.startsWith("/api/collections/offers/records"))
            return RecordingProxy::Answer{500, R"({"code":500,"message":"Datenbank belegt.","data":{}})"};
        return std::nullopt;
    });
    route.clickRefresh();
    ASSERT_TRUE(waitFor([&] { return route.page()->panel()->face() == StatePanel::Face::Error; }));
    ErrorPanel *error = route.page()->panel()->errorPanel();
    // Only part of the message is compared: the server's text must appear, whatever the panel puts
    // around it.
    EXPECT_TRUE(error->message().contains(u"Datenbank belegt."_s)) << error->message().toStdString();
    EXPECT_EQ(error->retryButton()->text(), u"Erneut versuchen"_s);
    route.shoot(u"error"_s);

    // An empty handler lets requests through to the server again, so the retry can succeed.
    route.proxy.answerInstead({});
    error->retryButton()->click();
    EXPECT_TRUE(route.waitLoaded());
    EXPECT_EQ(route.page()->panel()->face(), StatePanel::Face::Content);
}

TEST(OfferListPage, TheLastCardClearsTheFloatingButton)
{
    OffersRoute route;
    const QString tag = unique(u"Ol"_s);
    for (int i = 0; i < 12; ++i)
        TestServer::shared().createRecord(u"offers"_s, offerBody({.title = u"%1 Nr %2"_s.arg(tag).arg(i),
                                                                  .voucherDate = QDate(2402, 1, 1)}));
    route.refresh();
    route.search(tag);
    ASSERT_EQ(route.shownIds().size(), 12);
    CardListView *list = route.content()->listView();
    // Until the cards are laid out and overflow the viewport the maximum is 0, and scrolling to it
    // would move nothing.
    ASSERT_TRUE(waitFor([list] { return list->verticalScrollBar()->maximum() > 0; }));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    // Row 11 is the last of the twelve. The rectangle is in viewport coordinates and depends on
    // the scroll position, so it is read only after scrolling to the end.
    const QRect last = list->visualRect(list->model()->index(11, 0));
    // At least 80 pixels stay free below the last card: in a viewport 600 high its bottom may be
    // at 520 at most.
    EXPECT_LE(last.bottom(), list->viewport()->height() - 80);
    const QRect fab = route.page()->fab()->geometry();
    // The card's edge is mapped from the viewport to the page, so that its height can be compared
    // with the button's position there.
    const QPoint lastOnPage = list->viewport()->mapTo(route.page(), last.bottomLeft());
    EXPECT_LT(lastOnPage.y(), fab.top());
}
