// What a firm's server holds for itself: the roles a user may have, the office's day whatever the
// server machine's zone, data readable by the server's account only, and the firm's name in its
// settings.
#include "server_api.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::batch;
using servertest::batchRequest;
using servertest::call;
using servertest::dump;
using servertest::idOf;
using servertest::messageOf;
using servertest::newId;
using servertest::records;
using testsupport::HttpResult;
using testsupport::PrivateServer;
using testsupport::TestServer;

// Adds nothing to the base fixture and only groups these tests under one suite name. The role test
// runs against the shared server. The other three each start private servers, because they depend
// on start-up environment variables, on offer numbers counting from one, or on walking a whole
// data folder.
class Installation : public servertest::ServerTest
{
};

namespace
{

// Compared for equality with the server's answer, so the wording, the order of the roles and the
// German quotation marks must all match exactly.
const QString roleMessage = u"Die Rolle muss „admin“, „dispatcher“, „driver“ oder „worker“ sein."_s;

// Builds a user that is complete apart from the role under test: the two passwords agree and the
// email is unique, so a refusal points to the role and the record can be looked up by its email
// afterwards.
QJsonObject newUser(const QString &role)
{
    // The explicit QString turns the concatenation into a real string even where Qt's string
    // builder is enabled; a JSON value cannot be made from the builder's expression type.
    return {{u"email"_s, QString(testsupport::unique(u"rolle"_s) + u"@brantel.test"_s)},
            {u"name"_s, QString(u"Rolle "_s + testsupport::unique())},
            {u"role"_s, role},
            {u"password"_s, u"Kennwort-2468013579"_s},
            {u"passwordConfirm"_s, u"Kennwort-2468013579"_s}};
}

// A draft offer with one position, saved through the offer builder's route.
QString savedDraft(TestServer &server, const QString &token, const QString &client)
{
    const QJsonObject row{{u"id"_s, QString(newId() + u'0')},
                          {u"kind"_s, u"position"_s},
                          {u"text"_s, u"Aushub"_s},
                          {u"unit"_s, u"Stk"_s},
                          {u"quantity"_s, 1},
                          {u"price"_s, 10},
                          {u"taxRate"_s, 19},
                          {u"optional"_s, false},
                          {u"source"_s, QJsonValue::Null},
                          {u"measurements"_s, QJsonArray{}}};
    const QString id = newId();
    // The id is chosen here and not by the server, and expected revision 0 goes with an offer that
    // has not been saved before. The caller then finalizes with expected revision 1.
    const auto saved =
        call(server, "POST", u"/api/brantel/offers/save"_s,
             QJsonObject{{u"id"_s, id},
                         {u"expectedRevision"_s, 0},
                         {u"header"_s, QJsonObject{{u"title"_s, u"Angebot"_s},
                                                   {u"voucher_date"_s, u"2026-12-31"_s},
                                                   {u"review_state"_s, u"draft"_s},
                                                   {u"client"_s, client}}},
                         {u"document"_s, QJsonObject{{u"version"_s, 1}, {u"rows"_s, QJsonArray{row}}}},
                         {u"costings"_s, QJsonObject{}}},
             token);
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed save is recorded
    // here and the id is still returned; the caller's finalize request then runs regardless.
    EXPECT_EQ(saved.status, 200) << dump(saved);
    return id;
}

} // namespace

TEST_F(Installation, TheRoleIsOneOfTheFourForEveryWriter)
{
    auto &server = TestServer::shared();
    const auto admin = servertest::signInAs(server, u"admin"_s);
    const auto existing = server.createUser(u"driver"_s);

    // One way of writing users, as a create and an update. All of them go through the same checks
    // below, so a new route needs only another entry in the list. The lambdas hold references to
    // the locals above and must not outlive this test.
    struct Writer {
        const char *what;
        std::function<HttpResult(const QJsonObject &create)> create;
        std::function<HttpResult(const QJsonObject &change)> update;
    };
    const QList<Writer> writers{
        {"the record API",
         [&](const QJsonObject &body) {
             return call(server, "POST", records(u"users"_s), body, admin.token);
         },
         [&](const QJsonObject &body) {
             return call(server, "PATCH", records(u"users"_s, existing.id), body, admin.token);
         }},
        {"the batch",
         [&](const QJsonObject &body) {
             return batch(server, admin.token, {batchRequest(u"POST"_s, records(u"users"_s), body)});
         },
         [&](const QJsonObject &body) {
             return batch(server, admin.token,
                          {batchRequest(u"PATCH"_s, records(u"users"_s, existing.id), body)});
         }},
        {"the admin interface",
         [&](const QJsonObject &body) { return server.admin("POST", records(u"users"_s), body); },
         [&](const QJsonObject &body) {
             return server.admin("PATCH", records(u"users"_s, existing.id), body);
         }},
    };
    for (const auto &writer : writers) {
        // Each value misses a valid role in a different way: upper case, empty, an unknown word, a
        // leading space. The server therefore has to compare exactly, without trimming or ignoring
        // case.
        for (const QString &wrong : {u"Admin"_s, u""_s, u"chef"_s, u" worker"_s}) {
            const QJsonObject body = newUser(wrong);
            const auto created = writer.create(body);
            EXPECT_EQ(created.status, 400)
                << writer.what << " '" << wrong.toStdString() << "': " << dump(created);
            EXPECT_EQ(messageOf(created), roleMessage) << writer.what << " '" << wrong.toStdString() << "'";
            // A refusal must also leave nothing behind; the unique email makes the count
            // independent of other users on the shared server.
            EXPECT_EQ(
                servertest::count(server, u"users"_s, u"email='%1'"_s.arg(body.value(u"email"_s).toString())),
                0)
                << writer.what;

            const auto changed = writer.update({{u"role"_s, wrong}});
            EXPECT_EQ(changed.status, 400)
                << writer.what << " '" << wrong.toStdString() << "': " << dump(changed);
            EXPECT_EQ(messageOf(changed), roleMessage) << writer.what;
        }
        // Read back after all four refused updates, to show that none of them changed the stored
        // role.
        EXPECT_EQ(server.getRecord(u"users"_s, existing.id).value(u"role"_s).toString(), u"driver"_s)
            << writer.what;

        // The same body with a valid role has to succeed, which shows that the refusals above came
        // from the role and not from another field.
        EXPECT_EQ(writer.create(newUser(u"worker"_s)).status, 200) << writer.what;
        EXPECT_EQ(writer.update({{u"role"_s, u"dispatcher"_s}}).status, 200) << writer.what;
        // Puts the role back to driver. Without this the next writer's check for an unchanged role
        // would find dispatcher.
        EXPECT_EQ(writer.update({{u"role"_s, u"driver"_s}}).status, 200) << writer.what;
    }
}

// At 23:30 UTC on New Year's Eve it is already New Year's Day in Germany: prices from that day apply
// and the offer numbers of the new year begin; a server told the office's zone is UTC still has the
// old day.
TEST_F(Installation, TheOfficeDayIsThatOfTheOfficeZoneJustAfterMidnight)
{
    struct Case {
        const char *what;
        QStringList env;
        QString year;
        // An HTTP status, not an amount: the expected answer to a booking at the price that starts
        // on New Year's Day.
        int newYearsPrice;
    };
    // Both cases fix the same instant and differ only in TZ, so a different outcome can only come
    // from the zone. In German winter time, 23:30 UTC is 00:30 on 1 January 2027.
    const QList<Case> cases{
        {"the office's zone (the starters' default)",
         {u"BRANTEL_TEST_NOW=2026-12-31T23:30:00Z"_s},
         u"2027"_s,
         200},
        {"a server told UTC", {u"BRANTEL_TEST_NOW=2026-12-31T23:30:00Z"_s, u"TZ=UTC"_s}, u"2026"_s, 400},
    };
    for (const auto &c : cases) {
        // A new server for each case takes up that case's environment and has issued no offers
        // yet, so both can expect number 0001.
        PrivateServer server(c.env);
        ASSERT_TRUE(server.ok()) << c.what;
        const auto worker = servertest::signInAs(server, u"worker"_s);
        const auto dispatcher = servertest::signInAs(server, u"dispatcher"_s);
        const QString client =
            idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Eva Bauer"_s},
                                                    {u"company_name"_s, u"Bauer Bau GmbH"_s},
                                                    {u"is_company"_s, true}}));

        const QString price = idOf(
            server.createRecord(u"bulk_goods_prices"_s, {{u"name"_s, u"Kies"_s},
                                                         {u"direction"_s, u"sale"_s},
                                                         {u"customer_type"_s, u"business"_s},
                                                         {u"unit"_s, u"pro Tonne"_s},
                                                         {u"price"_s, 20},
                                                         {u"tax_rate"_s, 7},
                                                         {u"valid_from"_s, u"2027-01-01 00:00:00.000Z"_s}}));
        // The company client fits the business price and the expected price equals the stored 20,
        // which leaves the start date to decide. On 2027-01-01 the price is valid and the answer
        // is 200; on 2026-12-31 it is not yet valid and the answer is 400.
        const auto booked = call(server, "POST", u"/api/brantel/weighings/%1/action"_s.arg(newId()),
                                 QJsonObject{{u"action"_s, u"quantity"_s},
                                             {u"number_plate"_s, u"L-WS 1"_s},
                                             {u"client"_s, client},
                                             {u"construction_site"_s, u""_s},
                                             {u"construction_site_text"_s, u"Hof"_s},
                                             {u"material"_s, price},
                                             {u"quantity"_s, 2},
                                             {u"expected_price"_s, 20},
                                             {u"measurement_mode"_s, u"quantity"_s}},
                                 worker.token);
        EXPECT_EQ(booked.status, c.newYearsPrice) << c.what << ": " << dump(booked);

        const QString draft = savedDraft(server, dispatcher.token, client);
        const auto issued = call(server, "POST", u"/api/brantel/offers/%1/finalize"_s.arg(draft),
                                 QJsonObject{{u"expectedRevision"_s, 1}}, dispatcher.token);
        ASSERT_EQ(issued.status, 200) << c.what << ": " << dump(issued);
        // The draft's voucher date is 2026-12-31 in both cases, yet the first expects AN-2027-0001
        // and the second AN-2026-0001: the year follows the office's day, not the date on the
        // offer.
        EXPECT_EQ(issued.object().value(u"issued_number"_s).toString(), u"AN-%1-0001"_s.arg(c.year))
            << c.what;
    }
}

TEST_F(Installation, EverythingTheServerWritesIsReadableByItsAccountOnly)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    // a client, so that the database and its log have been written to
    servertest::signInAs(server, u"dispatcher"_s);
    server.createRecord(u"clients"_s, {{u"name"_s, u"Eva Bauer"_s}});
    // Makes the server write a backup archive too, so that its permissions are covered by the walk
    // and its contents can be searched at the end.
    const auto made = server.admin("POST", u"/api/backups"_s, {{u"name"_s, u"probe.zip"_s}});
    ASSERT_TRUE(made.status == 200 || made.status == 204) << dump(made);

    // Every group and other bit, with the owner's left out. Mode 0600 masked with this gives
    // nothing, while 0640 leaves the group's read bit and fails.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString data = QDir(server.dataDir()).absolutePath();
    QStringList seen;
    // Hidden and system entries have to be asked for, or dot files would be skipped unnoticed.
    // Folders are listed as well as files.
    QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The iterator yields only what lies inside the folder, so the folder itself and the password
    // file beside it are added by hand.
    QStringList entries{data, QFileInfo(data + u"/../admin-password"_s).absoluteFilePath()};
    while (it.hasNext())
        entries.append(it.next());
    for (const QString &path : entries) {
        const QFileInfo info(path);
        // A missing file would report no permissions at all and so pass the next check.
        ASSERT_TRUE(info.exists()) << path.toStdString();
        EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions())
            << path.toStdString() << " 0" << std::oct << int(QFile::permissions(path));
        seen.append(info.fileName());
    }
    // Guards against a walk that passes because it found too little: both databases and the backup
    // must have been among the entries checked.
    for (const QString &name : {u"data.db"_s, u"logs.db"_s, u"probe.zip"_s})
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " in " << seen.join(u' ').toStdString();

    // the first administrator's sign-in stays out of the data folder and so out of every backup
    EXPECT_FALSE(QFile::exists(data + u"/admin-password"_s));
    QFile zip(data + u"/backups/probe.zip"_s);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    // A ZIP archive keeps its entry names uncompressed, so searching the raw bytes finds them
    // without unpacking. Finding data.db shows that the search works, which gives the absence of
    // admin-password its meaning.
    EXPECT_TRUE(bytes.contains("data.db"));
    EXPECT_FALSE(bytes.contains("admin-password"));
}

TEST_F(Installation, TheFirmsNameAndAddressComeFromTheEnvironmentOnTheFirstStart)
{
    // The variables are passed when a new private server starts, and the values are then read back
    // through the settings route, so the test covers what the server took over and not merely what
    // it was given.
    PrivateServer named(
        {u"BRANTEL_APP_NAME=Containerdienst Muster GmbH"_s, u"BRANTEL_APP_URL=https://brantel.example.de"_s});
    ASSERT_TRUE(named.ok());
    const auto meta = named.admin("GET", u"/api/settings"_s).object().value(u"meta"_s).toObject();
    EXPECT_EQ(meta.value(u"appName"_s).toString(), u"Containerdienst Muster GmbH"_s);
    EXPECT_EQ(meta.value(u"appUrl"_s).toString(), u"https://brantel.example.de"_s);
}
