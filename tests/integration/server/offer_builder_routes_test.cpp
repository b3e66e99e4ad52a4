// The offer builder on the record server: saving drafts with their revision, totals and costings,
// issuing them with a number and a stored PDF, settling an unfinished issue, the draft preview, and
// what the record API may no longer write for offers, costings and favourites.
#include "server_api.h"
#include "support/weighing_receipt_fixture.h"
#include "unit/pdf/pdf_text.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::dump;
using servertest::forceColumns;
using servertest::idOf;
using servertest::messageOf;
using servertest::newId;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

// Plays an office user who saves, previews and issues offers over HTTP, then reads the record back
// to see what was stored. openOffice supplies the user, client and site, saveBody builds the
// request, and save, finalize, reconcile and preview call the routes. A first save expects
// revision 0 and stores 1; a later save must name the stored revision and raises it by one, and
// finalize must name it too but leaves it as it is. Refused calls are followed by a check that the
// record did not change. Tests that force columns past the API run on a private server.
class OfferBuilderRoutes : public servertest::ServerTest
{
};

namespace
{

// Save and finalize answer a stale revision with the same text, so the tests tell this 409 from
// the one for a locked offer by the message.
const QString conflictMessage = u"Das Angebot wurde inzwischen geändert. Bitte neu laden."_s;

// A row of the document with every key written, as the program writes it.
QJsonObject row(const QString &kind, const QString &text, const QString &unit = {}, double quantity = 1,
                std::optional<double> price = std::nullopt, double taxRate = 19, bool optional = false)
{
    // The row id is a new record id with a 0 appended, so rows differ from each other. A missing
    // price is written as null, not as 0: an offer with a price of 0 can be issued, one with null
    // cannot.
    return {{u"id"_s, QString(newId() + u'0')},
            {u"kind"_s, kind},
            {u"text"_s, text},
            {u"unit"_s, unit},
            {u"quantity"_s, quantity},
            {u"price"_s, price ? QJsonValue(*price) : QJsonValue(QJsonValue::Null)},
            {u"taxRate"_s, taxRate},
            {u"optional"_s, optional},
            {u"source"_s, QJsonValue::Null},
            {u"measurements"_s, QJsonArray{}}};
}

// Leaving the price empty makes an unpriced position, which a draft may hold but finalize refuses.
QJsonObject position(const QString &text, double quantity, std::optional<double> price, double taxRate = 19,
                     bool optional = false)
{
    return row(u"position"_s, text, u"Stk"_s, quantity, price, taxRate, optional);
}

// Version 1 is the one the save route takes; the tests below expect a 400 for version 2 and for
// none.
QJsonObject document(const QJsonArray &rows)
{
    return {{u"version"_s, 1}, {u"rows"_s, rows}};
}

// A dispatcher with a client of their own and a site of that client.
struct Office {
    QString token;
    // Serves as an assignee who exists when another office's offer is saved.
    QString userId;
    QString client;
    // Belongs to this office's client, so a save with another office's client must refuse it.
    QString site;
};

// Every call makes a new user, client and site, so two offices share none of them and their sites
// can stand for each other's wrong choice. The name and address written here are looked for in the
// issued PDF by the finalize test; change both together.
Office openOffice(TestServer &server)
{
    Office office;
    const auto signedIn = servertest::signInAs(server, u"dispatcher"_s);
    office.token = signedIn.token;
    office.userId = signedIn.user.id;
    office.client = idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Eva Bauer"_s},
                                                            {u"company_name"_s, u"Bauer Bau GmbH"_s},
                                                            {u"street"_s, u"Hauptstraße"_s},
                                                            {u"house_number"_s, u"5"_s},
                                                            {u"postal_code"_s, u"04109"_s},
                                                            {u"city"_s, u"Leipzig"_s}}));
    office.site = idOf(server.createRecord(u"construction_sites"_s,
                                           {{u"nickname"_s, u"Neubau Süd"_s}, {u"client"_s, office.client}}));
    return office;
}

// Starts from a header that is valid and lays the given keys over it, so a test states just what
// differs. The client comes from the office unless header names another.
QJsonObject saveBody(const Office &office, const QString &id, int expectedRevision,
                     const QJsonObject &document, const QJsonObject &header = {},
                     const QJsonObject &costings = {})
{
    QJsonObject fullHeader{{u"title"_s, u"Angebot Erdarbeiten"_s},
                           {u"voucher_date"_s, u"2026-12-16"_s},
                           {u"review_state"_s, u"draft"_s},
                           {u"client"_s, office.client}};
    // insert replaces a key that is already there and adds a new one. A default can thus be
    // overwritten, for example the client with an empty text, but not left out.
    for (auto it = header.begin(); it != header.end(); ++it)
        fullHeader.insert(it.key(), it.value());
    return {{u"id"_s, id},
            {u"expectedRevision"_s, expectedRevision},
            {u"header"_s, fullHeader},
            {u"document"_s, document},
            {u"costings"_s, costings}};
}

HttpResult save(TestServer &server, const QString &token, const QJsonObject &body)
{
    return call(server, "POST", u"/api/brantel/offers/save"_s, body, token);
}

// Sends nothing but the revision the caller last saw; the document to issue is the one already
// stored.
HttpResult finalize(TestServer &server, const QString &token, const QString &id, int expectedRevision)
{
    return call(server, "POST", u"/api/brantel/offers/%1/finalize"_s.arg(id),
                QJsonObject{{u"expectedRevision"_s, expectedRevision}}, token);
}

// Unlike save and finalize it names no revision, since it settles the state of the stored record
// and writes no new content.
HttpResult reconcile(TestServer &server, const QString &token, const QString &id)
{
    return call(server, "POST", u"/api/brantel/offers/%1/reconcile"_s.arg(id), {}, token);
}

// The totals other tests expect come from here: 3 × 0.335 is 1.005 and rounds to 1.01 net, 19 % of
// that is 0.19, and the gross is 1.20. The 250 of the optional position stays out of the sum.
QJsonObject validDocument()
{
    return document({row(u"section"_s, u"Erdarbeiten"_s), position(u"Aushub größer als 2 m"_s, 3, 0.335),
                     position(u"Wasserhaltung"_s, 1, 250, 19, true),
                     row(u"text"_s, u"Hinweis zur Zufahrt"_s)});
}

// A saved draft of the office's client (revision 1).
QString savedDraft(TestServer &server, const Office &office, const QJsonObject &doc = validDocument())
{
    const QString id = newId();
    const auto saved = save(server, office.token, saveBody(office, id, 0, doc));
    // An ASSERT cannot be used in a function that returns a value. After a failed save the test
    // therefore goes on with an id that was not stored, and later failures may follow from this
    // one.
    EXPECT_EQ(saved.status, 200) << dump(saved);
    return id;
}

struct Reply {
    // Stays 0 when no HTTP status arrived, for instance when the server could not be reached.
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A request whose reply is read as bytes, with its content type.
Reply rawRequest(const QByteArray &method, const QUrl &url, const QByteArray &body, const QString &token)
{
    QNetworkAccessManager *nam = testsupport::fixtureManager();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // An empty token sends no Authorization header at all, which is how the tests ask as nobody.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token.toUtf8());
    QNetworkReply *reply = nam->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 15 seconds, so a server that does not answer fails the test instead of
    // hanging it. With the loop as its context the timer is dropped when the loop goes out of
    // scope.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    // The finished signal is not repeated: entering the loop with a reply already done would wait
    // out the full 15 seconds.
    if (!reply->isFinished())
        loop.exec();
    Reply result;
    // Still unfinished here means the timer ended the wait; the request is cancelled before its
    // reply is read and released.
    if (!reply->isFinished())
        reply->abort();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

// Reads the answer as bytes, since a preview that succeeds is a PDF and not JSON.
Reply preview(TestServer &server, const QString &token, const QString &id)
{
    return rawRequest("POST", QUrl(server.url() + u"/api/brantel/offers/%1/preview"_s.arg(id)), "{}", token);
}

// The stored issued PDF, fetched with a file token as the program does.
QByteArray issuedPdf(TestServer &server, const QString &token, const QJsonObject &record)
{
    const auto fileToken = call(server, "POST", u"/api/files/token"_s, QJsonObject{}, token);
    const auto url = QUrl(server.url() + u"/api/files/offers/%1/%2?token=%3"_s.arg(
                                             idOf(record), record.value(u"issued_pdf"_s).toString(),
                                             fileToken.object().value(u"token"_s).toString()));
    // Sends no Authorization header: the short token in the query is what opens the file.
    const auto answer = rawRequest("GET", url, {}, {});
    EXPECT_EQ(answer.status, 200);
    return answer.body;
}

// Reads past the office user's own rights and yields an empty object for an id that is not stored,
// which tests use to show that nothing was created.
QJsonObject offerOf(TestServer &server, const QString &id)
{
    return server.getRecord(u"offers"_s, id);
}

} // namespace

// Follows one draft from its creation at revision 1 over a second save to a race for revision 3,
// with the refused saves in between leaving it at 2.
TEST_F(OfferBuilderRoutes, TheFirstSaveCreatesTheDraftAndEverySaveRaisesTheRevision)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = newId();

    // The caller chooses the id, and an expected revision of 0 says that no offer is stored under
    // it yet.
    const auto first =
        save(server, office.token,
             saveBody(office, id, 0, validDocument(), {{u"construction_site"_s, office.site}}));
    ASSERT_EQ(first.status, 200) << dump(first);
    const auto created = first.object();
    EXPECT_EQ(idOf(created), id);
    EXPECT_EQ(created.value(u"edit_revision"_s).toInt(), 1);
    EXPECT_EQ(created.value(u"document_type"_s).toString(), u"quotation"_s);
    EXPECT_EQ(created.value(u"status"_s).toString(), u"draft"_s);
    // Empty means a plain draft; the other states that occur in these tests are creating,
    // uncertain and issued.
    EXPECT_EQ(created.value(u"finalization_state"_s).toString(), QString());
    EXPECT_EQ(created.value(u"construction_site"_s).toString(), office.site);
    // The day is sent without a time and stored as midnight UTC.
    EXPECT_EQ(created.value(u"voucher_date"_s).toString(), u"2026-12-16 00:00:00.000Z"_s);
    EXPECT_EQ(at(created, u"offer_document.rows.1.text"_s).toString(), u"Aushub größer als 2 m"_s);
    // the reply is the record as the record API shows it to the same user
    const auto read = call(server, "GET", records(u"offers"_s, id), {}, office.token);
    EXPECT_EQ(read.object(), created);

    const auto second = save(server, office.token,
                             saveBody(office, id, 1, validDocument(), {{u"title"_s, u"Zweiter Stand"_s}}));
    ASSERT_EQ(second.status, 200) << dump(second);
    EXPECT_EQ(second.object().value(u"edit_revision"_s).toInt(), 2);

    struct Stale {
        const char *what;
        QString id;
        int expectedRevision;
    };
    // The stored revision is 2 at this point, so 1, 0 and 3 all miss it. The last case shows that
    // an unknown id with a revision above 0 is a conflict: just a save that expects 0 may create
    // an offer.
    const QList<Stale> stale{
        {"a revision read before the last save", id, 1},
        {"a first save of an id that exists", id, 0},
        {"a revision from the future", id, 3},
        {"a saved draft that no longer exists", newId(), 4},
    };
    for (const auto &c : stale) {
        const auto refused = save(
            server, office.token,
            saveBody(office, c.id, c.expectedRevision, validDocument(), {{u"title"_s, u"Überschrieben"_s}}));
        EXPECT_EQ(refused.status, 409) << c.what << ": " << dump(refused);
        EXPECT_EQ(messageOf(refused), conflictMessage) << c.what;
    }
    const auto kept = offerOf(server, id);
    EXPECT_EQ(kept.value(u"edit_revision"_s).toInt(), 2);
    EXPECT_EQ(kept.value(u"title"_s).toString(), u"Zweiter Stand"_s);
    // Searches all offers, not just this one, so an offer wrongly created under the fresh id of
    // the last case would be found too.
    EXPECT_EQ(servertest::count(server, u"offers"_s, u"title = 'Überschrieben'"_s), 0);

    // two saves of the same revision at once: one wins, the other is told of the conflict
    const auto racing = servertest::parallel(
        server, {{"POST", u"/api/brantel/offers/save"_s,
                  saveBody(office, id, 2, validDocument(), {{u"title"_s, u"Erster"_s}}), office.token},
                 {"POST", u"/api/brantel/offers/save"_s,
                  saveBody(office, id, 2, validDocument(), {{u"title"_s, u"Zweiter"_s}}), office.token}});
    // Which of the two saves comes first is open, so the statuses are sorted before they are
    // compared.
    QList<int> statuses{racing.at(0).status, racing.at(1).status};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (QList<int>{200, 409}));
    // One save went through, from 2 to 3. A 4 would mean that both had been written, one over the
    // other.
    EXPECT_EQ(offerOf(server, id).value(u"edit_revision"_s).toInt(), 3);
}

// Saves small documents and compares the totals and lines the server worked out itself; the
// request carries neither.
TEST_F(OfferBuilderRoutes, TheStoredTotalsAndLinesCountTheIncludedPositionsOnly)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    struct Case {
        const char *what;
        QJsonArray rows;
        double net;
        double gross;
        QStringList lines; // names of the stored lines
    };
    // Worked through: 3 × 0.335 = 1.005 has no exact binary form and must still round up to 1.01.
    // For A and B the row taxes are 1.90 and 0.01, so 10.05 + 1.91 = 11.96. Kies is 10 with 0.70
    // tax at 7 %. For Fest, 19 % of 2.50 is 0.475, rounded to 0.48, giving 2.98; the unpriced
    // Offen adds nothing but remains a stored line.
    const QList<Case> cases{
        {"a half cent rounds up", {position(u"Aushub"_s, 3, 0.335)}, 1.01, 1.20, {u"Aushub"_s}},
        {"the tax is summed from rounded row taxes",
         {position(u"A"_s, 1, 10), position(u"B"_s, 1, 0.05)},
         10.05,
         11.96,
         {u"A"_s, u"B"_s}},
        {"optional positions, texts and sections are left out",
         {row(u"section"_s, u"Teil 1"_s), position(u"Kies"_s, 2, 5, 7),
          position(u"Extra"_s, 1, 100, 19, true), row(u"text"_s, u"Hinweis"_s)},
         10,
         10.70,
         {u"Kies"_s}},
        {"an unpriced position counts 0",
         {position(u"Offen"_s, 4, std::nullopt), position(u"Fest"_s, 1, 2.5)},
         2.5,
         2.98,
         {u"Offen"_s, u"Fest"_s}},
        {"an empty document", {}, 0, 0, {}},
    };
    for (const auto &c : cases) {
        const auto saved = save(server, office.token, saveBody(office, newId(), 0, document(c.rows)));
        ASSERT_EQ(saved.status, 200) << c.what << ": " << dump(saved);
        const auto record = saved.object();
        EXPECT_DOUBLE_EQ(record.value(u"total_net"_s).toDouble(), c.net) << c.what;
        EXPECT_DOUBLE_EQ(record.value(u"total_gross"_s).toDouble(), c.gross) << c.what;
        QStringList names;
        for (const auto &line : record.value(u"line_items_json"_s).toArray())
            names.append(line.toObject().value(u"name"_s).toString());
        // Compares the whole list, so the lines must also keep the order of the rows.
        EXPECT_EQ(names, c.lines) << c.what;
    }

    const auto saved = save(server, office.token,
                            saveBody(office, newId(), 0, document({position(u"Kies"_s, 2.5, 4.2, 7)})));
    const auto line = at(saved.object(), u"line_items_json.0"_s).toObject();
    // Compares the whole object: a key added to the stored lines, or one dropped, fails here. The
    // description is written as null rather than left out.
    EXPECT_EQ(line, (QJsonObject{{u"name"_s, u"Kies"_s},
                                 {u"description"_s, QJsonValue::Null},
                                 {u"quantity"_s, 2.5},
                                 {u"unitName"_s, u"Stk"_s},
                                 {u"unitPriceNet"_s, 4.2},
                                 {u"taxRate"_s, 7}}));
}

// Saves an offer twice with different costings, tries to reach them past the save route, and at
// last deletes the offer.
TEST_F(OfferBuilderRoutes, CostingsAreKeptOncePerOfferAndReadByTheOfficeOnly)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = newId();
    const QJsonObject first{{u"r1"_s, QJsonObject{{u"unitCost"_s, 2.0}, {u"markup"_s, 10.0}}}};
    const QJsonObject second{{u"r2"_s, QJsonObject{{u"unitCost"_s, 3.5}, {u"markup"_s, QJsonValue::Null}}}};
    ASSERT_EQ(save(server, office.token, saveBody(office, id, 0, validDocument(), {}, first)).status, 200);

    // The filter names the offer and every caller uses the same request, so a difference between
    // two answers comes from the token alone.
    const auto costsOf = [&](const QString &token) {
        return call(server, "GET", records(u"offer_costings"_s) + u"?filter=offer%3D'"_s + id + u"'"_s, {},
                    token);
    };
    auto listed = costsOf(office.token);
    ASSERT_EQ(at(listed.object(), u"totalItems"_s).toInt(), 1) << dump(listed);
    EXPECT_EQ(at(listed.object(), u"items.0.data"_s).toObject(), first);

    ASSERT_EQ(save(server, office.token, saveBody(office, id, 1, validDocument(), {}, second)).status, 200);
    listed = costsOf(office.token);
    ASSERT_EQ(at(listed.object(), u"totalItems"_s).toInt(), 1) << dump(listed);
    // The second save replaces the first one's costings in the single record: r1 is gone and not
    // merged with r2.
    EXPECT_EQ(at(listed.object(), u"items.0.data"_s).toObject(), second);
    const QString costingId = at(listed.object(), u"items.0.id"_s).toString();

    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The default of -1 keeps an error answer without totalItems from passing as 0. The driver
    // must get a proper list that is empty.
    EXPECT_EQ(at(costsOf(driver.token).object(), u"totalItems"_s).toInt(-1), 0);
    // written by the save route alone
    EXPECT_NE(call(server, "POST", records(u"offer_costings"_s),
                   QJsonObject{{u"offer"_s, savedDraft(server, office)}, {u"data"_s, first}}, office.token)
                  .status,
              200);
    EXPECT_NE(call(server, "PATCH", records(u"offer_costings"_s, costingId), QJsonObject{{u"data"_s, first}},
                   office.token)
                  .status,
              200);
    // A delete that succeeds answers 204, so that is the status ruled out here, where create and
    // update rule out 200.
    EXPECT_NE(call(server, "DELETE", records(u"offer_costings"_s, costingId), {}, office.token).status, 204);

    // costings go with their offer, however many offers are deleted
    for (const QString &deleted : {id, savedDraft(server, office)}) {
        const auto answer = call(server, "DELETE", records(u"offers"_s, deleted), {}, office.token);
        EXPECT_EQ(answer.status, 204) << dump(answer);
        EXPECT_EQ(servertest::count(server, u"offer_costings"_s, u"offer = '%1'"_s.arg(deleted)), 0);
    }
    // The record whose id was noted earlier is gone itself, not merely detached from its offer.
    EXPECT_EQ(server.getRecord(u"offer_costings"_s, costingId), QJsonObject());
}

TEST_F(OfferBuilderRoutes, ASaveWithABadHeaderOrBodyChangesNothing)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    // A second office provides a site of a foreign client and, further down, a user who exists.
    const auto other = openOffice(server);
    const QString id = savedDraft(server, office);

    // Text in place of a number makes the row unreadable, even though the text itself looks like a
    // number.
    QJsonObject unreadableRow = position(u"Kies"_s, 1, 5);
    unreadableRow.insert(u"price"_s, u"12"_s);
    struct Case {
        const char *what;
        QJsonObject body;
        QString message;
    };
    // Takes the body by value and returns the changed copy, so it can give a key a type that
    // saveBody's parameters do not allow.
    const auto withKey = [](QJsonObject body, const QString &key, const QJsonValue &value) {
        body.insert(key, value);
        return body;
    };
    // Starts from a save that would succeed at revision 1, so the refusal can only come from the
    // changed keys.
    const auto header = [&](const QJsonObject &changes) {
        return saveBody(office, id, 1, validDocument(), changes);
    };
    const QList<Case> cases{
        {"an id of the wrong form", saveBody(office, u"Abc-def"_s, 0, validDocument()),
         u"Die Angebotskennung ist ungültig (15 Zeichen a–z, 0–9)."_s},
        {"an id with capitals", saveBody(office, u"ABCDEFGHIJKLMNO"_s, 0, validDocument()),
         u"Die Angebotskennung ist ungültig (15 Zeichen a–z, 0–9)."_s},
        {"a revision as text", withKey(header({}), u"expectedRevision"_s, u"1"_s),
         u"Die erwartete Revision muss eine ganze Zahl ab 0 sein."_s},
        {"a day that does not exist", header({{u"voucher_date"_s, u"2026-02-30"_s}}),
         u"Das Belegdatum muss ein gültiges Datum (JJJJ-MM-TT) sein."_s},
        {"a German date", header({{u"voucher_date"_s, u"16.12.2026"_s}}),
         u"Das Belegdatum muss ein gültiges Datum (JJJJ-MM-TT) sein."_s},
        {"an unknown review state", header({{u"review_state"_s, u"done"_s}}),
         u"Der Prüfstatus muss „draft“ oder „review“ sein."_s},
        {"no client", header({{u"client"_s, u""_s}}), u"Bitte einen Kunden auswählen."_s},
        {"a client that does not exist", header({{u"client"_s, newId()}}),
         u"Der gewählte Kunde existiert nicht."_s},
        {"the site of another client", header({{u"construction_site"_s, other.site}}),
         u"Die Baustelle gehört nicht zum gewählten Kunden."_s},
        {"a site that does not exist", header({{u"construction_site"_s, newId()}}),
         u"Die gewählte Baustelle existiert nicht."_s},
        {"an assignee who does not exist", header({{u"assigned_to"_s, newId()}}),
         u"Der gewählte Benutzer existiert nicht."_s},
        {"an origin offer that does not exist", header({{u"revision_of"_s, newId()}}),
         u"Das Ursprungsangebot existiert nicht."_s},
        {"the offer as its own origin", header({{u"revision_of"_s, id}}),
         u"Das Ursprungsangebot existiert nicht."_s},
        {"a title that is no text", header({{u"title"_s, 5}}),
         u"Der Kopf des Angebots muss ein Objekt mit Texten sein."_s},
        {"a title that is too long", header({{u"title"_s, QString(501, u'x')}}),
         u"Der Text in „title“ ist zu lang (höchstens 500 Zeichen)."_s},
        {"a document of another version",
         saveBody(office, id, 1, QJsonObject{{u"version"_s, 2}, {u"rows"_s, {}}}),
         u"Unbekannte Angebotsversion."_s},
        {"a document without a version", saveBody(office, id, 1, QJsonObject{{u"rows"_s, QJsonArray{}}}),
         u"Unbekannte Angebotsversion."_s},
        {"a price given as text", saveBody(office, id, 1, document({unreadableRow})),
         u"Das Angebotsdokument ist in Zeile 1 nicht lesbar."_s},
        {"a row that is no object", saveBody(office, id, 1, document({u"Kies"_s})),
         u"Das Angebotsdokument ist in Zeile 1 nicht lesbar."_s},
        {"a costing without its unit cost",
         saveBody(office, id, 1, validDocument(), {}, {{u"r1"_s, QJsonObject{{u"markup"_s, 5}}}}),
         u"Die Kalkulation ist nicht lesbar."_s},
    };
    // The cases share one draft. Were one of them accepted, the revision would rise to 2 and the
    // following ones that expect 1 would be answered 409 instead of 400.
    for (const auto &c : cases) {
        const auto refused = save(server, office.token, c.body);
        EXPECT_EQ(refused.status, 400) << c.what << ": " << dump(refused);
        EXPECT_EQ(messageOf(refused), c.message) << c.what;
    }
    const auto kept = offerOf(server, id);
    EXPECT_EQ(kept.value(u"edit_revision"_s).toInt(), 1);
    EXPECT_EQ(kept.value(u"client"_s).toString(), office.client);
    // This is the refused id with capitals in small letters: the server must not have changed the
    // case and created the offer after all.
    EXPECT_EQ(server.getRecord(u"offers"_s, u"abcdefghijklmno"_s), QJsonObject());

    // what is sound goes through; keys outside the header's are not written
    const QString origin = savedDraft(server, office);
    // 29 February 2028 exists, as 2028 is a leap year, unlike the 30 February refused above. The
    // keys status and issued_number do not make the save fail; they are passed over, as the checks
    // below show.
    const auto accepted = save(server, office.token,
                               header({{u"construction_site"_s, office.site},
                                       {u"assigned_to"_s, other.userId},
                                       {u"revision_of"_s, origin},
                                       {u"review_state"_s, u"review"_s},
                                       {u"voucher_date"_s, u"2028-02-29"_s},
                                       {u"status"_s, u"paid"_s},
                                       {u"issued_number"_s, u"AN-1999-0001"_s}}));
    ASSERT_EQ(accepted.status, 200) << dump(accepted);
    const auto record = accepted.object();
    EXPECT_EQ(record.value(u"assigned_to"_s).toString(), other.userId);
    EXPECT_EQ(record.value(u"revision_of"_s).toString(), origin);
    EXPECT_EQ(record.value(u"review_state"_s).toString(), u"review"_s);
    EXPECT_EQ(record.value(u"status"_s).toString(), u"draft"_s);
    EXPECT_EQ(record.value(u"issued_number"_s).toString(), QString());
}

// Sends texts and documents over the limits through the save route, the record API and the batch,
// then checks that none of them left a trace.
TEST_F(OfferBuilderRoutes, RowTextsAndJsonSizesAreLimitedForEveryWriter)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = savedDraft(server, office);
    // The two messages count differently: the row message counts every row of the document, so the
    // position after the section is row 2, while the line message counts stored lines, where the
    // first is 1.
    const QString rowMessage = u"Zeile 2: Der Text ist zu lang (höchstens 2.000 Zeichen)."_s;
    const QString lineMessage = u"Position 1: Der Text ist zu lang (höchstens 2.000 Zeichen)."_s;
    // One character over the limit of 2,000; the save at the end of the test sits exactly on it.
    const QString tooLong(2001, u'x');
    const QJsonObject longRow = document({row(u"section"_s, u"Erdarbeiten"_s), position(tooLong, 1, 5)});
    // a document over the field's 5 MB (its size is checked before its row texts), costings as large
    QJsonArray manyRows;
    // 60 texts of 100,000 characters make 6,000,000. Each row text is too long as well, so the
    // message about the size shows which check comes first.
    for (int i = 0; i < 60; ++i)
        manyRows.append(position(QString(100000, u'a'), 1, 1));
    QJsonObject manyCostings;
    // 2,000 notes of 2,700 characters make 5,400,000, enough to pass the limit even before keys
    // and costs are counted.
    for (int i = 0; i < 2000; ++i)
        manyCostings.insert(u"row%1"_s.arg(i),
                            QJsonObject{{u"unitCost"_s, 1.25}, {u"note"_s, QString(2700, u'c')}});
    const QJsonArray longLine{QJsonObject{
        {u"name"_s, tooLong}, {u"quantity"_s, 1}, {u"unitName"_s, u"Stk"_s}, {u"unitPriceNet"_s, 5}}};
    // The name is short here, so it is the description that has to trigger the refusal.
    const QJsonArray longDescription{QJsonObject{{u"name"_s, u"Kies"_s},
                                                 {u"description"_s, tooLong},
                                                 {u"quantity"_s, 1},
                                                 {u"unitName"_s, u"Stk"_s},
                                                 {u"unitPriceNet"_s, 5}}};
    // The id is fixed in advance so that the test can look afterwards whether the refused create
    // stored the offer.
    const QString newOffer = newId();

    struct Case {
        const char *what;
        QString path;
        QByteArray method;
        QJsonValue body;
        QString message;
    };
    const QString saveRoute = u"/api/brantel/offers/save"_s;
    const QList<Case> cases{
        {"the save of a row text of 2,001 characters", saveRoute, "POST", saveBody(office, id, 1, longRow),
         rowMessage},
        {"the save of a document over 5 MB", saveRoute, "POST", saveBody(office, id, 1, document(manyRows)),
         u"Das Angebot ist zu groß zum Speichern (höchstens 5 MB)."_s},
        {"the save of costings over 5 MB", saveRoute, "POST",
         saveBody(office, id, 1, validDocument(), {}, manyCostings),
         u"„data“ ist zu groß (höchstens 5 MB)."_s},
        {"a document written through the record API", records(u"offers"_s, id), "PATCH",
         QJsonObject{{u"offer_document"_s, longRow}}, rowMessage},
        {"a line written through the record API", records(u"offers"_s, id), "PATCH",
         QJsonObject{{u"line_items_json"_s, longLine}}, lineMessage},
        {"a line's description on a new offer", records(u"offers"_s), "POST",
         QJsonObject{
             {u"id"_s, newOffer}, {u"client"_s, office.client}, {u"line_items_json"_s, longDescription}},
         lineMessage},
        {"a line written through the batch", u"/api/batch"_s, "POST",
         QJsonObject{
             {u"requests"_s, QJsonArray{servertest::batchRequest(u"PATCH"_s, records(u"offers"_s, id),
                                                                 {{u"line_items_json"_s, longLine}})}}},
         QString()},
    };
    const QJsonObject before = offerOf(server, id);
    for (const auto &c : cases) {
        const auto refused = call(server, c.method, c.path, c.body, office.token);
        // Cuts the answer to 300 characters, since these cases deal with texts of several
        // megabytes.
        EXPECT_EQ(refused.status, 400) << c.what << ": " << dump(refused).substr(0, 300);
        // An empty message stands for a case that is judged by its status alone, here the write
        // through the batch.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messageOf(refused), c.message) << c.what;
        }
    }
    const QJsonObject after = offerOf(server, id);
    // The time of the last update is compared too, so even a write that stored the same values
    // would be noticed.
    for (const auto &key : {u"edit_revision"_s, u"offer_document"_s, u"line_items_json"_s, u"updated"_s})
        EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    EXPECT_EQ(server.getRecord(u"offers"_s, newOffer), QJsonObject());
    EXPECT_EQ(
        servertest::count(server, u"offer_costings"_s, u"offer = '%1' && data ~ 'cccccccccc'"_s.arg(id)), 0);

    // 2,000 characters are taken
    const auto accepted =
        save(server, office.token, saveBody(office, id, 1, document({position(QString(2000, u'x'), 1, 5)})));
    // The save still expects revision 1, so its success also shows that no refused write raised
    // the revision.
    EXPECT_EQ(accepted.status, 200) << dump(accepted).substr(0, 300);
}

TEST_F(OfferBuilderRoutes, ALongUnbrokenWordIsPrintedQuickly)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    // cutting a word once took seconds per hundred characters; the whole preview now takes milliseconds
    const QString word = u"Baustelleneinrichtung"_s.repeated(96).left(2000);
    const QString id = savedDraft(server, office, document({position(word, 1, 5)}));
    QElapsedTimer clock;
    // Starts after the draft is saved, so the time covers the preview request alone, including its
    // way over HTTP.
    clock.start();
    const auto answer = preview(server, office.token, id);
    const qint64 took = clock.elapsed();
    ASSERT_EQ(answer.status, 200) << answer.body.left(300).toStdString();
    EXPECT_LT(took, 1000);
    // every character is printed, in pieces one under the other (the first line also holds the
    // row's numbers)
    const auto pages = testsupport::pdfPageTexts(answer.body);
    ASSERT_EQ(pages.size(), 1);
    // Leaves out the first 100 characters, because the row's numbers stand between the first piece
    // and the next. The other 1,900 must follow each other without a gap.
    EXPECT_TRUE(pages.at(0).contains(word.mid(100))) << pages.at(0).left(600).toStdString();
}

// Brings five offers into states that lock them, each by another way, and expects a save to change
// none.
TEST_F(OfferBuilderRoutes, LockedOffersAreNotSaved)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto office = openOffice(server);

    const QString issued = savedDraft(server, office);
    ASSERT_EQ(finalize(server, office.token, issued, 1).status, 200);
    const QString invoiced = savedDraft(server, office);
    // Written as administrator through the record API, which takes this key, unlike the keys that
    // belong to the offer routes.
    server.admin("PATCH", records(u"offers"_s, invoiced), {{u"invoice_ninja_id"_s, u"in-42"_s}});
    const QString unsettled = savedDraft(server, office);
    // The record API refuses this key even to the administrator, so the column is set directly.
    forceColumns(server, unsettled, u"finalization_state = 'uncertain'"_s);
    const QString invoice = newId();
    server.createRecord(u"offers"_s, {{u"id"_s, invoice},
                                      {u"document_type"_s, u"invoice"_s},
                                      {u"client"_s, office.client},
                                      {u"edit_revision"_s, 0}});
    // Its document type is that of an ordinary offer; what locks it is the receipt stored with it.
    const QString receipt = newId();
    server.createRecord(u"offers"_s, {{u"id"_s, receipt},
                                      {u"document_type"_s, u"quotation"_s},
                                      {u"client"_s, office.client},
                                      {u"weighing_checkout"_s, testsupport::receiptMap()}});

    struct Case {
        const char *what;
        QString id;
        int revision;
        QString message;
    };
    const QList<Case> cases{
        {"an issued offer", issued, 1, u"Das Angebot ist ausgestellt und kann nicht mehr geändert werden."_s},
        {"an offer handed to invoicing", invoiced, 1,
         u"Das Angebot ist an die Rechnungsstellung übergeben und kann nicht mehr geändert werden."_s},
        {"an issue that may not have ended", unsettled, 1,
         u"Das Angebot wird gerade ausgestellt und kann nicht geändert werden."_s},
        {"an invoice", invoice, 0, u"Nur Angebote können im Angebotseditor bearbeitet werden."_s},
        {"a weighing receipt", receipt, 0, u"Ein Angebot aus einer Wiegung kann nicht geändert werden."_s},
    };
    for (const auto &c : cases) {
        const auto before = offerOf(server, c.id);
        const auto refused =
            save(server, office.token,
                 saveBody(office, c.id, c.revision, validDocument(), {{u"title"_s, u"Neu"_s}}));
        EXPECT_EQ(refused.status, 409) << c.what << ": " << dump(refused);
        // A stale revision is answered 409 as well, so the message is what proves that the lock
        // refused the save.
        EXPECT_EQ(messageOf(refused), c.message) << c.what;
        EXPECT_EQ(offerOf(server, c.id), before) << c.what;
    }
}

// Tries all four routes with two roles from outside the office, and two of the routes without any
// token: a known user gets 403, nobody 401.
TEST_F(OfferBuilderRoutes, OnlyTheOfficeUsesTheOfferRoutes)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = savedDraft(server, office);
    for (const auto &role : {u"driver"_s, u"worker"_s}) {
        const auto user = servertest::signInAs(server, role);
        // All four requests have run before the first answer is checked, so the test also sees
        // whether one of them changed the draft for the next.
        const QList<HttpResult> answers{
            save(server, user.token, saveBody(office, id, 1, validDocument(), {{u"title"_s, u"Fremd"_s}})),
            finalize(server, user.token, id, 1),
            reconcile(server, user.token, id),
            call(server, "POST", u"/api/brantel/offers/%1/preview"_s.arg(id), QJsonObject{}, user.token),
        };
        for (const auto &answer : answers) {
            EXPECT_EQ(answer.status, 403) << role.toStdString() << ": " << dump(answer);
            EXPECT_EQ(messageOf(answer), u"Nur das Büro darf Angebote bearbeiten."_s);
        }
    }
    EXPECT_EQ(save(server, {}, saveBody(office, id, 1, validDocument())).status, 401);
    EXPECT_EQ(preview(server, {}, id).status, 401);
    const auto kept = offerOf(server, id);
    EXPECT_EQ(kept.value(u"edit_revision"_s).toInt(), 1);
    // The finalize calls named the right revision, so an empty number shows that the role alone
    // stopped them.
    EXPECT_EQ(kept.value(u"issued_number"_s).toString(), QString());
}

// Issues a draft, reads its PDF, issues it again and finally issues two drafts at once.
TEST_F(OfferBuilderRoutes, FinalizeIssuesTheDraftWithANumberAndItsPdfOnce)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = savedDraft(server, office);

    const auto issued = finalize(server, office.token, id, 1);
    ASSERT_EQ(issued.status, 200) << dump(issued);
    const auto record = issued.object();
    const QString number = record.value(u"issued_number"_s).toString();
    // The number must be AN, the year and exactly four digits. The year comes from the helper, so
    // the test does not depend on when it is run.
    const QRegularExpression form(u"^AN-%1-\\d{4}$"_s.arg(servertest::officeYear()));
    EXPECT_TRUE(form.match(number).hasMatch()) << number.toStdString();
    EXPECT_EQ(record.value(u"finalization_state"_s).toString(), u"issued"_s);
    EXPECT_FALSE(record.value(u"issued_pdf"_s).toString().isEmpty());
    // Issuing does not raise the revision, which is why the repeated call below may expect 1
    // again.
    EXPECT_EQ(record.value(u"edit_revision"_s).toInt(), 1);

    const auto pages = testsupport::pdfPageTexts(issuedPdf(server, office.token, record));
    ASSERT_EQ(pages.size(), 1);
    // The page text comes without spaces, so the expected texts are written that way. The optional
    // position stands in brackets with its 250.00, but the section's subtotal and the net amount
    // are 1.01 without it.
    for (const QString &expected :
         {u"Angebot"_s, number, u"16.12.2026"_s, u"BauerBauGmbH"_s, u"EvaBauer"_s, u"Hauptstraße5"_s,
          u"04109Leipzig"_s, u"AngebotErdarbeiten"_s, u"Aushubgrößerals2m"_s, u"BeiBedarf:Wasserhaltung"_s,
          u"(250,00€)"_s, u"ZwischensummeErdarbeiten1,01€"_s, u"HinweiszurZufahrt"_s, u"Nettobetrag1,01€"_s,
          u"zzgl.19%MwSt.0,19€"_s, u"Gesamtbetrag1,20€"_s})
        EXPECT_TRUE(pages.at(0).contains(expected))
            << expected.toStdString() << " in " << pages.at(0).toStdString();
    // A preview carries this word as its mark; the issued PDF must not.
    EXPECT_FALSE(pages.at(0).contains(u"Entwurf"_s));

    // again: the same record, nothing renumbered or rendered anew
    const auto repeated = finalize(server, office.token, id, 1);
    ASSERT_EQ(repeated.status, 200) << dump(repeated);
    EXPECT_EQ(repeated.object(), offerOf(server, id));
    EXPECT_EQ(repeated.object().value(u"issued_number"_s), record.value(u"issued_number"_s));
    EXPECT_EQ(repeated.object().value(u"issued_pdf"_s), record.value(u"issued_pdf"_s));
    // An unchanged time of update shows that the repeated call wrote nothing, not even the same
    // values.
    EXPECT_EQ(repeated.object().value(u"updated"_s), record.value(u"updated"_s));

    // drafts issued at the same time get numbers of their own, later ones higher numbers
    const QString a = savedDraft(server, office);
    const QString b = savedDraft(server, office);
    const auto both = servertest::parallel(server, {{"POST", u"/api/brantel/offers/%1/finalize"_s.arg(a),
                                                     QJsonObject{{u"expectedRevision"_s, 1}}, office.token},
                                                    {"POST", u"/api/brantel/offers/%1/finalize"_s.arg(b),
                                                     QJsonObject{{u"expectedRevision"_s, 1}}, office.token}});
    ASSERT_EQ(both.at(0).status, 200) << dump(both.at(0));
    ASSERT_EQ(both.at(1).status, 200) << dump(both.at(1));
    const QString numberA = both.at(0).object().value(u"issued_number"_s).toString();
    const QString numberB = both.at(1).object().value(u"issued_number"_s).toString();
    // Both requests run at the same time, so this fails if the two could read the same last number
    // before either had stored its own.
    EXPECT_NE(numberA, numberB);
    // Comparing as text works because the numbers share their prefix and always have four digits:
    // "0010" sorts after "0009".
    EXPECT_GT(numberA, number);
    EXPECT_GT(numberB, number);
}

// Covers the refusals before issuing: a stale revision, an unknown offer and documents with
// faults, which may be saved as drafts but not issued.
TEST_F(OfferBuilderRoutes, FinalizeRefusesAStaleRevisionAndADocumentThatIsNotComplete)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString stale = savedDraft(server, office);
    const auto refused = finalize(server, office.token, stale, 0);
    EXPECT_EQ(refused.status, 409) << dump(refused);
    EXPECT_EQ(messageOf(refused), conflictMessage);
    // An unknown id is 404 here, whereas a save with an unknown id and a revision above 0 is a
    // conflict.
    EXPECT_EQ(finalize(server, office.token, newId(), 0).status, 404);

    QJsonObject noUnit = position(u"Kies"_s, 1, 5);
    // Two spaces instead of nothing: a unit made of blanks counts as missing.
    noUnit.insert(u"unit"_s, u"  "_s);
    struct Case {
        const char *what;
        QJsonArray rows;
        QString message;
    };
    // All faults come in one message, by row and within a row in a fixed order. Both "Zeile" and
    // "Position" count rows including sections, so the first position after the section is number
    // 2. Optional positions are checked as well: the one with price -1 is reported as number 4. A
    // tax rate of 101 is too high, while 0 and 100 pass.
    const QList<Case> cases{
        {"no rows", {}, u"Mindestens eine enthaltene Position hinzufügen."_s},
        {"optional positions only",
         {position(u"Extra"_s, 1, 5, 19, true)},
         u"Mindestens eine enthaltene Position hinzufügen."_s},
        {"every fault in its order",
         {row(u"section"_s, u" "_s), position(u""_s, 0, std::nullopt, 101), noUnit,
          position(u"Gut"_s, 1, -1, 19, true)},
         u"Zeile 1: Text fehlt.\nZeile 2: Text fehlt.\nPosition 2: Menge muss größer als 0 sein.\n"
         u"Position 2: Preis fehlt oder ist ungültig.\nPosition 2: Steuersatz ist ungültig.\n"
         u"Position 3: Einheit fehlt.\nPosition 4: Preis fehlt oder ist ungültig."_s},
        {"a price of 0 and the rates 0 and 100 pass, an unpriced one does not",
         {position(u"Frei"_s, 1, 0, 0), position(u"Voll"_s, 1, 1, 100),
          position(u"Offen"_s, 2, std::nullopt)},
         u"Position 3: Preis fehlt oder ist ungültig."_s},
    };
    for (const auto &c : cases) {
        const QString id = savedDraft(server, office, document(c.rows));
        // The draft has just been saved as revision 1, so the revision is right and the refusal is
        // about the document.
        const auto answer = finalize(server, office.token, id, 1);
        EXPECT_EQ(answer.status, 400) << c.what << ": " << dump(answer);
        EXPECT_EQ(messageOf(answer), c.message) << c.what;
        const auto kept = offerOf(server, id);
        // A refused issue must leave no number, no PDF and no state behind, or the draft would be
        // locked or resumed wrongly.
        EXPECT_EQ(kept.value(u"issued_number"_s).toString(), QString()) << c.what;
        EXPECT_EQ(kept.value(u"issued_pdf"_s).toString(), QString()) << c.what;
        EXPECT_EQ(kept.value(u"finalization_state"_s).toString(), QString()) << c.what;
    }
}

// Sets up issues that stopped at different points and checks that the stored PDF decides how each
// is settled.
TEST_F(OfferBuilderRoutes, ReconcileSettlesAnIssueThatMayNotHaveEnded)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto office = openOffice(server);

    const QString withPdf = savedDraft(server, office);
    const auto issued = finalize(server, office.token, withPdf, 1);
    ASSERT_EQ(issued.status, 200);
    // The offer was issued properly and only its state is set back, so it looks like an issue that
    // ended right after its PDF was stored.
    forceColumns(server, withPdf, u"finalization_state = 'creating'"_s);
    const QString creating = savedDraft(server, office);
    // This one stopped earlier: it has its number but no PDF. The year 1999 makes the number easy
    // to tell from a newly given one.
    forceColumns(server, creating, u"finalization_state = 'creating', issued_number = 'AN-1999-0042'"_s);
    const QString uncertain = savedDraft(server, office);
    forceColumns(server, uncertain, u"finalization_state = 'uncertain'"_s);
    const QString draft = savedDraft(server, office);

    struct Case {
        const char *what;
        QString id;
        QString state;
    };
    const QList<Case> cases{
        {"a stored PDF means issued", withPdf, u"issued"_s},
        {"no PDF: a draft again", creating, QString()},
        {"uncertain without a PDF: a draft again", uncertain, QString()},
        {"a draft stays as it is", draft, QString()},
    };
    for (const auto &c : cases) {
        const auto answer = reconcile(server, office.token, c.id);
        ASSERT_EQ(answer.status, 200) << c.what << ": " << dump(answer);
        EXPECT_EQ(answer.object().value(u"finalization_state"_s).toString(), c.state) << c.what;
        // The reply must be the record as it is stored after settling, not as it was before.
        EXPECT_EQ(answer.object(), offerOf(server, c.id)) << c.what;
    }
    // Settling keeps the PDF made when the offer was issued and does not render another.
    EXPECT_EQ(offerOf(server, withPdf).value(u"issued_pdf"_s), issued.object().value(u"issued_pdf"_s));

    // the settled draft is issued under the number it was given before
    const auto resumed = finalize(server, office.token, creating, 1);
    ASSERT_EQ(resumed.status, 200) << dump(resumed);
    // The number given before the stop is used again, although its year is past; a new one would
    // leave a gap in the numbers.
    EXPECT_EQ(resumed.object().value(u"issued_number"_s).toString(), u"AN-1999-0042"_s);
    EXPECT_FALSE(resumed.object().value(u"issued_pdf"_s).toString().isEmpty());
    EXPECT_EQ(reconcile(server, office.token, newId()).status, 404);
}

// Previews a short draft, then saves a long one under the same id and previews it again.
TEST_F(OfferBuilderRoutes, PreviewAnswersTheSavedDraftAsPdf)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = savedDraft(server, office);

    auto answer = preview(server, office.token, id);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(answer.contentType, QByteArrayLiteral("application/pdf"));
    // A PDF file begins with these characters, so the content is checked besides the declared
    // type.
    EXPECT_TRUE(answer.body.startsWith("%PDF-"));
    auto pages = testsupport::pdfPageTexts(answer.body);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.at(0).contains(u"Entwurf"_s)) << pages.at(0).toStdString();
    EXPECT_TRUE(pages.at(0).contains(u"Aushubgrößerals2m"_s)) << pages.at(0).toStdString();

    // a long draft: every page carries the table head, the last one the totals
    QJsonArray rows;
    for (int i = 1; i <= 90; ++i) {
        // True for 1, 31 and 61, so each group of 30 positions gets its section; i / 30 + 1
        // numbers them 1, 2 and 3 by integer division.
        if (i % 30 == 1)
            rows.append(row(u"section"_s, u"Abschnitt %1"_s.arg(i / 30 + 1)));
        rows.append(position(u"Leistung Nummer %1 mit einem längeren Text, der über mehr als eine Zeile "
                             u"laufen muss, damit die Tabelle umbricht"_s.arg(i),
                             1, 10));
    }
    ASSERT_EQ(save(server, office.token, saveBody(office, id, 1, document(rows))).status, 200);
    answer = preview(server, office.token, id);
    ASSERT_EQ(answer.status, 200);
    pages = testsupport::pdfPageTexts(answer.body);
    // With three pages or more there is at least one between the first and the last, so the
    // repeated table head is tested there too.
    ASSERT_GT(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages.at(i).contains(u"Einzelpreis"_s)) << "page " << i + 1;
        // Both the page's own number and the total are checked, so the total must be right on the
        // first page already.
        EXPECT_TRUE(pages.at(i).contains(u"Seite%1von%2"_s.arg(i + 1).arg(pages.size()))) << "page " << i + 1;
    }
    // The text of the first document is gone, so the preview shows the draft as last saved and not
    // an earlier rendering.
    EXPECT_FALSE(pages.join(QString()).contains(u"Aushub"_s));
    EXPECT_TRUE(pages.join(QString()).contains(u"LeistungNummer90"_s));
    // The section's name ends in 3 and its sum follows without a space: 30 positions of 10 make
    // 300.00.
    EXPECT_TRUE(pages.join(QString()).contains(u"ZwischensummeAbschnitt3300,00€"_s));
    // 90 positions of 10 make 900 net; with 1.90 tax each, 171 in all, the gross is 1,071.
    EXPECT_TRUE(pages.last().contains(u"Gesamtbetrag1.071,00€"_s)) << pages.last().toStdString();

    EXPECT_EQ(preview(server, office.token, newId()).status, 404);
}

// Gives one user a favourite and lets a second user, a driver and the owner try what they may do
// with it.
TEST_F(OfferBuilderRoutes, FavouritesAreListedAndWrittenForTheirOwnerOnly)
{
    auto &server = TestServer::shared();
    const auto alice = servertest::signInAs(server, u"dispatcher"_s);
    // Signed in with the role admin, so the test shows that this role does not open other users'
    // favourites.
    const auto bob = servertest::signInAs(server, u"admin"_s);
    // Built on a new id, so the source cannot clash with a favourite from another test on the
    // shared server.
    const QString source = u"offer_blocks:"_s + newId();

    const auto own = call(server, "POST", records(u"offer_favourites"_s),
                          QJsonObject{{u"user"_s, alice.user.id}, {u"source"_s, source}}, alice.token);
    ASSERT_EQ(own.status, 200) << dump(own);
    const QString favourite = idOf(own.object());

    // Bob names Alice as the owner while signed in himself, which must not be taken.
    EXPECT_NE(call(server, "POST", records(u"offer_favourites"_s),
                   QJsonObject{{u"user"_s, alice.user.id}, {u"source"_s, source}}, bob.token)
                  .status,
              200);
    const auto listed = [&](const QString &token) {
        QStringList ids;
        const auto answer =
            call(server, "GET", records(u"offer_favourites"_s) + u"?perPage=500"_s, {}, token);
        // Asks for up to 500 entries on one page. With a short page, a missing id could just mean
        // that it stands on the next one.
        for (const auto &item : answer.object().value(u"items"_s).toArray())
            ids.append(idOf(item.toObject()));
        return ids;
    };
    EXPECT_TRUE(listed(alice.token).contains(favourite));
    EXPECT_FALSE(listed(bob.token).contains(favourite));
    // A foreign favourite is answered as if it did not exist, which fits the list that leaves it
    // out.
    EXPECT_EQ(call(server, "GET", records(u"offer_favourites"_s, favourite), {}, bob.token).status, 404);
    // Not even the owner can hand the favourite over to another user.
    EXPECT_EQ(call(server, "PATCH", records(u"offer_favourites"_s, favourite),
                   QJsonObject{{u"user"_s, bob.user.id}}, alice.token)
                  .status,
              404);
    EXPECT_EQ(call(server, "DELETE", records(u"offer_favourites"_s, favourite), {}, bob.token).status, 404);
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The driver names themselves as owner and is still refused, so the role counts here besides
    // the ownership.
    EXPECT_NE(call(server, "POST", records(u"offer_favourites"_s),
                   QJsonObject{{u"user"_s, driver.user.id}, {u"source"_s, source}}, driver.token)
                  .status,
              200);
    // Comes last because the checks above need the record. Its 204 also shows that Bob's delete
    // did not remove it.
    EXPECT_EQ(call(server, "DELETE", records(u"offer_favourites"_s, favourite), {}, alice.token).status, 204);
}

// Tries to set each key of the offer routes by create, update, administrator and batch, and the
// PDF by upload and by removal.
TEST_F(OfferBuilderRoutes, TheRecordApiCannotWriteTheKeysOfTheOfferRoutes)
{
    auto &server = TestServer::shared();
    const auto office = openOffice(server);
    const QString id = savedDraft(server, office);
    const auto before = offerOf(server, id);

    // Each value differs from what the draft holds, for example 7 against the stored revision 1.
    // That matters, since sending the stored value again is allowed, as the end of the test shows.
    const QList<QPair<QString, QJsonValue>> writes{
        {u"edit_revision"_s, 7},
        {u"finalization_state"_s, u"issued"_s},
        {u"issued_number"_s, u"AN-2026-9999"_s},
    };
    // Names the refused key in the message, so a refusal for another reason does not pass.
    const auto refusal = [](const QString &key) {
        return u"„%1“ wird nur beim Speichern oder Ausstellen im Angebotseditor gesetzt."_s.arg(key);
    };
    for (const auto &[key, value] : writes) {
        const auto created = call(server, "POST", records(u"offers"_s),
                                  QJsonObject{{u"client"_s, office.client}, {key, value}}, office.token);
        EXPECT_EQ(created.status, 400) << key.toStdString() << ": " << dump(created);
        EXPECT_EQ(messageOf(created), refusal(key));
        const auto patched =
            call(server, "PATCH", records(u"offers"_s, id), QJsonObject{{key, value}}, office.token);
        EXPECT_EQ(patched.status, 400) << key.toStdString() << ": " << dump(patched);
        EXPECT_EQ(messageOf(patched), refusal(key));
        // The rule belongs to the record and not to the role: the administrator is refused as
        // well.
        const auto byAdmin = server.admin("PATCH", records(u"offers"_s, id), {{key, value}});
        EXPECT_EQ(byAdmin.status, 400) << key.toStdString() << ": " << dump(byAdmin);
        const auto batched =
            batch(server, office.token, {batchRequest(u"PATCH"_s, records(u"offers"_s, id), {{key, value}})});
        EXPECT_EQ(batched.status, 400) << key.toStdString() << ": " << dump(batched);
    }

    // a file sent for the issued PDF, on create and on update
    const QByteArray boundary = "offerboundary";
    // Builds the form by hand. Every part opens with the boundary, and an empty line parts its
    // headers from its content; the boundary with two more dashes closes the form. A record id is
    // sent along for a create and left out for an update, where the path names it.
    const auto multipart = [&](const QString &recordId) {
        QByteArray body;
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"client\"\r\n\r\n" +
                office.client.toUtf8() + "\r\n";
        if (!recordId.isEmpty())
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n" +
                    recordId.toUtf8() + "\r\n";
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"issued_pdf\"; filename=\"a.pdf\"\r\n"
                "Content-Type: application/pdf\r\n\r\n%PDF-1.4\n%%EOF\n\r\n--" +
                boundary + "--\r\n";
        return body;
    };
    // The boundary in the header has to be the one used in the body, or the server could not split
    // the form into its parts.
    const testsupport::Headers headers{{"Authorization", office.token.toUtf8()},
                                       {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    const auto uploadCreate = testsupport::httpRequest("POST", QUrl(server.url() + records(u"offers"_s)),
                                                       multipart(newId()), headers);
    EXPECT_EQ(uploadCreate.status, 400) << dump(uploadCreate);
    EXPECT_EQ(messageOf(uploadCreate), refusal(u"issued_pdf"_s));
    const auto uploadPatch = testsupport::httpRequest("PATCH", QUrl(server.url() + records(u"offers"_s, id)),
                                                      multipart({}), headers);
    EXPECT_EQ(uploadPatch.status, 400) << dump(uploadPatch);
    // Compares the whole record after all refused writes, so a change to any other key, such as
    // the client sent with the form, would show.
    EXPECT_EQ(offerOf(server, id), before);

    // removing the issued PDF of an issued offer is a write as well
    ASSERT_EQ(finalize(server, office.token, id, 1).status, 200);
    // Sends null, which would empty the field and leave an issued offer without its document.
    const auto removed = call(server, "PATCH", records(u"offers"_s, id),
                              QJsonObject{{u"issued_pdf"_s, QJsonValue::Null}}, office.token);
    EXPECT_EQ(removed.status, 400) << dump(removed);
    EXPECT_EQ(messageOf(removed), refusal(u"issued_pdf"_s));

    // other keys stay writable, also next to a builder key sent with its stored value
    const auto edited =
        call(server, "PATCH", records(u"offers"_s, id),
             QJsonObject{{u"status"_s, u"accepted"_s}, {u"edit_revision"_s, 1}}, office.token);
    // The revision sent is the stored 1, so it changes nothing and the update passes. The offer is
    // already issued here, yet its status can still be set.
    EXPECT_EQ(edited.status, 200) << dump(edited);
    EXPECT_EQ(edited.object().value(u"status"_s).toString(), u"accepted"_s);
}
