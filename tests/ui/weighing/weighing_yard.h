#pragma once
// Weighings of a client of its own on the test server, made the way the station makes them: the
// weigh-in through the record API, the weigh-out, further material, the receipt, the cancellation
// and the collective billing through the weighing routes.
#include "integration/server/server_api.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace weighingtest
{

struct Yard {
    QString worker; // weighs
    QString office; // bills
    QString client;
    QString clientName;
    QString price; // "Bauschutt …", 12.50 €/t intake, 19 %
};

using testsupport::idOf;

inline Yard openYard(testsupport::TestServer &server)
{
    using namespace Qt::StringLiterals;
    Yard yard;
    yard.worker = servertest::signInAs(server, u"worker"_s).token;
    yard.office = servertest::signInAs(server, u"dispatcher"_s).token;
    yard.clientName = u"Kieswerk "_s + testsupport::unique();
    yard.client = idOf(server.createRecord(
        u"clients"_s,
        {{u"name"_s, u"Eva Bauer"_s}, {u"company_name"_s, yard.clientName}, {u"is_company"_s, true}}));
    // a name of its own: prices of one name, waste code and unit stand for one another, and the
    // weigh-out takes only the newest of them
    yard.price = idOf(server.createRecord(u"bulk_goods_prices"_s,
                                          {{u"name"_s, QString(u"Bauschutt "_s + testsupport::unique())},
                                           {u"direction"_s, u"intake"_s},
                                           {u"customer_type"_s, u"business"_s},
                                           {u"unit"_s, u"pro Tonne"_s},
                                           {u"price"_s, 12.5},
                                           {u"tax_rate"_s, 19}}));
    return yard;
}

inline QString utc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

inline QJsonObject weighIn(testsupport::TestServer &server, const Yard &yard, const QString &plate,
                           const QDateTime &at, bool withClient = true)
{
    using namespace Qt::StringLiterals;
    QString key = plate.toUpper();
    key.remove(QRegularExpression(u"[^A-Z0-9ÄÖÜ]"_s));
    QJsonObject body{{u"id"_s, servertest::newId()}, {u"number_plate"_s, plate},
                     {u"plate_key"_s, key},          {u"weight_in"_s, 24.56},
                     {u"weight_in_time"_s, utc(at)}, {u"status"_s, u"weighed_in"_s}};
    if (withClient)
        body.insert(u"client"_s, yard.client);
    const auto created =
        servertest::call(server, "POST", servertest::records(u"weighing_records"_s), body, yard.worker);
    EXPECT_EQ(created.status, 200) << created.body.toStdString();
    return created.object();
}

inline testsupport::HttpResult act(testsupport::TestServer &server, const Yard &yard,
                                   const QJsonObject &record, QJsonObject body)
{
    using namespace Qt::StringLiterals;
    body.insert(u"revision"_s, record.value(u"revision"_s));
    body.insert(u"updated"_s, record.value(u"updated"_s).toString().replace(u' ', u'T'));
    return servertest::call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(idOf(record)), body,
                            yard.worker);
}

// Weighed out 12.22 t lighter than in: 12.22 t of rubble delivered (24.56 t in, 12.34 t out for a
// first weighing). A weighing without client is weighed out for the yard's client.
inline QJsonObject complete(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    QString client = record.value(u"client"_s).toString();
    if (client.isEmpty())
        client = yard.client;
    const double out = std::round((record.value(u"weight_in"_s).toDouble() - 12.22) * 1000) / 1000;
    const auto answer = act(server, yard, record,
                            {{u"action"_s, u"complete"_s},
                             {u"weight_out"_s, out},
                             {u"client"_s, client},
                             {u"material"_s, yard.price},
                             {u"expected_price"_s, 12.5}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return server.getRecord(u"weighing_records"_s, idOf(record));
}

// The next weighing of the record's visit, open, weighed in as heavy as the vehicle went out.
inline QJsonObject continued(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    const auto answer =
        act(server, yard, record, {{u"action"_s, u"continue"_s}, {u"next_id"_s, servertest::newId()}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return server.getRecord(u"weighing_records"_s, answer.object().value(u"id"_s).toString());
}

// The receipt of the record's visit, paid "cash" (1,000 € given), by "card", or taken "onAccount".
inline QJsonObject receiptPaid(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record,
                               const QString &method)
{
    using namespace Qt::StringLiterals;
    const auto answer =
        act(server, yard, record,
            {{u"action"_s, u"receipt"_s},
             {u"payment_method"_s, method},
             {u"cash_received"_s, method == u"cash"_s ? QJsonValue(1000) : QJsonValue::Null}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.object().value(u"receipt"_s).toObject();
}

// The receipt of the record's visit, to be billed later.
inline QJsonObject receiptOnAccount(testsupport::TestServer &server, const Yard &yard,
                                    const QJsonObject &record)
{
    return receiptPaid(server, yard, record, QStringLiteral("onAccount"));
}

inline void cancel(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    const auto answer =
        act(server, yard, record, {{u"action"_s, u"cancel"_s}, {u"reason"_s, u"Leerfahrt"_s}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
}

inline void bill(testsupport::TestServer &server, const Yard &yard, QStringList ids)
{
    using namespace Qt::StringLiterals;
    ids.sort();
    const auto answer = servertest::call(
        server, "POST", u"/api/brantel/weighings/bill"_s,
        QJsonObject{{u"id"_s, servertest::newId()}, {u"record_ids"_s, QJsonArray::fromStringList(ids)}},
        yard.office);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
}

} // namespace weighingtest
