#pragma once
// Weighings of a client of its own on the test server, made the way the station makes them: the
// weigh-in through the record API, the weigh-out as the completion batch, the receipt, the
// cancellation and the collective billing through the weighing routes.
#include "integration/server/server_api.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace weighingtest
{

struct Yard {
    QString worker; // weighs
    QString office; // bills
    QString client;
    QString clientName;
    QString price; // "Bauschutt", 12.50 €/t intake, 19 %
};

inline QString idOf(const QJsonObject &record)
{
    return record.value(QStringLiteral("id")).toString();
}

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
    yard.price = idOf(server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, u"Bauschutt"_s},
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
                           const QDateTime &at, bool withClient = true,
                           const QString &session = servertest::newId())
{
    using namespace Qt::StringLiterals;
    QString key = plate.toUpper();
    key.remove(QRegularExpression(u"[^A-Z0-9ÄÖÜ]"_s));
    QJsonObject body{{u"id"_s, servertest::newId()},  {u"number_plate"_s, plate},
                     {u"plate_key"_s, key},           {u"weight_in"_s, 24.56},
                     {u"weight_in_time"_s, utc(at)},  {u"status"_s, u"weighed_in"_s},
                     {u"weighing_session"_s, session}};
    if (withClient)
        body.insert(u"client"_s, yard.client);
    const auto created =
        servertest::call(server, "POST", servertest::records(u"weighing_records"_s), body, yard.worker);
    EXPECT_EQ(created.status, 200) << created.body.toStdString();
    return created.object();
}

// 24.56 t in, 12.34 t out: 12.22 t of rubble delivered.
inline QJsonObject complete(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    const QString id = idOf(record);
    const QString client = record.value(u"client"_s).toString();
    const QDateTime out =
        QDateTime::fromString(record.value(u"weight_in_time"_s).toString().replace(u' ', u'T'),
                              Qt::ISODateWithMs)
            .addSecs(1200);
    const QJsonObject line{{u"name"_s, u"Bauschutt"_s}, {u"description"_s, u"Wiegung"_s},
                           {u"quantity"_s, 12.22},      {u"unitName"_s, u"t"_s},
                           {u"unitPriceNet"_s, 12.5},   {u"taxRate"_s, 19}};
    QJsonObject done{
        {u"material"_s, yard.price},   {u"material_name"_s, u"Bauschutt"_s}, {u"weight_out"_s, 12.34},
        {u"net_weight"_s, 12.22},      {u"weight_out_time"_s, utc(out)},     {u"direction"_s, u"intake"_s},
        {u"status"_s, u"completed"_s}, {u"price_snapshot"_s, line},          {u"quantity"_s, 12.22},
        {u"quantity_unit"_s, u"t"_s},  {u"measurement_mode"_s, u"weight"_s}};
    if (!client.isEmpty())
        done.insert(u"client"_s, client);
    const QJsonArray requests{
        servertest::batchRequest(u"PATCH"_s, servertest::records(u"weighing_records"_s, id), done),
        servertest::batchRequest(u"POST"_s, servertest::records(u"inventory_transactions"_s),
                                 {{u"id"_s, id},
                                  {u"material_name"_s, u"Bauschutt"_s},
                                  {u"bulk_goods_price"_s, yard.price},
                                  {u"quantity_tons"_s, 12.22},
                                  {u"quantity"_s, 12.22},
                                  {u"quantity_unit"_s, u"t"_s},
                                  {u"transaction_type"_s, u"weighing_intake"_s},
                                  {u"weighing_record"_s, id}}),
    };
    const auto answer = servertest::batch(server, yard.worker, requests);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return server.getRecord(u"weighing_records"_s, id);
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
