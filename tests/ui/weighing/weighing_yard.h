#pragma once
// Weighings of a client of its own on the test server, made the way the station makes them: the
// weigh-in through the record API, the weigh-out, further material, the receipt, the cancellation
// and the collective billing through the weighing routes.
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/client_model.h"
#include "features/weighing/data/models/weighing_action_body.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "integration/server/server_api.h"
#include "support/test_server.h"

#include <QDateTime>
#include <QJsonObject>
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

// The yard's kind of price: 12.50 € per tonne taken in from a business, 19 %.
inline QJsonObject rubblePrice(const QString &name)
{
    using namespace Qt::StringLiterals;
    return bulkGoodsPriceFormBody({.name = name,
                                   .direction = u"intake"_s,
                                   .customerType = u"business"_s,
                                   .unit = u"pro Tonne"_s,
                                   .price = 12.5,
                                   .taxRate = 19});
}

inline Yard openYard(testsupport::TestServer &server)
{
    using namespace Qt::StringLiterals;
    Yard yard;
    yard.worker = servertest::signInAs(server, u"worker"_s).token;
    yard.office = servertest::signInAs(server, u"dispatcher"_s).token;
    yard.clientName = u"Kieswerk "_s + testsupport::unique();
    ClientFormValues client;
    client.name = u"Eva Bauer"_s;
    client.companyName = yard.clientName;
    client.isCompany = true;
    yard.client = idOf(server.createRecord(u"clients"_s, clientFormBody(client)));
    // a name of its own: prices of one name, waste code and unit stand for one another, and the
    // weigh-out takes only the newest of them
    yard.price = idOf(
        server.createRecord(u"bulk_goods_prices"_s, rubblePrice(u"Bauschutt "_s + testsupport::unique())));
    return yard;
}

// A weigh-in of 24.56 t as the station writes it, under the given id (a new one when empty).
inline QJsonObject weighIn(testsupport::TestServer &server, const Yard &yard, const WeighInValues &values)
{
    WeighInValues weighing = values;
    if (weighing.id.isEmpty())
        weighing.id = servertest::newId();
    const auto created =
        servertest::call(server, "POST", servertest::records(QStringLiteral("weighing_records")),
                         weighInBody(weighing), yard.worker);
    EXPECT_EQ(created.status, 200) << created.body.toStdString();
    return created.object();
}

inline QJsonObject weighIn(testsupport::TestServer &server, const Yard &yard, const QString &plate,
                           const QDateTime &at, bool withClient = true)
{
    return weighIn(server, yard,
                   {.numberPlate = plate,
                    .weightIn = 24.56,
                    .weightInTime = at,
                    .clientId = withClient ? yard.client : QString()});
}

inline testsupport::HttpResult act(testsupport::TestServer &server, const Yard &yard,
                                   const QJsonObject &record, QJsonObject body)
{
    using namespace Qt::StringLiterals;
    stampAction(body, WeighingRecordModel::fromRecord(pb::RecordModel(record)));
    return servertest::call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(idOf(record)), body,
                            yard.worker);
}

// Weighed out 12.22 t lighter than in: 12.22 t of rubble delivered (24.56 t in, 12.34 t out for a
// first weighing). A weighing without client is weighed out for the yard's client.
inline QJsonObject complete(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    const auto read = WeighingRecordModel::fromRecord(pb::RecordModel(record));
    const QString client = read.client.value_or(yard.client);
    const double out = std::round((read.weightIn - 12.22) * 1000) / 1000;
    const auto answer = act(server, yard, record,
                            weighOutActionBody({.weightOut = out,
                                                .clientId = client,
                                                .siteId = {},
                                                .siteText = {},
                                                .materialId = yard.price,
                                                .tierId = std::nullopt,
                                                .expectedPrice = 12.5,
                                                .quantity = std::nullopt}));
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return server.getRecord(u"weighing_records"_s, idOf(record));
}

// The next weighing of the record's visit, open, weighed in as heavy as the vehicle went out.
inline QJsonObject continued(testsupport::TestServer &server, const Yard &yard, const QJsonObject &record)
{
    using namespace Qt::StringLiterals;
    const auto answer = act(server, yard, record, continueActionBody(servertest::newId()));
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
            receiptActionBody(method, method == u"cash"_s ? std::optional<double>(1000) : std::nullopt));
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
    const auto answer = act(server, yard, record, cancelActionBody(u"Leerfahrt"_s));
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
}

inline void bill(testsupport::TestServer &server, const Yard &yard, QStringList ids)
{
    using namespace Qt::StringLiterals;
    const auto answer = servertest::call(server, "POST", u"/api/brantel/weighings/bill"_s,
                                         billBody(std::move(ids), servertest::newId()), yard.office);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
}

} // namespace weighingtest
