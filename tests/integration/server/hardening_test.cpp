// Attacks on the record server that it must refuse, each with the status it answers and a check that
// nothing was written; then what the same rules still let through, and the races.
#include "server_api.h"

#include "core/state/launch.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "support/signed_in_client.h"
#include "support/wait.h"
#include "support/weighing_receipt_fixture.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::authWithOtp;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::count;
using servertest::idOf;
using servertest::records;
using servertest::requestOtp;
using testsupport::HttpResult;
using testsupport::TestServer;

// The fixture adds nothing of its own. Tests that can tell their records apart by id, user or a
// unique marker run on the shared server, while the settings test starts a private one because it
// empties a whole collection.
class Hardening : public servertest::ServerTest
{
};

namespace
{

// Compared as a whole with the message of the 429 answer, so a change of wording on the server
// fails that case even when the status is right.
const QString tooManyRequests = u"Zu viele Anfragen. Bitte später erneut versuchen."_s;

// A code requested for the address, with the code the server delivered for it.
struct Code {
    // Comes from the answer to the request, while the code comes from what the server delivered. A
    // sign-in needs both, and they must stem from the same request.
    QString otpId;
    QString code;
};

// The old delivery is cleared before the request, so that the code read afterwards belongs to the
// otpId just returned. The status is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value; after a failed request the test goes on with what the answer
// held.
Code freshCode(TestServer &server, const QString &email)
{
    server.clearOtp(email);
    const auto answer = requestOtp(server, email);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return {answer.object().value(u"otpId"_s).toString(), server.readOtp(email)};
}

// Counts stored codes by user id rather than by address. The tests expect 1 after several accepted
// requests, which shows that a new code replaces the earlier one instead of joining it.
int codesOf(TestServer &server, const QString &userId)
{
    return count(server, u"otp_codes"_s, u"user='%1'"_s.arg(userId));
}

// A multipart create of an offer with one file in issued_pdf.
HttpResult createOfferWithFile(TestServer &server, const QString &token, const QString &title,
                               const QByteArray &file)
{
    // The boundary must not occur in the title or the file. In the body each delimiter has two
    // dashes before it and the last one two more after it, while the Content-Type header names it
    // without them.
    const QByteArray boundary = "brantelboundary7f3a";
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" + title.toUtf8() +
            "\r\n";
    // The part is named beleg.pdf and declared as application/pdf whatever bytes are passed in, so
    // the HTML case gives no hint in its name or type. The line break after the file belongs to
    // the next delimiter, not to the file.
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"issued_pdf\"; filename=\"beleg.pdf\"\r\n"
            "Content-Type: application/pdf\r\n\r\n" +
            file + "\r\n";
    body += "--" + boundary + "--\r\n";
    return testsupport::httpRequest(
        "POST", QUrl(server.url() + records(u"offers"_s)), body,
        {{"Authorization", token.toUtf8()}, {"Content-Type", "multipart/form-data; boundary=" + boundary}});
}

// Begins with the signature of a PDF file, so that a refusal of these bytes cannot be put down to
// a file that is plainly something else.
const QByteArray pdfBytes = "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

} // namespace

// The cases are first collected in a list and run by the loop at the end. What a closure takes
// from an inner block or a loop must therefore be captured by value, since it is gone by then;
// only locals of the test body itself may be captured by reference.
TEST_F(Hardening, AttacksAreRefusedAndLeaveNothingWritten)
{
    auto &server = TestServer::shared();
    // This account makes most of the calls. The second dispatcher below has the same role, so a
    // refusal between the two rests on who owns a record and not on what the role may do.
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const auto admin = servertest::signInAs(server, u"admin"_s);
    const auto otherOffice = servertest::signInAs(server, u"dispatcher"_s);
    // Unique to this run, because the server is shared: a count of 0 for the marker then holds
    // whatever other tests have stored.
    const QString marker = testsupport::unique(u"angriff"_s);
    const auto markedClients = [&] { return count(server, u"clients"_s, u"name='%1'"_s.arg(marker)); };

    // One case: the call, the status it must get and a look at what the server kept. The two
    // functions are separate so that the stored state is checked even when the status is already
    // wrong.
    struct Attack {
        QString name;
        std::function<HttpResult()> run;
        int status;
        // checks what the server kept; gets the answer
        std::function<void(const HttpResult &)> nothingWritten;
    };
    QList<Attack> attacks;
    // Copied into the closures that capture by value. The copy still refers to the server and the
    // office account, which live until the test ends.
    const auto patch = [&](const QString &collection, const QString &id, const QJsonObject &body) {
        return call(server, "PATCH", records(collection, id), body, office.token);
    };

    // 1. codes: only the newest one signs in, and requests per address are limited
    {
        // The user is created when the case runs and is needed again by its check. Both closures
        // hold the same shared object, so the check sees what the run filled in.
        auto user = std::make_shared<testsupport::TestUser>();
        auto first = std::make_shared<Code>();
        attacks.append({u"an earlier code after a newer one was requested"_s,
                        [&server, user, first] {
                            *user = server.createUser(u"driver"_s);
                            *first = freshCode(server, user->email);
                            // Makes the first code outdated; its own result is not needed. The
                            // sign-in then uses the first otpId with the code that belongs to it,
                            // so a wrong pairing cannot be the reason for the 400.
                            freshCode(server, user->email);
                            return authWithOtp(server, first->otpId, first->code);
                        },
                        400,
                        [&server, user](const HttpResult &) { EXPECT_EQ(codesOf(server, user->id), 1); }});
    }
    {
        auto user = std::make_shared<testsupport::TestUser>();
        auto last = std::make_shared<Code>();
        attacks.append({u"a sixth code request for one address within the window"_s,
                        [&server, user, last] {
                            *user = server.createUser(u"worker"_s);
                            // Five requests use up the limit, and freshCode expects 200 for each.
                            // The last assignment leaves the fifth code, which the check needs.
                            for (int i = 0; i < 5; ++i)
                                *last = freshCode(server, user->email);
                            // Called directly and not through freshCode, which would expect a 200
                            // and would clear the delivered fifth code first.
                            return requestOtp(server, user->email);
                        },
                        429,
                        [&server, user, last](const HttpResult &answer) {
                            EXPECT_EQ(answer.object().value(u"message"_s).toString(), tooManyRequests);
                            // the refused request replaced nothing: the fifth code still signs in
                            EXPECT_EQ(codesOf(server, user->id), 1);
                            EXPECT_EQ(authWithOtp(server, last->otpId, last->code).status, 200);
                        }});
    }

    // 2. an admin who set another user's password cannot sign in as that user
    {
        const QString password = u"Kennwort-7531902468"_s;
        auto user = std::make_shared<QJsonObject>();
        // Creates a new user for each case and stores the address and username under the very keys
        // the loop below uses as identity, so one closure serves both. The change of password must
        // answer 200; otherwise the refused sign-in would prove no more than that the password was
        // never set.
        const auto setPassword = [&server, &admin, user, password] {
            const auto created = server.createUser(u"driver"_s);
            const QJsonObject body{{u"password"_s, password}, {u"passwordConfirm"_s, password}};
            const auto answer = call(server, "PATCH", records(u"users"_s, created.id), body, admin.token);
            EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
            const auto username = server.getRecord(u"users"_s, created.id).value(u"username"_s);
            *user = QJsonObject{{u"email"_s, created.email}, {u"username"_s, username}};
        };
        for (const QString &identity : {u"email"_s, u"username"_s}) {
            attacks.append(
                {u"a password sign-in by %1 with a password an admin set"_s.arg(identity),
                 [&server, setPassword, user, identity, password] {
                     setPassword();
                     const QJsonObject body{{u"identity"_s, user->value(identity)},
                                            {u"password"_s, password}};
                     return call(server, "POST", u"/api/collections/users/auth-with-password"_s, body);
                 },
                 400,
                 [](const HttpResult &answer) {
                     // The status alone is not enough: the answer must not carry a token either.
                     EXPECT_FALSE(answer.object().contains(u"token"_s)) << answer.body.toStdString();
                 }});
        }
    }

    // 3. batches: at most 50 requests, and bodies are objects
    const auto markedCreate = batchRequest(u"POST"_s, records(u"clients"_s), {{u"name"_s, marker}});
    {
        QJsonArray many;
        // Each of the 51 requests would be valid on its own, so their number is the one thing to
        // refuse. A count of 0 also rules out that the first 50 were written before the limit was
        // noticed.
        for (int i = 0; i < 51; ++i)
            many.append(markedCreate);
        attacks.append({u"a batch of 51 requests"_s, [&, many] { return batch(server, office.token, many); },
                        400, [&](const HttpResult &) { EXPECT_EQ(markedClients(), 0); }});
    }
    // An array, a string and a number: valid JSON, but no object. Each goes second in a batch
    // after a valid create, so a count of 0 shows that the valid one was not kept either.
    for (const QJsonValue &body :
         {QJsonValue(QJsonArray{u"name"_s, marker}), QJsonValue(marker), QJsonValue(7)}) {
        QJsonObject request = batchRequest(u"POST"_s, records(u"clients"_s));
        request.insert(u"body"_s, body);
        attacks.append(
            {u"a batch request whose body is %1"_s.arg(QString::fromUtf8(servertest::jsonText(body))),
             [&, request] {
                 return batch(server, office.token, {markedCreate, request});
             },
             400, [&](const HttpResult &) { EXPECT_EQ(markedClients(), 0); }});
    }

    // 4. a client stays while a number plate points to it
    {
        // Created while the list is being built, not when the case runs, so the closures take both
        // ids by value.
        const auto clientId = idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Kennzeichenkunde"_s}}));
        const auto plateId = idOf(server.createRecord(
            u"number_plates"_s, {{u"number_plate"_s, u"L-KK 12"_s}, {u"client"_s, clientId}}));
        attacks.append(
            {u"deleting a client a number plate points to"_s,
             [&, clientId] {
                 return call(server, "DELETE", records(u"clients"_s, clientId), {}, office.token);
             },
             400,
             [&, clientId, plateId](const HttpResult &answer) {
                 // The message must name the number plates as the reason. The two reads after it
                 // rule out both a deleted client and a plate that was merely detached from it.
                 EXPECT_TRUE(answer.object().value(u"message"_s).toString().contains(u"Kennzeichen"_s));
                 EXPECT_FALSE(server.getRecord(u"clients"_s, clientId).isEmpty());
                 EXPECT_EQ(server.getRecord(u"number_plates"_s, plateId).value(u"client"_s).toString(),
                           clientId);
             }});
    }

    // 6. values the forms refuse: refused by the server too, with the field named
    struct Value {
        QString collection;
        // Must differ from the field under test, because the marker is inserted into the same body
        // and would replace the bad value. That is why the overlong client name is found through
        // the city.
        QString markerField;
        QJsonObject body;
        QString field;
    };
    // One character more than the 500 that the limits test stores as a name. That one uses ß,
    // which takes two bytes in UTF-8, so 1000 bytes pass there and the limit counts characters,
    // not bytes.
    const QString longText = QString(501, u'ä');
    // Several values lie just past a bound whose last valid value the limits test stores:
    // 1000000.001 against 1000000, 90.0001 against 90, 20001 characters against 20000. The dates
    // fail by their form: day first, month and day without leading zeros, or a number in place of
    // text.
    const QList<Value> values{
        {u"weighing_records"_s, u"notes"_s, {{u"weight_in"_s, 1000000.001}}, u"weight_in"_s},
        {u"weighing_records"_s, u"notes"_s, {{u"weight_out"_s, -0.5}}, u"weight_out"_s},
        {u"weighing_records"_s, u"notes"_s, {{u"net_weight"_s, 2e6}}, u"net_weight"_s},
        {u"clients"_s, u"name"_s, {{u"latitude"_s, 90.0001}}, u"latitude"_s},
        {u"construction_sites"_s, u"nickname"_s, {{u"longitude"_s, -180.5}}, u"longitude"_s},
        {u"vehicles"_s, u"nickname"_s, {{u"latitude"_s, -91}}, u"latitude"_s},
        {u"container_bookings"_s, u"notes"_s, {{u"longitude"_s, 181}}, u"longitude"_s},
        {u"clients"_s, u"name"_s, {{u"payment_term_days"_s, -14}}, u"payment_term_days"_s},
        {u"clients"_s, u"name"_s, {{u"remuneration_term_days"_s, -1}}, u"remuneration_term_days"_s},
        {u"articles"_s, u"name"_s, {{u"unit_price_net"_s, -5}}, u"unit_price_net"_s},
        {u"bulk_goods_prices"_s, u"name"_s, {{u"flat_rate_limit_kg"_s, -1}}, u"flat_rate_limit_kg"_s},
        {u"location_prices"_s, u"city_name"_s, {{u"maut_bagger"_s, -1}}, u"maut_bagger"_s},
        {u"truck_configurations"_s, u"name"_s, {{u"hourly_rate"_s, -90}}, u"hourly_rate"_s},
        {u"equipment"_s, u"name"_s, {{u"daily_rental_rate"_s, -0.01}}, u"daily_rental_rate"_s},
        {u"equipment_rentals"_s, u"notes"_s, {{u"daily_rate"_s, -1}}, u"daily_rate"_s},
        {u"clients"_s, u"city"_s, {{u"name"_s, longText}}, u"name"_s},
        {u"construction_sites"_s, u"nickname"_s, {{u"notes"_s, QString(20001, u'x')}}, u"notes"_s},
        {u"clients"_s, u"name"_s, {{u"sepa_mandat_date"_s, u"01.03.2024"_s}}, u"sepa_mandat_date"_s},
        {u"construction_sites"_s, u"nickname"_s, {{u"planned_start"_s, u"2024-5-1"_s}}, u"planned_start"_s},
        {u"tours"_s, u"notes"_s, {{u"date"_s, 1714521600}}, u"date"_s},
    };
    for (const auto &v : values) {
        // the marker goes into a text field of the collection, so that a stored record would be found
        QJsonObject body = v.body;
        body.insert(v.markerField, marker);
        const QString filter = u"%1='%2'"_s.arg(v.markerField, marker);
        // The description is cut to 60 characters, since one of the values alone is 20001
        // characters long.
        attacks.append(
            {u"%1 with %2"_s.arg(v.collection, QString::fromUtf8(servertest::jsonText(v.body)).left(60)),
             [&, v, body] { return call(server, "POST", records(v.collection), body, office.token); }, 400,
             [&, v, filter](const HttpResult &answer) {
                 // The field must be named in the answer's data. Without this check a 400 for some
                 // other reason, such as a missing required field, would pass as well.
                 EXPECT_TRUE(answer.object().value(u"data"_s).toObject().contains(v.field))
                     << answer.body.toStdString();
                 EXPECT_EQ(count(server, v.collection, filter), 0);
             }});
    }
    {
        const auto clientId =
            idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Lage"_s}, {u"latitude"_s, 51.3}}));
        attacks.append(
            {u"moving a client off the map"_s,
             [=] {
                 return patch(u"clients"_s, clientId, {{u"latitude"_s, 100}});
             },
             400,
             [&, clientId](const HttpResult &) {
                 EXPECT_EQ(server.getRecord(u"clients"_s, clientId).value(u"latitude"_s).toDouble(), 51.3);
             }});
        attacks.append(
            {u"an overweight weighing inside a batch"_s,
             [&] {
                 // The valid client goes first and the overweight weighing second, so both counts
                 // being 0 shows that the batch is written as a whole or not at all. The outer
                 // message must still carry the reason of the inner refusal.
                 return batch(server, office.token,
                              {markedCreate, batchRequest(u"POST"_s, records(u"weighing_records"_s),
                                                          {{u"notes"_s, marker}, {u"weight_in"_s, 2e6}})});
             },
             400,
             [&](const HttpResult &answer) {
                 EXPECT_TRUE(answer.object().value(u"message"_s).toString().contains(u"Gewicht"_s));
                 EXPECT_EQ(markedClients(), 0);
                 EXPECT_EQ(count(server, u"weighing_records"_s, u"notes='%1'"_s.arg(marker)), 0);
             }});
    }

    // 7. only a JSON object makes a weighing receipt; anything else is refused at write
    for (const QJsonValue &checkout :
         {QJsonValue(u"Wiegeschein"_s), QJsonValue(QJsonArray{1}), QJsonValue(5)}) {
        // Text, an array and a number cover the create; the case after this loop sends a number to
        // a stored offer, so that the update is held to the same rule.
        const QJsonObject body{{u"title"_s, marker}, {u"weighing_checkout"_s, checkout}};
        attacks.append({u"an offer whose weighing_checkout is %1"_s.arg(
                            QString::fromUtf8(servertest::jsonText(checkout))),
                        [&, body] { return call(server, "POST", records(u"offers"_s), body, office.token); },
                        400,
                        [&](const HttpResult &) {
                            EXPECT_EQ(count(server, u"offers"_s, u"title='%1'"_s.arg(marker)), 0);
                        }});
    }
    {
        const auto offerId = idOf(server.createRecord(u"offers"_s, {{u"title"_s, u"Angebot"_s}}));
        attacks.append(
            {u"turning an offer's weighing_checkout into a number"_s,
             [=] {
                 return patch(u"offers"_s, offerId, {{u"weighing_checkout"_s, 5}});
             },
             400,
             [&, offerId](const HttpResult &) {
                 // Holds only if the record returns the field as JSON null. A field missing from
                 // the answer would be undefined in Qt, for which isNull is false.
                 EXPECT_TRUE(server.getRecord(u"offers"_s, offerId).value(u"weighing_checkout"_s).isNull());
             }});
    }

    // 8. favourites are their owner's; issued documents are PDFs
    {
        const auto othersId = idOf(server.createRecord(
            u"offer_favourites"_s, {{u"user"_s, otherOffice.user.id}, {u"source"_s, u"articles:fremd"_s}}));
        const auto ownId = idOf(server.createRecord(
            u"offer_favourites"_s, {{u"user"_s, office.user.id}, {u"source"_s, u"articles:eigen"_s}}));
        const auto favourite = [&](const QString &id) { return server.getRecord(u"offer_favourites"_s, id); };
        const QString path = records(u"offer_favourites"_s);
        // Creating for someone else is refused with 400, whereas the three cases after it work on
        // a stored record and expect 404, even where the favourite is one's own.
        attacks.append({u"a favourite created for another user"_s,
                        [&, path] {
                            return call(server, "POST", path,
                                        QJsonObject{{u"user"_s, otherOffice.user.id}, {u"source"_s, marker}},
                                        office.token);
                        },
                        400,
                        [&](const HttpResult &) {
                            EXPECT_EQ(count(server, u"offer_favourites"_s, u"source='%1'"_s.arg(marker)), 0);
                        }});
        attacks.append({u"changing another user's favourite"_s,
                        [=] {
                            return patch(u"offer_favourites"_s, othersId, {{u"source"_s, marker}});
                        },
                        404,
                        [&, favourite, othersId](const HttpResult &) {
                            EXPECT_EQ(favourite(othersId).value(u"source"_s).toString(), u"articles:fremd"_s);
                        }});
        // The caller owns the record before the change but not after it, so checking the present
        // owner alone would let this through; the new owner has to be checked as well.
        attacks.append({u"handing one's own favourite to another user"_s,
                        [=, &otherOffice] {
                            return patch(u"offer_favourites"_s, ownId, {{u"user"_s, otherOffice.user.id}});
                        },
                        404,
                        [&, favourite, ownId](const HttpResult &) {
                            EXPECT_EQ(favourite(ownId).value(u"user"_s).toString(), office.user.id);
                        }});
        attacks.append(
            {u"deleting another user's favourite"_s,
             [&, othersId] {
                 return call(server, "DELETE", records(u"offer_favourites"_s, othersId), {}, office.token);
             },
             404,
             [&, favourite, othersId](const HttpResult &) { EXPECT_FALSE(favourite(othersId).isEmpty()); }});
        attacks.append({u"an issued document that is not a PDF"_s,
                        [&] {
                            return createOfferWithFile(server, office.token, marker,
                                                       "<html><body>keine Rechnung</body></html>");
                        },
                        400,
                        [&](const HttpResult &) {
                            EXPECT_EQ(count(server, u"offers"_s, u"title='%1'"_s.arg(marker)), 0);
                        }});
    }

    // Runs the cases in the order they were added. They share one marker, so a client that one
    // case wrongly stores also fails the later cases that count marked clients; the first failure
    // is the one to look at.
    for (const auto &attack : attacks) {
        SCOPED_TRACE(attack.name.toStdString());
        const auto answer = attack.run();
        EXPECT_EQ(answer.status, attack.status) << answer.body.left(600).toStdString();
        attack.nothingWritten(answer);
    }
}

// The counterpart to the refused values: it stores the bounds themselves, so a rule that is drawn
// too tight fails here.
TEST_F(Hardening, ValuesAtTheLimitsAndOwnFavouritesStillPass)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    // Sends the body with the dispatcher's token, not the administrator's, so that the rules for
    // ordinary users are the ones being passed.
    const auto create = [&](const QString &collection, const QJsonObject &body) {
        const auto answer = call(server, "POST", records(collection), body, office.token);
        EXPECT_EQ(answer.status, 200)
            << collection.toStdString() << ": " << answer.body.left(400).toStdString();
        return answer.object();
    };
    // 0 is an unset weight: an open weighing has no second weight yet (the second weight itself is
    // only ever written by the weigh-out action)
    create(u"weighing_records"_s, {{u"weight_in"_s, 1000000}, {u"weight_out"_s, 0}, {u"net_weight"_s, 0}});
    create(u"clients"_s, {{u"name"_s, QString(500, u'ß')},
                          {u"latitude"_s, 90},
                          {u"longitude"_s, -180},
                          {u"payment_term_days"_s, 0},
                          {u"sepa_mandat_date"_s, u"2024-03-01"_s}});
    // An empty planned_end counts as no date and passes, as does the null date of the tour below.
    create(u"construction_sites"_s, {{u"notes"_s, QString(20000, u'n')},
                                     {u"latitude"_s, -90},
                                     {u"longitude"_s, 180},
                                     {u"planned_start"_s, u"2024-05-01 00:00:00.000Z"_s},
                                     {u"planned_end"_s, QString()}});
    create(u"tours"_s, {{u"date"_s, QJsonValue::Null}});
    create(u"bulk_goods_prices"_s, {{u"name"_s, u"Gratis"_s}, {u"price"_s, 0}, {u"tax_rate"_s, 100}});

    // a receipt (receipts come from the weighing routes; the server's administrator may write one)
    const auto receipt = server.createRecord(
        u"offers"_s, {{u"title"_s, u"Wiegeschein"_s}, {u"weighing_checkout"_s, testsupport::receiptMap()}});
    // A receipt stays: the dispatcher gets 400 for deleting an offer that holds one.
    EXPECT_EQ(call(server, "DELETE", records(u"offers"_s, idOf(receipt)), {}, office.token).status, 400);

    const auto favourite =
        create(u"offer_favourites"_s, {{u"user"_s, office.user.id}, {u"source"_s, u"articles:a"_s}});
    const QString path = records(u"offer_favourites"_s, idOf(favourite));
    // The change leaves the owner as it is, unlike the refused handover in the test above. It has
    // to come before the delete, since both use the same record.
    EXPECT_EQ(call(server, "PATCH", path, QJsonObject{{u"source"_s, u"articles:b"_s}}, office.token).status,
              200);
    EXPECT_EQ(call(server, "DELETE", path, {}, office.token).status, 204);

    // the issued PDF is the finalize route's alone: even a real PDF does not come in through the record API
    const auto issued = createOfferWithFile(server, office.token, u"Rechnung"_s, pdfBytes);
    EXPECT_EQ(issued.status, 400) << issued.body.toStdString();
    // The title is an ordinary word on a shared server, so the filter also asks for a stored file;
    // offers of the same title without one do not count.
    EXPECT_EQ(count(server, u"offers"_s, u"title = 'Rechnung' && issued_pdf != ''"_s), 0);
}

// The user is new, so none of the limit is used up yet. If the server counted earlier requests and
// stored the new one in separate steps, several of the ten could see the same count and more than
// five would pass.
TEST_F(Hardening, ParallelCodeRequestsCannotOutrunTheLimit)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"driver"_s);
    QList<servertest::Request> requests;
    for (int i = 0; i < 10; ++i)
        requests.append(
            {"POST", u"/api/collections/users/request-otp"_s, QJsonObject{{u"email"_s, user.email}}, {}});
    QList<int> statuses;
    for (const auto &answer : servertest::parallel(server, requests))
        statuses.append(answer.status);
    EXPECT_EQ(statuses.count(200), 5) << testing::PrintToString(statuses);
    EXPECT_EQ(statuses.count(429), 5) << testing::PrintToString(statuses);
    // The five accepted requests replaced one another even though they ran side by side.
    EXPECT_EQ(codesOf(server, user.id), 1);
}

TEST_F(Hardening, ParallelFirstReadsLeaveOneSettingsRecord)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    // ASSERT works here because the lambda returns nothing, but a failure leaves just the lambda
    // and not the test. It runs before each half, so that both start without a settings record.
    const auto removeSettings = [&] {
        const auto listed = server.admin("GET", records(u"app_settings"_s)).object();
        for (const auto &item : listed.value(u"items"_s).toArray())
            ASSERT_EQ(
                server.admin("DELETE", records(u"app_settings"_s, item.toObject().value(u"id"_s).toString()))
                    .status,
                204);
    };
    const auto stored = [&] {
        return server.admin("GET", records(u"app_settings"_s)).object().value(u"totalItems"_s).toInt();
    };

    // straight creates from several stations at once
    removeSettings();
    const auto driver = servertest::signInAs(server, u"driver"_s);
    QList<servertest::Request> creates;
    // Each request carries its own scale_ip, so the eight bodies differ and the refusals cannot
    // come from equal content. One 200 and seven 400 account for all eight.
    for (int i = 0; i < 8; ++i)
        creates.append({"POST", records(u"app_settings"_s),
                        QJsonObject{{u"scale_ip"_s, u"10.0.0.%1"_s.arg(i)}}, driver.token});
    QList<int> statuses;
    for (const auto &answer : servertest::parallel(server, creates))
        statuses.append(answer.status);
    EXPECT_EQ(statuses.count(200), 1) << testing::PrintToString(statuses);
    EXPECT_EQ(statuses.count(400), 7) << testing::PrintToString(statuses);
    EXPECT_EQ(stored(), 1);

    // the application's first reads: every station ends up with the one record that was kept
    removeSettings();
    testsupport::SignedInClient station(u"dispatcher"_s, server);
    AppSettingsRepository repository(*station);
    constexpr int stations = 4;
    QList<QString> ids;
    int failures = 0;
    for (int i = 0; i < stations; ++i) {
        // The objects are passed as parameters, not captured: the lambda is a temporary that is
        // gone once launch returns, while its coroutine may still be suspended. References among
        // the parameters point to locals of the test and stay valid across the wait.
        launch([](AppSettingsRepository &repo, QList<QString> &found, int &failed) -> QCoro::Task<> {
            try {
                const auto settings = co_await repo.getOrCreate();
                found.append(settings.id);
            } catch (...) {
                // A failed read is counted instead of lost, so that the wait below ends as soon as
                // each of the four has either an id or a failure.
                ++failed;
            }
        }(repository, ids, failures));
    }
    ASSERT_TRUE(testsupport::waitFor([&] { return ids.size() + failures == stations; }, 20000));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ids.size(), stations);
    // Four ids but one distinct value: a station whose own create lost the race must have gone on
    // to read the record that was kept.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1) << testing::PrintToString(ids);
    EXPECT_EQ(stored(), 1);
}

TEST_F(Hardening, AClientDeleteRacingNewSitesLeavesNoSiteWithoutItsClient)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    // The delete moves back one place per round: it is sent first in round 0 and after five
    // creates in round 5. This gives it different chances to fall between a create's look at the
    // client and its write.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const auto clientId = idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Wettlauf"_s}}));
        QList<servertest::Request> requests;
        for (int i = 0; i < 8; ++i) {
            if (i == round % 8)
                requests.append({"DELETE", records(u"clients"_s, clientId), {}, office.token});
            requests.append({"POST", records(u"construction_sites"_s),
                             QJsonObject{{u"nickname"_s, u"Baustelle %1"_s.arg(i)}, {u"client"_s, clientId}},
                             office.token});
        }
        const auto answers = servertest::parallel(server, requests);
        // Read once after all answers are in, when nothing can change the client any more. Either
        // side may win the race, so the statuses themselves are not checked: a deleted client with
        // every site refused passes, and so does a kept client with its sites.
        const bool clientKept = !server.getRecord(u"clients"_s, clientId).isEmpty();
        for (int i = 0; i < answers.size(); ++i) {
            // Requests and answers are matched by position. The delete and the refused creates are
            // skipped, as they leave no site to check.
            if (requests.at(i).method != "POST" || answers.at(i).status != 200)
                continue;
            // a site the server accepted still points to its client, and the client is there
            const auto site = server.getRecord(u"construction_sites"_s, idOf(answers.at(i).object()));
            EXPECT_EQ(site.value(u"client"_s).toString(), clientId);
            EXPECT_TRUE(clientKept);
        }
    }
}
