// The invoicing routes as the record server plays them: only their five routes, signed-in users
// only, ids of their own form, a retried create with the same key answering the first document,
// and a PDF that names the document's number and lines.
#include "server_api.h"
#include "unit/pdf/pdf_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::call;
using servertest::count;
using servertest::messageOf;
using testsupport::HttpResult;
using testsupport::TestServer;

// The tests run against the one server that TestServer::shared() hands out, so documents and
// clients of other tests may already be stored there. That is why each count below filters by a
// unique key, a unique text or an id instead of expecting an empty store.
class NinjaRoutes : public servertest::ServerTest
{
};

namespace
{

// Joined to server.url() in postText, but passed without the host to call, which takes the server
// as its own argument.
const QString base = u"/api/brantel/ninja"_s;

// Takes the body as raw bytes, so a test can send what a QJsonObject cannot express: a list or a
// text at the top level, keys in a chosen order, or padding. post goes through here too, so both
// send the same headers.
HttpResult postText(TestServer &server, const QString &token, const QString &path, const QByteArray &body,
                    const QByteArray &key = {})
{
    testsupport::Headers headers{{"Content-Type", "application/json"}, {"Authorization", token.toUtf8()}};
    // An empty key leaves the header out altogether instead of sending it empty, so the default
    // argument means a create without a key.
    if (!key.isEmpty())
        headers.append({"Idempotency-Key", key});
    return testsupport::httpRequest("POST", QUrl(server.url() + base + path), body, headers, 60000);
}

HttpResult post(TestServer &server, const QString &token, const QString &path, const QJsonObject &body,
                const QByteArray &key = {})
{
    return postText(server, token, path, servertest::jsonText(body), key);
}

// Gives a complete body that both /invoices and /quotes accept; tests vary it by the line name or
// by replacing single fields. The date and custom_value1 are written out again in the reordered
// text of AKeyBelongsToTheRouteAndTheBodyOfItsFirstCreate, so a change here has to be made there
// as well.
QJsonObject invoiceBody(const QString &clientId, const QString &lineName)
{
    return {{u"client_id"_s, clientId},
            {u"date"_s, u"2026-12-16"_s},
            {u"line_items"_s, QJsonArray{QJsonObject{{u"product_key"_s, lineName},
                                                     {u"notes"_s, u""_s},
                                                     {u"quantity"_s, 2},
                                                     {u"cost"_s, 125.5},
                                                     {u"tax_name1"_s, u"MwSt."_s},
                                                     {u"tax_rate1"_s, 19},
                                                     {u"type_id"_s, u"1"_s}}}},
            {u"custom_value1"_s, u"1. Abschlagsrechnung"_s}};
}

// The key goes between the quotes as it is, without escaping, so this fits only keys that contain
// no single quote, like the ones built with testsupport::unique.
QString keyFilter(const QByteArray &key)
{
    return u"idempotency_key = '%1'"_s.arg(QString::fromLatin1(key));
}

} // namespace

TEST_F(NinjaRoutes, OnlyItsRoutesAnswerAndOnlyForSignedInUsers)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);

    struct Case {
        QByteArray method;
        QString path;
        bool signedIn;
        int status;
    };
    // The 401 rows show that sign-in is checked first: a download of the unknown id abc and an
    // invoice without lines both answer 401, not 404 or 400. A known path with the wrong method
    // answers 404, just like an unknown path. For downloads, an id of the wrong form (a.b, or a
    // blank sent as %20) gives 400, while a well-formed id that nobody has gives 404.
    const QList<Case> cases{
        {"POST", u"/clients"_s, false, 401},
        {"POST", u"/invoices"_s, false, 401},
        {"GET", u"/invoices/abc/download"_s, false, 401},
        {"GET", u"/clients"_s, true, 404},
        {"DELETE", u"/invoices"_s, true, 404},
        {"PUT", u"/quotes"_s, true, 404},
        {"GET", u"/invoices/abc"_s, true, 404},
        {"POST", u"/payments"_s, true, 404},
        {"GET", u""_s, true, 404},
        {"GET", u"/invoices/a.b/download"_s, true, 400},
        {"GET", u"/quotes/a%20b/download"_s, true, 400},
        {"GET", u"/invoices/nosuchdocument1/download"_s, true, 404},
        {"POST", u"/invoices"_s, true, 400}, // no line_items
    };
    // A POST gets an empty object, so the signed-in invoice reaches the check of its fields; the
    // other methods get a null value. Rows that are not signed in pass an empty token.
    for (const auto &c : cases) {
        const auto answer =
            call(server, c.method, base + c.path, c.method == "POST" ? QJsonObject{} : QJsonValue(),
                 c.signedIn ? user.token : QString());
        EXPECT_EQ(answer.status, c.status) << c.method.constData() << ' ' << c.path.toStdString();
    }
    // the stores are the routes' own
    EXPECT_EQ(call(server, "GET", servertest::records(u"ninja_documents"_s), {}, user.token).status, 403);
    // The token is valid here, so 403 means that being signed in does not open these records
    // through the general record route.
    EXPECT_EQ(call(server, "GET", servertest::records(u"ninja_clients"_s), {}, user.token).status, 403);
}

TEST_F(NinjaRoutes, ARetriedCreateWithTheSameKeyAnswersTheFirstDocument)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const auto client = post(server, user.token, u"/clients"_s, {{u"name"_s, u"Bauer Bau GmbH"_s}});
    // The rest of the test needs this client's id, so a failure stops it here and prints the
    // server's answer.
    ASSERT_EQ(client.status, 200) << client.body.constData();
    const QString clientId = at(client.object(), u"data.id"_s).toString();
    // Download paths are built from ids of this form, and a.b and a%20b are refused above for
    // breaking it.
    EXPECT_TRUE(QRegularExpression(u"^[A-Za-z0-9_-]+$"_s).match(clientId).hasMatch());

    // A fresh key makes sure that the first post really creates a document, and that the counts by
    // key see only this test's rows.
    const QByteArray key = testsupport::unique(u"key"_s).toUtf8();
    const auto first = post(server, user.token, u"/invoices"_s, invoiceBody(clientId, u"Aushub"_s), key);
    ASSERT_EQ(first.status, 200) << first.body.constData();
    const auto again = post(server, user.token, u"/invoices"_s, invoiceBody(clientId, u"Aushub"_s), key);
    ASSERT_EQ(again.status, 200);
    // Equal answers alone would not rule out a second stored row, so the id, the number and the
    // count by key are checked together.
    EXPECT_EQ(at(again.object(), u"data.id"_s), at(first.object(), u"data.id"_s));
    EXPECT_EQ(at(again.object(), u"data.number"_s), at(first.object(), u"data.number"_s));
    // The repeated answer carries the document's lines too, not just its id and number.
    EXPECT_EQ(at(again.object(), u"data.line_items.0.product_key"_s), u"Aushub"_s);
    EXPECT_EQ(count(server, u"ninja_documents"_s, keyFilter(key)), 1);

    // without a key, or with another one, a new document with the next number
    const auto other = post(server, user.token, u"/invoices"_s, invoiceBody(clientId, u"Kies"_s));
    ASSERT_EQ(other.status, 200);
    EXPECT_NE(at(other.object(), u"data.id"_s), at(first.object(), u"data.id"_s));
    EXPECT_NE(at(other.object(), u"data.number"_s), at(first.object(), u"data.number"_s));

    // another user's key is not theirs to replay
    const auto stranger = servertest::signInAs(server, u"dispatcher"_s);
    const auto replay = post(server, stranger.token, u"/invoices"_s, invoiceBody(clientId, u"x"_s), key);
    EXPECT_EQ(replay.status, 409);
    // The refused attempt must not have stored a second document under the key either.
    EXPECT_EQ(count(server, u"ninja_documents"_s, keyFilter(key)), 1);
}

TEST_F(NinjaRoutes, AKeyBelongsToTheRouteAndTheBodyOfItsFirstCreate)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const QString clientId =
        at(post(server, user.token, u"/clients"_s, QJsonObject{{u"name"_s, u"Bauer Bau GmbH"_s}}).object(),
           u"data.id"_s)
            .toString();
    const QByteArray key = testsupport::unique(u"key"_s).toUtf8();
    // Unique, like the other line name below, so that a search of the stored data finds only what
    // this test sent.
    const QString line = testsupport::unique(u"Aushub"_s);
    const auto first = post(server, user.token, u"/quotes"_s, invoiceBody(clientId, line), key);
    ASSERT_EQ(first.status, 200) << first.body.constData();

    struct Case {
        const char *what;
        QString path;
        QJsonObject body;
    };
    const QString other = testsupport::unique(u"Anders"_s);
    // Differs from the first quote in its line name as well as its date. With the other name
    // inside, the search for that name further down would find this body if it had been stored.
    QJsonObject otherDate = invoiceBody(clientId, other);
    otherDate.insert(u"date"_s, u"2026-12-17"_s);
    const QList<Case> cases{
        {"the quote's key sent to the invoices", u"/invoices"_s, invoiceBody(clientId, line)},
        {"the key with another line", u"/quotes"_s, invoiceBody(clientId, other)},
        {"the key with another date", u"/quotes"_s, otherDate},
        {"the key sent with a client", u"/clients"_s, QJsonObject{{u"name"_s, other}}},
    };
    for (const auto &c : cases) {
        const auto refused = post(server, user.token, c.path, c.body, key);
        EXPECT_EQ(refused.status, 409) << c.what << ": " << refused.body.constData();
        EXPECT_EQ(messageOf(refused), u"Der Idempotenzschlüssel gehört zu einer anderen Anfrage."_s)
            << c.what;
    }
    // The first case repeats the original line name, so only this count by key would reveal an
    // invoice stored for it. Quotes and invoices share ninja_documents, hence one row: the first
    // quote.
    EXPECT_EQ(count(server, u"ninja_documents"_s, keyFilter(key)), 1);
    EXPECT_EQ(count(server, u"ninja_clients"_s, keyFilter(key)), 0);
    EXPECT_EQ(count(server, u"ninja_documents"_s, u"data ~ '%1'"_s.arg(other)), 0);
    EXPECT_EQ(count(server, u"ninja_clients"_s, u"data ~ '%1'"_s.arg(other)), 0);

    // the same body with its keys in another order is the same request
    QJsonObject reordered = invoiceBody(clientId, line);
    const QByteArray text = servertest::jsonText(reordered);
    // A QJsonObject keeps its keys sorted, so serialising one could never give another order; the
    // text is put together by hand and sent with postText. Here line_items comes first and
    // client_id last.
    const QByteArray swapped = "{\"line_items\":" + servertest::jsonText(reordered.value(u"line_items"_s)) +
                               ",\"custom_value1\":\"1. Abschlagsrechnung\",\"date\":\"2026-12-16\"," +
                               "\"client_id\":\"" + clientId.toUtf8() + "\"}";
    // Guards the hand-written text: if it no longer parsed to the same object, for example after a
    // change to invoiceBody, the replay below would be testing a different request.
    ASSERT_EQ(QJsonDocument::fromJson(swapped).object(), reordered) << text.constData();
    const auto replay = postText(server, user.token, u"/quotes"_s, swapped, key);
    EXPECT_EQ(replay.status, 200) << replay.body.constData();
    EXPECT_EQ(at(replay.object(), u"data.id"_s), at(first.object(), u"data.id"_s));
}

TEST_F(NinjaRoutes, BodiesAndKeysOfAnotherFormOrSizeAreRefused)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const QString clientId =
        at(post(server, user.token, u"/clients"_s, QJsonObject{{u"name"_s, u"Bauer Bau GmbH"_s}}).object(),
           u"data.id"_s)
            .toString();
    const QString marker = testsupport::unique(u"Marke"_s);
    // Sets one field of the body's only line, replacing it or adding it. Qt's JSON values are
    // copies, so the changed line has to be put back into an array and the array back into the
    // body.
    const auto withLine = [&](const char *key, const QJsonValue &value) {
        QJsonObject body = invoiceBody(clientId, marker);
        QJsonObject line = body.value(u"line_items"_s).toArray().at(0).toObject();
        line.insert(QString::fromLatin1(key), value);
        body.insert(u"line_items"_s, QJsonArray{line});
        return servertest::jsonText(body);
    };
    // Sets one top-level field. Inserting QJsonValue::Undefined removes the key instead, which is
    // how the quote without a date is made.
    const auto withKey = [&](const char *key, const QJsonValue &value) {
        QJsonObject body = invoiceBody(clientId, marker);
        body.insert(QString::fromLatin1(key), value);
        return servertest::jsonText(body);
    };
    const QByteArray quote = servertest::jsonText(invoiceBody(clientId, marker));
    // The blanks go in before the closing brace, where JSON ignores them. A quote of 300 bytes
    // gets 1,048,577 - 300 = 1,048,277 of them and ends at 1,048,577 bytes, so its size is the
    // only thing that differs from a valid quote.
    QByteArray padded = quote;
    // still the same quote as JSON, one byte past the routes' 1 MB (a body that the server reads
    // whole before it answers, so that this client sees the answer)
    padded.insert(padded.size() - 1, QByteArray(1024 * 1024 + 1 - padded.size(), ' '));

    struct Case {
        const char *what;
        QString path;
        QByteArray body;
        QByteArray key;
        int status;
    };
    // Except for the one whose lines are replaced by a text, each body carries the marker, so a
    // refused request that was stored all the same would show up in the counts below. A name of a
    // single blank counts as empty.
    const QList<Case> cases{
        {"a list as the client", u"/clients"_s, "[{\"name\":\"" + marker.toUtf8() + "\"}]", {}, 400},
        {"a text as the client", u"/clients"_s, "\"" + marker.toUtf8() + "\"", {}, 400},
        {"a client without a name", u"/clients"_s, "{\"city\":\"" + marker.toUtf8() + "\"}", {}, 400},
        {"a client with an empty name",
         u"/clients"_s,
         "{\"name\":\" \",\"city\":\"" + marker.toUtf8() + "\"}",
         {},
         400},
        {"a client with a field the program does not send",
         u"/clients"_s,
         "{\"name\":\"" + marker.toUtf8() + "\",\"balance\":5}",
         {},
         400},
        {"a client name of 501 characters",
         u"/clients"_s,
         "{\"name\":\"" + marker.toUtf8() + QByteArray(501, 'x') + "\"}",
         {},
         400},
        {"a quote that is a list", u"/quotes"_s, "[" + quote + "]", {}, 400},
        {"a quote without a date", u"/quotes"_s, withKey("date", QJsonValue::Undefined), {}, 400},
        {"a quote dated in German", u"/quotes"_s, withKey("date", u"16.12.2026"_s), {}, 400},
        {"a quote without a client", u"/quotes"_s, withKey("client_id", u""_s), {}, 400},
        {"lines that are no list", u"/invoices"_s, withKey("line_items", u"Kies"_s), {}, 400},
        {"a quantity as text", u"/invoices"_s, withLine("quantity", u"2"_s), {}, 400},
        {"a line text of 2,001 characters", u"/invoices"_s, withLine("notes", QString(2001, u'x')), {}, 400},
        {"a line field the program does not send", u"/invoices"_s, withLine("discount", 5), {}, 400},
        {"a key of 60,000 characters", u"/quotes"_s, quote, QByteArray(60000, 'k'), 400},
        {"a key of 201 characters", u"/quotes"_s, quote, QByteArray(201, 'k'), 400},
        {"a key with a blank inside", u"/quotes"_s, quote, "two words", 400},
        {"a quote past 1 MB", u"/quotes"_s, padded, {}, 413},
    };
    for (const auto &c : cases) {
        const auto refused = postText(server, user.token, c.path, c.body, c.key);
        // The printed answer is cut to 300 bytes to keep a failure readable.
        EXPECT_EQ(refused.status, c.status) << c.what << ": " << refused.body.left(300).constData();
        EXPECT_FALSE(messageOf(refused).isEmpty()) << c.what;
    }
    EXPECT_EQ(count(server, u"ninja_documents"_s, u"data ~ '%1'"_s.arg(marker)), 0);
    EXPECT_EQ(count(server, u"ninja_clients"_s, u"data ~ '%1'"_s.arg(marker)), 0);
    // Searching for a run of k instead of a whole key would also find one that had been shortened
    // before storing. These three counts have to come before the accepted quote below, because
    // that one contains both the marker and such a run.
    EXPECT_EQ(count(server, u"ninja_documents"_s, u"idempotency_key ~ 'kkkkk'"_s), 0);

    // a key of 200 characters and a line text of 2,000 are taken
    const auto taken = postText(server, user.token, u"/quotes"_s, withLine("notes", QString(2000, u'x')),
                                testsupport::unique(u"k"_s).toUtf8() + QByteArray(188, 'k'));
    EXPECT_EQ(taken.status, 200) << taken.body.left(300).constData();
}

TEST_F(NinjaRoutes, AClientSentWithItsIdIsUpdated)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const auto created = post(server, user.token, u"/clients"_s, {{u"name"_s, u"Alt"_s}});
    const QString id = at(created.object(), u"data.id"_s).toString();
    const auto updated = post(server, user.token, u"/clients"_s, {{u"id"_s, id}, {u"name"_s, u"Neu"_s}});
    ASSERT_EQ(updated.status, 200) << updated.body.constData();
    EXPECT_EQ(at(updated.object(), u"data.id"_s), id);
    EXPECT_EQ(at(updated.object(), u"data.name"_s), u"Neu"_s);
    // Together with the unchanged id, this shows that the second post changed the stored client
    // and did not add one beside it.
    EXPECT_EQ(count(server, u"ninja_clients"_s, u"id = '%1'"_s.arg(id)), 1);

    // A well-formed id that does not exist answers 404; the route does not create a client under
    // an id chosen by the sender.
    EXPECT_EQ(post(server, user.token, u"/clients"_s,
                   QJsonObject{{u"id"_s, u"nosuchclient12"_s}, {u"name"_s, u"X"_s}})
                  .status,
              404);
    // Dots and a slash are outside the form of an id, so this is refused with 400 and not reported
    // as an unknown client.
    EXPECT_EQ(post(server, user.token, u"/clients"_s, QJsonObject{{u"id"_s, u"../x"_s}, {u"name"_s, u"X"_s}})
                  .status,
              400);
}

TEST_F(NinjaRoutes, TheDownloadIsAPdfOfTheDocumentOnItsOwnRoute)
{
    auto &server = TestServer::shared();
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    // The quote's body holds only the client's id, so the city can reach the PDF only by way of
    // this client's record.
    const auto client = post(server, user.token, u"/clients"_s,
                             {{u"name"_s, u"Bauer Bau GmbH"_s}, {u"city"_s, u"Leipzig"_s}});
    const QString clientId = at(client.object(), u"data.id"_s).toString();
    // The ß also checks that a letter outside ASCII comes through the PDF's text intact.
    const auto quote = post(server, user.token, u"/quotes"_s, invoiceBody(clientId, u"Großer Bagger"_s));
    const QString id = at(quote.object(), u"data.id"_s).toString();
    const QString number = at(quote.object(), u"data.number"_s).toString();
    // Every text contains the empty string, so without this check a missing number would let the
    // search in the PDF pass.
    ASSERT_FALSE(number.isEmpty());

    testsupport::Headers headers{{"Authorization", user.token.toUtf8()}, {"Accept", "application/pdf"}};
    const auto pdf = testsupport::httpRequest(
        "GET", QUrl(server.url() + base + u"/quotes/"_s + id + u"/download"_s), {}, headers);
    ASSERT_EQ(pdf.status, 200);
    EXPECT_TRUE(pdf.body.startsWith("%PDF-"));
    // The pages are joined into one text, so it does not matter on which page the number or a line
    // is printed.
    const QString text = testsupport::pdfPageTexts(pdf.body).join(QString());
    EXPECT_TRUE(text.contains(testsupport::squash(number))) << text.toStdString();
    EXPECT_TRUE(text.contains(testsupport::squash(u"Großer Bagger"_s))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Leipzig"_s));

    // a quote is not found under the invoices
    const auto wrong = testsupport::httpRequest(
        "GET", QUrl(server.url() + base + u"/invoices/"_s + id + u"/download"_s), {}, headers);
    // The id, the token and the headers are those of the download that just succeeded, so the 404
    // comes from the route alone.
    EXPECT_EQ(wrong.status, 404);
}
