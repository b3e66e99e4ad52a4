/*
 * Opens client detail pages through the route fixture's router and checks what they show, how
 * deleting runs, how long values wrap and what happens when the sites cannot be read. The client
 * travels with the route as an object, so display tests use clients built in memory, while the
 * deletion tests first create real records. The page fetches the construction sites itself, so
 * checks on that section have to wait for an answer. Requests pass through a proxy that records
 * them and can answer in the server's place.
 */
#include "core/map/map_view.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/info_row.h"
#include "support/screenshots.h"
#include "ui/clients/clients_route_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Adds the steps these tests share to the clients route, which supplies the window, router, proxy
// and page lookup.
struct DetailRoute : ClientsRoute {
    // The page shows the object passed along with the route, so the id need not exist on the
    // server. A failed ASSERT returns from this helper only, and the test itself goes on.
    void open(const ClientModel &client)
    {
        router->push(u"/clients/%1"_s.arg(client.id), client);
        ASSERT_TRUE(waitFor([this] { return detailPage() != nullptr; }));
    }
    // Returns as soon as the dialog is confirmed. The request is still to be answered then, so the
    // caller has to wait for the outcome.
    void confirmDelete()
    {
        detailPage()->deleteButton()->click();
        ConfirmDialog *dialog = nullptr;
        // The condition also stores the dialog it finds, so the pointer is set once the wait
        // succeeds.
        ASSERT_TRUE(waitFor([&] { return (dialog = window.findChild<ConfirmDialog *>()) != nullptr; }));
        EXPECT_EQ(dialog->title(), u"Wirklich löschen?"_s);
        dialog->confirmButton()->click();
    }
};

// The smallest client the tests need: a private one with name, street, postal code and city.
// Whatever a test leaves unset should show up as an empty text or a missing row.
ClientModel person(const QString &id)
{
    ClientModel client;
    client.id = id;
    client.name = u"Max Muster"_s;
    client.street = u"Ring"_s;
    client.postalCode = u"04109"_s;
    client.city = u"Leipzig"_s;
    return client;
}

} // namespace

TEST(ClientDetailPageTest, SectionsShowTheStoredValuesOrTheirEmptyTexts)
{
    // The rows are samples of what must be shown, while emptyTexts is the complete list, since its
    // size is compared too. Absent rows and headings must not appear at all.
    struct Case {
        const char *what;
        ClientModel client;
        QList<QPair<QString, QString>> rows; // label, value shown
        QStringList absentRows;
        QStringList emptyTexts;
        QStringList absentHeadings;
    };
    ClientModel bare = person(u"detailbare00001"_s);
    bare.companyName = u"Nebenbei GmbH"_s; // stored, but a private client shows no company name

    // Has no company name, yet the row for it must appear with an empty value. The mandate is
    // switched off but still has a reference: the page must say that there is no mandate and leave
    // the reference out.
    ClientModel company = person(u"detailcomp00001"_s);
    company.isCompany = true;
    company.paymentTermDays = 30;
    company.openBalance = -20;
    company.sepaMandat = false;
    company.sepaMandatReference = u"M-1"_s;
    company.kreis = u"Leipzig Land"_s;

    // The opposite mix: a mandate with a date but no reference, so only the reference row is
    // missing. The house number is joined to the street, giving "Ring 5a".
    ClientModel mandate = person(u"detailmand00001"_s);
    mandate.sepaMandat = true;
    mandate.sepaMandatDate = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    mandate.iban = u"DE89370400440532013000"_s;
    mandate.versandart = Versandart::ePost;
    mandate.houseNumber = u"5a"_s;

    // Values appear formatted: a balance of -20 as "-20.00 €", a term of 30 as "30 Tage", 1 March
    // 2024 as "01.03.2024". The bare client has six empty texts; in the third case the IBAN and
    // the mandate remove two of them, which leaves four.
    const QList<Case> cases{
        {"private client without extras",
         bare,
         {{u"Name"_s, u"Max Muster"_s}, {u"Straße"_s, u"Ring"_s}, {u"PLZ / Stadt"_s, u"04109 Leipzig"_s}},
         {u"Firmenname"_s, u"Ansprechpartner"_s, u"Ortsteil"_s},
         {u"Keine Kontaktdaten hinterlegt"_s, u"Keine Zahlungskonditionen hinterlegt"_s,
          u"Keine Vergütungskonditionen hinterlegt"_s, u"Keine Steuerinformationen hinterlegt"_s,
          u"Keine Bankverbindung hinterlegt"_s, u"Kein SEPA-Mandat vorhanden"_s},
         {u"Geografie"_s, u"Versandart & Preisgruppe"_s}},
        {"company without company name, a term, a negative balance and a switched-off mandate",
         company,
         {{u"Firmenname"_s, u""_s},
          {u"Ansprechpartner"_s, u"Max Muster"_s},
          {u"Zahlungsziel"_s, u"30 Tage"_s},
          {u"Offene Posten"_s, u"-20.00 €"_s},
          {u"Kreis"_s, u"Leipzig Land"_s}},
         {u"Zahlungsart"_s, u"Abrechnungszyklus"_s, u"USt-IdNr."_s, u"Mandatsreferenz"_s, u"Land"_s},
         {u"Keine Kontaktdaten hinterlegt"_s, u"Keine Vergütungskonditionen hinterlegt"_s,
          u"Keine Bankverbindung hinterlegt"_s, u"Kein SEPA-Mandat vorhanden"_s},
         {u"Versandart & Preisgruppe"_s}},
        {"a mandate, a bank account and a dispatch",
         mandate,
         {{u"SEPA-Mandat"_s, u"Ja"_s},
          {u"Unterschriftsdatum"_s, u"01.03.2024"_s},
          {u"IBAN"_s, u"DE89370400440532013000"_s},
          {u"Versandart"_s, u"E-Post"_s},
          {u"Straße"_s, u"Ring 5a"_s}},
         {u"Mandatsreferenz"_s, u"Preisgruppe"_s, u"BIC"_s},
         {u"Keine Kontaktdaten hinterlegt"_s, u"Keine Zahlungskonditionen hinterlegt"_s,
          u"Keine Vergütungskonditionen hinterlegt"_s, u"Keine Steuerinformationen hinterlegt"_s},
         {u"Geografie"_s}},
    };
    // One route serves all cases, so each page must be gone before the next opens; otherwise
    // detailPage() could still find the previous one.
    DetailRoute f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.open(c.client);
        ClientDetailPage *page = f.detailPage();
        EXPECT_EQ(page->appBar()->title(), c.client.displayName());
        for (const auto &[label, value] : c.rows) {
            // Presence needs a check of its own because one expected value, the company name in
            // the second case, is an empty string.
            EXPECT_TRUE(page->hasRow(label)) << label.toStdString();
            EXPECT_EQ(page->rowValue(label), value) << label.toStdString();
        }
        for (const QString &label : c.absentRows)
            EXPECT_FALSE(page->hasRow(label)) << label.toStdString();
        for (const QString &text : c.emptyTexts)
            EXPECT_TRUE(page->emptyTexts().contains(text)) << text.toStdString();
        // Together with the loop above this makes the list exact: one empty text too many fails
        // here, and the message lists what was shown.
        EXPECT_EQ(page->emptyTexts().size(), c.emptyTexts.size())
            << page->emptyTexts().join(u"|"_s).toStdString();
        for (const QString &heading : c.absentHeadings)
            EXPECT_FALSE(page->headings().contains(heading)) << heading.toStdString();
        EXPECT_TRUE(page->headings().contains(u"Baustellen & Lieferadressen"_s));
        // The sites are fetched after the page opens, hence the wait. No site belongs to these
        // made-up ids, so the answer is an empty list.
        EXPECT_TRUE(waitFor([&] { return page->sitesText() == u"Keine Baustellen vorhanden"_s; }, 15000));
        // A client without a position puts the map at 0, 0, and the map here is for display only.
        EXPECT_EQ(page->mapView()->center(), (GeoPoint{0, 0}));
        EXPECT_FALSE(page->mapView()->gesturesEnabled());
        ASSERT_TRUE(f.router->pop());
        ASSERT_TRUE(waitFor([&] { return f.detailPage() == nullptr; }));
        settle();
    }
}

TEST(ClientDetailPageTest, DeletingWaitsForTheServerThenClosesWithTheNotice)
{
    auto &server = TestServer::shared();
    const QJsonObject record =
        server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Loesch"_s), .city = u"Halle"_s}));
    DetailRoute f;
    std::any result;
    bool returned = false;
    const ClientModel client = ClientModel::fromRecord(pb::RecordModel(record));
    // Pushes directly instead of using open(), because the callback is needed to receive the value
    // the page closes with.
    f.router->push(u"/clients/%1"_s.arg(client.id), client, [&](std::any value) {
        result = std::move(value);
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return f.detailPage() != nullptr; }));
    f.confirmDelete();
    ASSERT_TRUE(waitFor([&] { return returned; }, 15000));
    // The pointer form of any_cast gives null for an empty or differently typed result where the
    // value form would throw. Once this passes, the cast below cannot throw.
    ASSERT_NE(std::any_cast<bool>(&result), nullptr);
    EXPECT_TRUE(std::any_cast<bool>(result));
    EXPECT_EQ(f.notice(), u"Kunde gelöscht"_s);
    // Asks the server directly, so the check does not rest on the notice alone.
    const auto gone = server.admin("GET", u"/api/collections/clients/records/"_s + client.id);
    EXPECT_EQ(gone.status, 404);
    // One deletion and no reload of the whole list on the way out of the detail page.
    int deletes = 0;
    for (const auto &request : f.proxy.requests())
        if (request.method == "DELETE")
            ++deletes;
    EXPECT_EQ(deletes, 1);
}

TEST(ClientDetailPageTest, ARefusedDeleteShowsTheServersMessageAndThePageStays)
{
    auto &server = TestServer::shared();
    const QJsonObject record =
        server.createRecord(u"clients"_s, clientFormBody({.name = unique(u"Verweis"_s)}));
    const QString id = idOf(record);
    // A site that refers to the client is what makes the server refuse the deletion further down.
    server.createRecord(
        u"construction_sites"_s,
        constructionSiteBody(
            {.nickname = u"Neubau Süd"_s, .clientId = id, .status = u"aktiv"_s, .siteType = u"baustelle"_s},
            true));
    DetailRoute f;
    f.open(ClientModel::fromRecord(pb::RecordModel(record)));
    ClientDetailPage *page = f.detailPage();
    // The client's site is listed with its status.
    ASSERT_TRUE(waitFor([&] { return page->sitesView() != nullptr; }, 15000));
    // Must hold before card(0) is read below. The stored status "aktiv" appears on the chip as
    // "Aktiv".
    ASSERT_EQ(page->sitesView()->cardModel()->rowCount(), 1);
    EXPECT_EQ(page->sitesView()->cardModel()->card(0).title, u"Neubau Süd"_s);
    EXPECT_EQ(page->sitesView()->cardModel()->card(0).chips.value(0).text, u"Aktiv"_s);

    f.confirmDelete();
    // Only the start of the message is fixed here; the next check wants it to name the sites as
    // the reason.
    ASSERT_TRUE(
        waitFor([&] { return f.notice().startsWith(u"Der Kunde kann nicht gelöscht werden"_s); }, 15000))
        << f.notice().toStdString();
    EXPECT_TRUE(f.notice().contains(u"Baustellen"_s));
    // The same pointer means the page was neither closed nor rebuilt. Two pages on the router are
    // the list and this one.
    EXPECT_EQ(f.detailPage(), page);
    EXPECT_EQ(f.router->pages().size(), 2);
    // The button must be usable again after the refusal, so that deleting can be tried once more.
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    EXPECT_EQ(idOf(server.getRecord(u"clients"_s, id)), id);
    testsupport::shoot(f.window, u"client_detail_refused"_s);
}

TEST(ClientDetailPageTest, LongValuesWrapWithoutClippingOrOverlapAtEveryWidth)
{
    DetailRoute f;
    ClientModel client = person(u"detaillong00001"_s);
    client.isCompany = true;
    client.companyName = u"Baustoffhandel und Containerdienst Gebrüder Müller-Lüdenscheidt GmbH & Co. KG"_s;
    client.street = u"Karl-Heine-Straße an der Weißen Elster gegenüber dem Felsenkeller"_s;
    client.ortsteil = u"Plagwitz"_s;
    client.country = u"Deutschland"_s;
    client.bundesland = u"Sachsen"_s;
    client.regierungsbezirk = u"Leipzig"_s;
    client.kreis = u"Kreisfreie Stadt Leipzig"_s;
    f.open(client);
    ClientDetailPage *page = f.detailPage();
    // The same page is resized from wide to narrow, so each round also tests that an existing
    // layout adapts.
    for (const int width : {1280, 600, 360}) {
        SCOPED_TRACE(width);
        f.window.resize(width, 800);
        QWidget *badge = nullptr;
        // The badge is recognised by a dynamic property. Labels without it give an invalid
        // variant, which toBool() turns into false.
        for (auto *label : page->findChildren<QLabel *>())
            if (label->property("kindBadge").toBool())
                badge = label;
        ASSERT_NE(badge, nullptr);
        // Maps a widget's rectangle into page coordinates, as positions under different parents
        // cannot be compared directly.
        const auto inPage = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const auto rows = page->findChildren<InfoRow *>();
        ASSERT_GE(rows.size(), 8);
        // every value gets the height its wrapped text needs, and no row runs into the next
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::processEvents();
            for (const InfoRow *row : rows) {
                const auto *value = row->findChild<QLabel *>(u"infoRowValue"_s);
                if (value->height() < value->heightForWidth(value->width()))
                    return false;
            }
            return true;
        }));
        QList<QRect> boxes;
        for (InfoRow *row : rows)
            boxes.append(inPage(row));
        // findChildren follows the object tree and not the position on screen. Sorted by top edge,
        // each row only has to be compared with the one before it.
        std::sort(boxes.begin(), boxes.end(),
                  [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        for (int i = 1; i < boxes.size(); ++i)
            EXPECT_FALSE(boxes.at(i).intersects(boxes.at(i - 1))) << i;
        EXPECT_FALSE(inPage(badge).intersects(inPage(page->mapView())));
    }
}

// Sites that cannot be read show the error face of every page in the sites section: the condensed
// text and "Erneut versuchen", never the client's dump; the rest of the page stays.
TEST(ClientDetailPageTest, SitesThatCannotBeReadShowTheSharedErrorFaceAndTryAgain)
{
    DetailRoute f;
    // Has to be in place before the page opens, since the page asks for the sites on its own. Only
    // reads of site records get the 503; for the rest nullopt lets the request go on to the
    // server.
    f.proxy.answerInstead([](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.method == "GET" && request.path.startsWith("/api/collections/construction_sites/records"))
            return RecordingProxy::Answer{503, R"({"code":503,"message":"Wartung","data":{}})"};
        return std::nullopt;
    });
    f.open(person(u"detailfail00001"_s));
    ClientDetailPage *page = f.detailPage();
    ASSERT_TRUE(waitFor([&] { return page->sitesError() != nullptr; }, 15000));
    // Status and message of the canned answer are condensed into one line: 503 and "Wartung"
    // become "Fehler 503: Wartung".
    EXPECT_EQ(page->sitesText(), u"Fehler 503: Wartung"_s);
    EXPECT_FALSE(page->sitesText().contains(u"ClientException"_s));
    EXPECT_TRUE(page->hasRow(u"Name"_s)) << "the rest of the page stays";
    settle();
    // Climbs from the error panel to the nearest scroll area around it and scrolls to the end, so
    // that the panel is in the screenshot.
    for (QWidget *up = page->sitesError(); up; up = up->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->verticalScrollBar()->setValue(
                scroll->verticalScrollBar()->maximum()); // the sites come last
            break;
        }
    testsupport::shoot(f.window, u"client_detail_sites_failed"_s);

    // An empty handler ends the canned answers. This must come before the click, or the retry
    // would get the 503 again.
    f.proxy.answerInstead({});
    page->sitesError()->retryButton()->click();
    EXPECT_TRUE(waitFor([&] { return page->sitesText() == u"Keine Baustellen vorhanden"_s; }, 15000));
    // A successful retry has to remove the error panel as well as change the text.
    EXPECT_EQ(page->sitesError(), nullptr);
}
