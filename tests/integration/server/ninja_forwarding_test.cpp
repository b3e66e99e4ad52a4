// The invoicing routes with INVOICE_NINJA_URL set: the program's creates and PDFs reach the firm's
// service (here the tests' own, on loopback) with the firm's token, the service's failures reach
// the program as German errors without the token, and a create sent again, in parallel or after
// its answer was lost, makes one document.
#include "core/services/invoice_ninja_api_service.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "server_api.h"
#include "support/invoicing_service.h"
#include "support/line_items.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::messageOf;
using testsupport::HttpResult;
using testsupport::InvoicingService;
using testsupport::PrivateServer;

// Runs the record server against an invoicing service played on loopback and checks both ends of
// the exchange: what the caller gets back, and what the service was sent and now holds. Each test
// starts the played service first, because its address goes into the settings PrivateServer starts
// with. It then signs in and calls the routes through the program's repositories or through
// post(). Faults are switched on with behave(), which stays in force until it is set again, so
// tests clear it before expecting normal answers. The retry tests rest on two things: the
// Idempotency-Key the caller sends, and the mark starting with "brantel-" that the record server
// puts into the document and can search for later.
class NinjaForwarding : public servertest::ServerTest
{
};

namespace
{

// The failure test spells this same value out inside the 500 answer that echoes the token. Change
// both together, or that case no longer shows the token being masked.
const QByteArray firmToken = "firm-token-7f3a9c";
// The prefix of the record server's own routes. The service's paths start with /api/v1/ instead,
// so a path in a check tells which side of the forwarding it belongs to.
const QString base = u"/api/brantel/ninja"_s;

// A PDF's frame around every byte value, none of it UTF-8 text.
QByteArray pdfBytes()
{
    // The bytes are compared whole after passing through the record server, so a conversion to
    // text anywhere on the way would show up as a difference.
    QByteArray bytes = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Runs from 0 to 255, so a zero byte is included. QByteArray carries its length, and the
    // content goes on past that byte.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes.append("\xC3\x28\xA0\xA1\xF0\x28\x8C\xBC\xED\xA0\x80\n%%EOF\n");
    return bytes;
}

// Builds the settings for a PrivateServer that forwards to the given service. Further settings
// such as a shorter timeout are appended after the address and the token.
QStringList forwardingTo(const InvoicingService &service, const QStringList &more = {})
{
    return QStringList{u"INVOICE_NINJA_URL="_s + service.url().toString(),
                       u"INVOICE_NINJA_TOKEN="_s + QString::fromLatin1(firmToken)} +
           more;
}

// Sends JSON to a route below the base, so "/invoices" becomes /api/brantel/ninja/invoices. The
// token goes into the Authorization header as it stands.
HttpResult post(testsupport::TestServer &server, const QString &token, const QString &path,
                const QJsonObject &body, const QByteArray &key = {})
{
    testsupport::Headers headers{{"Content-Type", "application/json"}, {"Authorization", token.toUtf8()}};
    // Without a key the header is left out altogether rather than sent empty.
    if (!key.isEmpty())
        headers.append({"Idempotency-Key", key});
    return testsupport::httpRequest("POST", QUrl(server.url() + base + path), servertest::jsonText(body),
                                    headers, 60000);
}

// Only the product key varies. Two calls with the same line therefore give equal bodies, which a
// retry under one key needs, and another line gives a different request. The quote routes are sent
// the same shape.
QJsonObject invoiceBody(const QString &line)
{
    return {{u"client_id"_s, u"doc1"_s},
            {u"date"_s, u"2026-12-16"_s},
            {u"line_items"_s, QJsonArray{QJsonObject{{u"product_key"_s, line},
                                                     {u"notes"_s, u""_s},
                                                     {u"quantity"_s, 2},
                                                     {u"cost"_s, 125.5},
                                                     {u"tax_name1"_s, u"MwSt."_s},
                                                     {u"tax_rate1"_s, 19},
                                                     {u"type_id"_s, u"1"_s}}}}};
}

// The status stays 0 when no HTTP answer came, since a missing status attribute converts to 0.
struct Fetched {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

// A GET whose content type the test reads as well.
Fetched fetch(const QUrl &url, const QString &token)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", token.toUtf8());
    // The reply is owned here and deleted on return, so its status, type and body are copied out
    // into the result first.
    std::unique_ptr<QNetworkReply> reply(testsupport::fixtureManager()->get(request));
    testsupport::waitFor([&] { return reply->isFinished(); }, 60000);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

// The log lies beside the data directory, hence the step up. A log that cannot be opened reads as
// empty.
QByteArray serverLog(const PrivateServer &server)
{
    QFile log(server.dataDir() + u"/../server.log"_s);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Matches by the start of the path, in the order the service recorded the requests. GET with
// "/api/v1/invoices" would take in searches and downloads alike, so callers that want one kind
// pass a longer prefix such as "/api/v1/invoices?filter=brantel-".
QList<testsupport::RecordedRequest> requestsTo(const InvoicingService &service, const QByteArray &method,
                                               const QByteArray &prefix)
{
    QList<testsupport::RecordedRequest> found;
    for (const auto &request : service.requests())
        if (request.method == method && request.path.startsWith(prefix))
            found.append(request);
    return found;
}

} // namespace

TEST_F(NinjaForwarding, TheProgramsCreatesAndPdfsReachTheServiceWithTheFirmsToken)
{
    // Declared before the server, so it is also destroyed after it, and the record server has its
    // service for as long as it runs.
    InvoicingService service(firmToken);
    service.setPdf(pdfBytes());
    PrivateServer server(forwardingTo(service));
    ASSERT_TRUE(server.ok());
    testsupport::SignedInClient user(u"dispatcher"_s, server);
    auto api = std::make_shared<InvoiceNinjaApiService>(*user.client);
    const InvoiceNinjaClientRepository clients(api, *user.client);
    const InvoiceNinjaDocumentRepository documents(api);

    ClientModel client;
    client.name = u"Eva Maria Bauer"_s;
    client.street = u"Hauptstraße"_s;
    client.houseNumber = u"7a"_s;
    client.postalCode = u"04109"_s;
    client.city = u"Leipzig"_s;
    client.email = u"eva@bauer.example"_s;
    const QString clientId = testsupport::await(clients.createClient(client));
    ASSERT_EQ(service.documents(u"clients"_s).size(), 1);
    EXPECT_EQ(clientId, service.documents(u"clients"_s).at(0).value(u"id"_s).toString());
    // Street and house number reach the service joined in one field, "Hauptstraße" and "7a" as
    // "Hauptstraße 7a".
    EXPECT_EQ(service.documents(u"clients"_s).at(0).value(u"address1"_s), u"Hauptstraße 7a"_s);

    struct Case {
        DocumentType type;
        QString route;
    };
    // Four document types share two routes: an order confirmation is stored among the quotes and a
    // delivery note among the invoices. That is why each route ends with two documents.
    const QList<Case> cases{{DocumentType::quotation, u"quotes"_s},
                            {DocumentType::orderConfirmation, u"quotes"_s},
                            {DocumentType::invoice, u"invoices"_s},
                            {DocumentType::deliveryNote, u"invoices"_s}};
    for (const auto &c : cases) {
        InvoiceNinjaDocumentInput input{.clientId = clientId,
                                        .lines = {testsupport::line(u"Container 7 m³"_s, 2, 100),
                                                  testsupport::line(u"Abzug"_s, 1, -50.25, 7)},
                                        .date = QDateTime(QDate(2026, 12, 16), QTime(23, 30)),
                                        .introduction = u"Wie besprochen"_s,
                                        .idempotencyKey = testsupport::unique(u"key"_s)};
        const QJsonObject data = testsupport::await(documents.createDocument(c.type, input));
        // The creates run one after another, so the last document on the route is the one just
        // made.
        const QJsonObject made = service.documents(c.route).constLast();
        EXPECT_EQ(data, made) << "the reply's data reaches the program whole";
        // The stored document is the program's JSON plus what was added on the way: id and number,
        // and the mark in custom_value4. With these taken off, the rest must equal documentJson()
        // exactly, so a field that was changed, dropped or added in forwarding fails the
        // comparison.
        QJsonObject sent = made;
        sent.remove(u"id"_s);
        sent.remove(u"number"_s);
        // take() removes the mark as well as reading it, so this line has to run before the
        // comparison that follows.
        EXPECT_TRUE(sent.take(u"custom_value4"_s).toString().startsWith(u"brantel-"_s)) << "the key's mark";
        EXPECT_EQ(sent, InvoiceNinjaDocumentRepository::documentJson(c.type, input));

        const QByteArray pdf =
            testsupport::await(documents.downloadPdf(data.value(u"id"_s).toString(), c.type));
        EXPECT_EQ(pdf, pdfBytes()) << "byte for byte";
    }
    EXPECT_EQ(service.documents(u"quotes"_s).size(), 2);
    EXPECT_EQ(service.documents(u"invoices"_s).size(), 2);
    // Ids are counted across all kinds of document. The client is doc1 and the two quotes are doc2
    // and doc3, which makes the first invoice doc4.
    const auto fetched = fetch(QUrl(server.url() + base + u"/invoices/doc4/download"_s), user.store->token());
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.type, "application/pdf");
    EXPECT_EQ(fetched.body, pdfBytes());

    // a client changed since its transfer is updated at its own address, not made again
    QJsonObject changed = InvoiceNinjaClientModel::toInvoiceNinjaJson(client);
    changed.insert(u"city"_s, u"Halle"_s);
    // The id in the body is what turns the create into an update: the program still posts to
    // /clients, and the record server sends a PUT to /api/v1/clients/doc1. Without it the same
    // POST would be a create.
    changed.insert(u"id"_s, clientId);
    const auto updated = post(server, user.store->token(), u"/clients"_s, changed);
    ASSERT_EQ(updated.status, 200) << updated.body.constData();
    EXPECT_EQ(at(updated.object(), u"data.city"_s), u"Halle"_s);
    EXPECT_EQ(service.documents(u"clients"_s).size(), 1);
    EXPECT_EQ(requestsTo(service, "PUT", "/api/v1/clients/" + clientId.toUtf8()).size(), 1);

    // every request with the headers the service requires, on its own paths
    for (const auto &request : service.requests()) {
        EXPECT_EQ(request.header("X-API-TOKEN"), firmToken) << request.path.constData();
        EXPECT_EQ(request.header("X-Requested-With"), "XMLHttpRequest") << request.path.constData();
        EXPECT_EQ(request.header("Content-Type"), "application/json") << request.path.constData();
        EXPECT_TRUE(request.path.startsWith("/api/v1/")) << request.path.constData();
        // Key and sign-in token are matters between the program and the record server, which
        // forwards neither and puts the firm's token in their place.
        EXPECT_FALSE(request.hasHeader("Idempotency-Key")) << "the service knows no such keys";
        EXPECT_FALSE(request.hasHeader("Authorization")) << "the user's token stays here";
    }
    // Exact counts, so a create sent twice would fail here even if the service had ended up with
    // the right documents.
    EXPECT_EQ(requestsTo(service, "POST", "/api/v1/quotes").size(), 2);
    EXPECT_EQ(requestsTo(service, "POST", "/api/v1/invoices").size(), 2);
    EXPECT_EQ(requestsTo(service, "GET", "/api/v1/quotes/doc2/download").size(), 1);

    // which service is in use, for the self-test: nothing of the settings
    const auto mode = servertest::call(server, "GET", u"/api/brantel/invoicing"_s);
    // The whole object is compared, so an extra field, such as the address of the service, would
    // fail the test.
    EXPECT_EQ(mode.object(), (QJsonObject{{u"service"_s, u"forwarding"_s}}));
    EXPECT_FALSE(serverLog(server).contains(firmToken));
}

TEST_F(NinjaForwarding, FailuresReachTheProgramAsGermanErrorsWithoutTheToken)
{
    InvoicingService service(firmToken);
    service.setPdf(pdfBytes());
    // The short limit keeps the hanging case quick, and its expected message names these 2
    // seconds. Change the two together.
    PrivateServer server(forwardingTo(service, {u"INVOICE_NINJA_TIMEOUT_SECONDS=2"_s}));
    ASSERT_TRUE(server.ok());
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    // Made before any fault is switched on. It shows that the settings work, so the failures below
    // come from the behaviour played in each case.
    ASSERT_EQ(post(server, user.token, u"/invoices"_s, invoiceBody(u"Vorab"_s)).status, 200); // doc1

    using Behaviour = InvoicingService::Behaviour;
    // The behaviour is what the service does with the forwarded request. Status and message are
    // what the program must get for it, which is often a different status.
    struct Case {
        const char *what;
        Behaviour behaviour;
        QByteArray method;
        QString path;
        int status;
        QString message;
    };
    // Has a general message and an error for one field. The expected text joins them, with the
    // field's name and error in brackets after the message.
    const QByteArray invalid =
        R"({"message":"The given data was invalid.","errors":{"client_id":["The selected client id is invalid."]}})";
    // where a redirect points: it must never see the token, nor anything else
    InvoicingService elsewhere(firmToken);
    // The expected message repeats the target in full, so the download case adds its path both to
    // the redirect and to the text.
    const QByteArray moved = elsewhere.url().toString().toUtf8() + "/api/v1/invoices";
    const auto redirected = [&](const QByteArray &to) {
        return u"Der Rechnungsdienst leitet auf eine andere Adresse weiter (%1). INVOICE_NINJA_URL muss die "
               u"endgültige Adresse des Dienstes sein; an die andere Adresse wurde nichts gesendet."_s.arg(
                   QString::fromUtf8(to));
    };
    // Only some statuses pass through: 422 stays 422, and an unknown document is a 404. A refused
    // firm token becomes 502 whether the service said 401 or 403, because the user's own sign-in
    // is not at fault. Redirects, unreadable answers and broken connections are 502 too, and a
    // timeout is 504.
    const QList<Case> cases{
        {"a redirect of a create",
         {Behaviour::refuse, 302, {}, 0, moved},
         "POST",
         u"/invoices"_s,
         502,
         redirected(moved)},
        {"a redirect that keeps the method",
         {Behaviour::refuse, 307, {}, 0, moved},
         "POST",
         u"/clients"_s,
         502,
         redirected(moved)},
        {"a redirect of a download",
         {Behaviour::refuse, 301, {}, 0, moved + "/doc1/download"},
         "GET",
         u"/invoices/doc1/download"_s,
         502,
         redirected(moved + "/doc1/download")},
        {"a validation refusal",
         {Behaviour::refuse, 422, invalid},
         "POST",
         u"/invoices"_s,
         422,
         u"Der Rechnungsdienst hat die Angaben abgelehnt: The given data was invalid. (client_id: The "
         u"selected "
         u"client id is invalid.)"_s},
        {"a refused token",
         {Behaviour::refuse, 401, R"({"message":"Invalid token"})"},
         "POST",
         u"/quotes"_s,
         502,
         u"Der Rechnungsdienst hat den Zugangsschlüssel des Servers abgelehnt (HTTP 401). Bitte den "
         u"API-Token "
         u"in INVOICE_NINJA_TOKEN prüfen."_s},
        {"a forbidden create",
         {Behaviour::refuse, 403, {}},
         "POST",
         u"/clients"_s,
         502,
         u"Der Rechnungsdienst hat den Zugangsschlüssel des Servers abgelehnt (HTTP 403). Bitte den "
         u"API-Token "
         u"in INVOICE_NINJA_TOKEN prüfen."_s},
        {"a failure of the service that echoes the token",
         {Behaviour::refuse, 500, R"({"message":"Token firm-token-7f3a9c failed"})"},
         "POST",
         u"/invoices"_s,
         502,
         u"Der Rechnungsdienst hat die Anfrage nicht ausgeführt (HTTP 500): Token *** failed"_s},
        {"an answer that is no JSON",
         {Behaviour::notJson},
         "POST",
         u"/quotes"_s,
         502,
         u"Die Antwort des Rechnungsdienstes ist unlesbar."_s},
        {"a hanging answer",
         {Behaviour::hang},
         "POST",
         u"/invoices"_s,
         504,
         u"Der Rechnungsdienst hat nicht innerhalb von 2 Sekunden geantwortet. Bitte später erneut versuchen."_s},
        {"a dropped connection",
         {Behaviour::dropBefore},
         "POST",
         u"/invoices"_s,
         502,
         u"Die Verbindung zum Rechnungsdienst ist abgebrochen. Bitte erneut versuchen."_s},
        {"a download that is no PDF",
         {Behaviour::refuse, 200, R"({"data":{"id":"doc1"}})"},
         "GET",
         u"/invoices/doc1/download"_s,
         502,
         u"Der Rechnungsdienst hat kein PDF geliefert."_s},
        {"a download of a document the service does not know",
         {},
         "GET",
         u"/quotes/doc9/download"_s,
         404,
         u"Beleg im Rechnungsdienst nicht gefunden."_s},
    };
    // The client route takes a body of its own shape; the other POST cases share the invoice body.
    const QJsonObject client{{u"name"_s, u"Bauer"_s}, {u"country_id"_s, u"276"_s}};
    for (const auto &c : cases) {
        // Replaces the behaviour of the case before. The reference stays valid because the list of
        // cases outlives the loop.
        service.behave([&c](const testsupport::RecordedRequest &) { return c.behaviour; });
        // Each POST gets a fresh key. With a shared one, a case would be judged by what the record
        // server remembers of an earlier request, and could end in a 409 instead of the failure it
        // plays.
        const HttpResult answer =
            c.method == "GET"
                ? servertest::call(server, "GET", base + c.path, {}, user.token)
                : post(server, user.token, c.path, c.path == u"/clients"_s ? client : invoiceBody(u"Kies"_s),
                       testsupport::unique(u"key"_s).toUtf8());
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.constData();
        EXPECT_EQ(messageOf(answer), c.message) << c.what;
        // Searches the whole body, not just the message, so the token may not turn up in another
        // field either.
        EXPECT_FALSE(answer.body.contains(firmToken)) << c.what;
    }
    // Checked once after the loop, which covers all three redirects: 302 and 307 on creates and
    // 301 on a download.
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "a redirect was followed";
    // The last behaviour is cleared before the service stops, so the next failure comes from the
    // missing listener alone. Its message differs from that of a connection dropped halfway.
    service.behave({});
    service.stop();
    const auto unreachable = post(server, user.token, u"/invoices"_s, invoiceBody(u"Kies"_s));
    EXPECT_EQ(unreachable.status, 502);
    EXPECT_EQ(messageOf(unreachable),
              u"Der Rechnungsdienst ist nicht erreichbar. Bitte später erneut versuchen."_s);
    EXPECT_FALSE(serverLog(server).contains(firmToken));
}

TEST_F(NinjaForwarding, ACreateWhoseAnswerWasLostIsFoundAgainNotMadeTwice)
{
    InvoicingService service(firmToken);
    PrivateServer server(forwardingTo(service));
    ASSERT_TRUE(server.ok());
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    using Behaviour = InvoicingService::Behaviour;

    // made by the service, its answer lost on the way back
    int creates = 0;
    // The counter goes up for POST requests only, as the method is tested first. The first create
    // is carried out and its answer dropped; later creates and the searches are answered normally.
    service.behave([&creates](const testsupport::RecordedRequest &request) {
        if (request.method == "POST" && ++creates == 1)
            return Behaviour{Behaviour::dropAfter};
        return Behaviour{};
    });
    const QByteArray key = testsupport::unique(u"key"_s).toUtf8();
    const auto lost = post(server, user.token, u"/invoices"_s, invoiceBody(u"Aushub"_s), key);
    // The caller sees a failure although the document exists, which the next check confirms. The
    // retry has to resolve this state.
    EXPECT_EQ(lost.status, 502) << lost.body.constData();
    ASSERT_EQ(service.documents(u"invoices"_s).size(), 1);
    const QString made = service.documents(u"invoices"_s).at(0).value(u"id"_s).toString();

    // Same user, route, body and key. The record server looks for its mark at the service, finds
    // the document and answers with that one, so the id is the same and the count stays at one.
    const auto again = post(server, user.token, u"/invoices"_s, invoiceBody(u"Aushub"_s), key);
    ASSERT_EQ(again.status, 200) << again.body.constData();
    EXPECT_EQ(at(again.object(), u"data.id"_s), made);
    EXPECT_EQ(service.documents(u"invoices"_s).size(), 1);
    const auto searches = requestsTo(service, "GET", "/api/v1/invoices?filter=brantel-");
    // One search in all: the retry made it, and the first create went out without one.
    ASSERT_EQ(searches.size(), 1);

    // a finished create answers from the ledger; the service hears nothing of it
    const auto heard = service.requests().size();
    // The count of requests taken just before must hold through this call and the three refusals
    // after it, which are all settled without asking the service.
    const auto third = post(server, user.token, u"/invoices"_s, invoiceBody(u"Aushub"_s), key);
    EXPECT_EQ(third.status, 200);
    EXPECT_EQ(at(third.object(), u"data.id"_s), made);
    EXPECT_EQ(service.requests().size(), heard);

    // the key is the first request's only
    const auto stranger = servertest::signInAs(server, u"dispatcher"_s);
    EXPECT_EQ(post(server, stranger.token, u"/invoices"_s, invoiceBody(u"Aushub"_s), key).status, 409);
    const auto otherBody = post(server, user.token, u"/invoices"_s, invoiceBody(u"Kies"_s), key);
    EXPECT_EQ(otherBody.status, 409);
    EXPECT_EQ(messageOf(otherBody), u"Der Idempotenzschlüssel gehört zu einer anderen Anfrage."_s);
    // The same body under the same key but on another route is also a different request.
    EXPECT_EQ(post(server, user.token, u"/quotes"_s, invoiceBody(u"Aushub"_s), key).status, 409);
    EXPECT_EQ(service.requests().size(), heard);

    // cut off before the service made anything: the retry finds nothing and makes the one document
    service.behave([](const testsupport::RecordedRequest &request) {
        return request.method == "POST" ? Behaviour{Behaviour::dropBefore} : Behaviour{};
    });
    const QByteArray cutKey = testsupport::unique(u"key"_s).toUtf8();
    // The caller gets the same 502 as when the answer was lost after the create. The retry
    // therefore has to search in this case too, and only an empty result lets it send the create.
    EXPECT_EQ(post(server, user.token, u"/quotes"_s, invoiceBody(u"Sand"_s), cutKey).status, 502);
    service.behave({});
    const auto retried = post(server, user.token, u"/quotes"_s, invoiceBody(u"Sand"_s), cutKey);
    ASSERT_EQ(retried.status, 200) << retried.body.constData();
    ASSERT_EQ(service.documents(u"quotes"_s).size(), 1);
    EXPECT_EQ(at(retried.object(), u"data.id"_s), service.documents(u"quotes"_s).at(0).value(u"id"_s));
    EXPECT_EQ(requestsTo(service, "GET", "/api/v1/quotes?filter=brantel-").size(), 1);

    // refused by the service: nothing was made, so the same create may go out again
    service.behave([](const testsupport::RecordedRequest &) {
        return Behaviour{Behaviour::refuse, 422, R"({"message":"The given data was invalid."})"};
    });
    const QByteArray refusedKey = testsupport::unique(u"key"_s).toUtf8();
    // A 422 is a definite no, unlike a lost answer. The key is not used up by it: the second try
    // reaches the service and is refused again, and the third succeeds once the service accepts.
    EXPECT_EQ(post(server, user.token, u"/invoices"_s, invoiceBody(u"Lehm"_s), refusedKey).status, 422);
    EXPECT_EQ(post(server, user.token, u"/invoices"_s, invoiceBody(u"Lehm"_s), refusedKey).status, 422);
    service.behave({});
    EXPECT_EQ(post(server, user.token, u"/invoices"_s, invoiceBody(u"Lehm"_s), refusedKey).status, 200);
    // The two are the "Aushub" invoice from the start and this one, so the refused tries left
    // nothing behind.
    EXPECT_EQ(service.documents(u"invoices"_s).size(), 2);
}

TEST_F(NinjaForwarding, TwentyParallelCreatesWithOneKeyMakeOneDocument)
{
    InvoicingService service(firmToken);
    // slow enough that the others arrive while the first is with the service
    service.behave([](const testsupport::RecordedRequest &request) {
        InvoicingService::Behaviour behaviour;
        // Only creates are slowed down. Other requests keep the default behaviour.
        if (request.method == "POST")
            behaviour.delayMs = 1500;
        return behaviour;
    });
    PrivateServer server(forwardingTo(service));
    ASSERT_TRUE(server.ok());
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const QByteArray key = testsupport::unique(u"key"_s).toUtf8();
    // Serialized once, so all twenty requests carry identical bytes and none can be taken for a
    // different request under the same key.
    const QByteArray body = servertest::jsonText(invoiceBody(u"Schotter"_s));

    // a manager each, so that all twenty are on the wire at once
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    // Plain pointers, because each reply belongs to the manager that made it and is deleted along
    // with it.
    std::vector<QNetworkReply *> replies;
    for (int i = 0; i < 20; ++i) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkRequest request(QUrl(server.url() + base + u"/invoices"_s));
        request.setRawHeader("Authorization", user.token.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Idempotency-Key", key);
        replies.push_back(managers.back()->post(request, body));
    }
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return std::all_of(replies.begin(), replies.end(), [](auto *r) { return r->isFinished(); }); },
        60000));

    ASSERT_EQ(service.documents(u"invoices"_s).size(), 1);
    const QString made = service.documents(u"invoices"_s).at(0).value(u"id"_s).toString();
    int answered = 0;
    for (auto *reply : replies) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        // Two outcomes are allowed. A request either gets the one document, or it is told with a
        // 409 that the transfer is still running and to try again. Any other status fails.
        if (status == 200) {
            ++answered;
            EXPECT_EQ(at(answer, u"data.id"_s), made);
        } else {
            EXPECT_EQ(status, 409);
            EXPECT_EQ(answer.value(u"message"_s),
                      u"Dieser Beleg wird gerade an den Rechnungsdienst übertragen. Bitte gleich noch einmal "
                      u"versuchen."_s);
        }
    }
    // How many get the document depends on timing: one that arrives after the create has finished
    // gets 200 as well. Only the lower limit is certain.
    EXPECT_GE(answered, 1);
    // Does what the 409 message asks for. With the transfer finished, the same key and body give
    // the document made before.
    const auto later = post(server, user.token, u"/invoices"_s, invoiceBody(u"Schotter"_s), key);
    EXPECT_EQ(later.status, 200);
    EXPECT_EQ(at(later.object(), u"data.id"_s), made);
    // Counts what reached the service over all twenty-one requests, so a second create would show
    // even if the service had not kept its document.
    EXPECT_EQ(requestsTo(service, "POST", "/api/v1/invoices").size(), 1);
}

TEST_F(NinjaForwarding, UnsoundSettingsRefuseEveryRouteAndSendNothing)
{
    // Runs throughout, and the first two rows carry its address, so a request sent in spite of
    // their settings would be recorded here.
    InvoicingService service(firmToken);
    const QString unsound[][2] = {
        {service.url().toString(), u""_s},                                      // no token
        {service.url().toString() + u"?token=x"_s, u"t"_s},                     // not a plain address
        {u"http://rechnung.example.invalid"_s, QString::fromLatin1(firmToken)}, // plain http off this machine
    };
    // The settings are given to a server when it is created, so each row needs a server of its
    // own.
    for (const auto &settings : unsound) {
        PrivateServer server(
            {u"INVOICE_NINJA_URL="_s + settings[0], u"INVOICE_NINJA_TOKEN="_s + settings[1]});
        // Unsound settings do not keep the server from starting. Sign-in still works, and the
        // refusal comes from the invoicing routes one by one.
        ASSERT_TRUE(server.ok());
        const auto user = servertest::signInAs(server, u"dispatcher"_s);
        const auto refused = post(server, user.token, u"/invoices"_s, invoiceBody(u"Kies"_s));
        EXPECT_EQ(refused.status, 503) << settings[0].toStdString();
        EXPECT_EQ(messageOf(refused),
                  u"Der Rechnungsdienst ist auf dem Server falsch eingerichtet. Bitte die "
                  u"Einstellungen INVOICE_NINJA_URL und INVOICE_NINJA_TOKEN prüfen."_s);
        // Downloads are refused as creates are, before it matters whether the document exists.
        EXPECT_EQ(servertest::call(server, "GET", base + u"/quotes/doc1/download"_s, {}, user.token).status,
                  503);
        // The self-test route still answers and tells this state apart from "forwarding", the
        // value it gives with sound settings.
        EXPECT_EQ(servertest::call(server, "GET", u"/api/brantel/invoicing"_s).object().value(u"service"_s),
                  u"misconfigured"_s);
    }
    EXPECT_TRUE(service.requests().isEmpty());
}
