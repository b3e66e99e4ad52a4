// Collection rules and guards of the record API, seen by users of each role.
#include "server_api.h"
#include "support/weighing_receipt_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::at;
using servertest::call;
using servertest::records;
using testsupport::TestServer;

class AccessRules : public servertest::ServerTest
{
};

namespace
{

// Reads as the server administrator, so the result does not depend on a role's rights. Without a
// settings record the id is empty, which the callers check first.
QString settingsId(TestServer &server)
{
    return at(server.admin("GET", records(u"app_settings"_s)).json(), u"items.0.id"_s).toString();
}

// A complete body with a new address on each call, so that the answer depends on who sends it and
// not on a missing field or a duplicate address.
QJsonObject newUser(const QString &role)
{
    return {{u"email"_s, QString(testsupport::unique(u"neu"_s) + u"@brantel.test"_s)},
            {u"role"_s, role},
            {u"password"_s, u"Kennwort-1234567"_s},
            {u"passwordConfirm"_s, u"Kennwort-1234567"_s}};
}

} // namespace

TEST_F(AccessRules, NothingIsReadableWithoutSignIn)
{
    auto &server = TestServer::shared();
    for (const QString &collection : {u"clients"_s, u"users"_s, u"app_settings"_s}) {
        const auto list = call(server, "GET", records(collection));
        // The default of -1 keeps an answer without totalItems, such as an error body, from
        // passing as an empty list.
        EXPECT_EQ(list.object().value(u"totalItems"_s).toInt(-1), 0)
            << collection.toStdString() << ": " << list.body.toStdString();
    }
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // Here even a signed-in user is refused outright, with 403 instead of an empty list.
    EXPECT_EQ(call(server, "GET", records(u"otp_codes"_s), {}, driver.token).status, 403);
}

// A refused update or delete answers 404 and a refused create 400, so the status alone does not
// tell a missing right from a missing record. The admin's requests at the end show that the same
// calls work with the right role.
TEST_F(AccessRules, OnlyAdminsWriteSettingsAndUsers)
{
    auto &server = TestServer::shared();
    const QString id = settingsId(server);
    ASSERT_FALSE(id.isEmpty());
    const QJsonObject port{{u"scale_port"_s, 4711}};

    const auto dispatcher = servertest::signInAs(server, u"dispatcher"_s);
    const auto settings = call(server, "PATCH", records(u"app_settings"_s, id), port, dispatcher.token);
    EXPECT_EQ(settings.status, 404) << settings.body.toStdString();
    // Read back from the server, because the refusal must also have left the stored value alone.
    EXPECT_NE(server.getRecord(u"app_settings"_s, id).value(u"scale_port"_s).toInt(), 4711);
    const auto user = call(server, "POST", records(u"users"_s), newUser(u"driver"_s), dispatcher.token);
    EXPECT_EQ(user.status, 400) << user.body.toStdString();
    // The target is a different user, so the ban on deleting oneself cannot be what refuses the
    // dispatcher.
    const auto other = server.createUser(u"driver"_s);
    EXPECT_EQ(call(server, "DELETE", records(u"users"_s, other.id), {}, dispatcher.token).status, 404);

    // the stored port goes back unchanged: other tests share this record
    const auto admin = servertest::signInAs(server, u"admin"_s);
    const QJsonObject same{{u"scale_port"_s, server.getRecord(u"app_settings"_s, id).value(u"scale_port"_s)}};
    const auto adminSettings = call(server, "PATCH", records(u"app_settings"_s, id), same, admin.token);
    EXPECT_EQ(adminSettings.status, 200) << adminSettings.body.toStdString();
    EXPECT_EQ(call(server, "POST", records(u"users"_s), newUser(u"driver"_s), admin.token).status, 200);
}

// Two checks meet here. The collection rules answer 404 to a user without the right, while the
// guard for one's own account answers 403 with a German message to an admin who does have it.
TEST_F(AccessRules, NobodyChangesTheirOwnRoleOrDeletesThemselves)
{
    auto &server = TestServer::shared();
    const auto admin = servertest::signInAs(server, u"admin"_s);
    const QString self = records(u"users"_s, admin.user.id);

    // refused in German, whatever sent it
    const auto demote = call(server, "PATCH", self, QJsonObject{{u"role"_s, u"driver"_s}}, admin.token);
    EXPECT_EQ(demote.status, 403) << demote.body.toStdString();
    EXPECT_EQ(servertest::messageOf(demote), u"Die eigene Rolle kann nicht geändert werden."_s);
    EXPECT_EQ(server.getRecord(u"users"_s, admin.user.id).value(u"role"_s).toString(), u"admin"_s);
    const auto removed = call(server, "DELETE", self, {}, admin.token);
    EXPECT_EQ(removed.status, 403) << removed.body.toStdString();
    EXPECT_EQ(servertest::messageOf(removed), u"Das eigene Benutzerkonto kann nicht gelöscht werden."_s);
    // Finding the same id again shows that the refused delete left the account in place.
    EXPECT_EQ(servertest::idOf(server.getRecord(u"users"_s, admin.user.id)), admin.user.id);
    // a record that is not there is still not found
    EXPECT_EQ(call(server, "DELETE", records(u"users"_s, u"keinnutzer00000"_s), {}, admin.token).status, 404);

    // the user form sends the role along with every save: unchanged, it is no change
    const QJsonObject form{
        {u"name"_s, u"Erika Neumann"_s}, {u"email"_s, admin.user.email}, {u"role"_s, u"admin"_s}};
    // The role in the form equals the stored one, so the guard must compare values and not merely
    // object to the field being sent.
    const auto saved = call(server, "PATCH", self, form, admin.token);
    EXPECT_EQ(saved.status, 200) << saved.body.toStdString();

    // another user's role is the admin's to change; a non-admin cannot touch even their own record
    const auto driver = servertest::signInAs(server, u"driver"_s);
    const QString driverPath = records(u"users"_s, driver.user.id);
    const auto promote =
        call(server, "PATCH", driverPath, QJsonObject{{u"role"_s, u"admin"_s}}, driver.token);
    // The rule refuses the driver with 404 before the guard's 403 comes into play.
    EXPECT_EQ(promote.status, 404) << promote.body.toStdString();
    const auto changed =
        call(server, "PATCH", driverPath, QJsonObject{{u"role"_s, u"worker"_s}}, admin.token);
    EXPECT_EQ(changed.object().value(u"role"_s).toString(), u"worker"_s) << changed.body.toStdString();
}

TEST_F(AccessRules, ASecondSettingsRecordIsRefused)
{
    auto &server = TestServer::shared();
    // Without an existing record the requests below would create the first one, not a second.
    ASSERT_FALSE(settingsId(server).isEmpty());
    const QJsonObject second{{u"scale_ip"_s, u"127.0.0.1"_s}, {u"scale_port"_s, 1234}};
    // The driver may not write settings at all, but the admin may change them. The admin's 400 is
    // therefore the one that shows the limit to a single record.
    for (const QString &role : {u"driver"_s, u"admin"_s}) {
        const auto user = servertest::signInAs(server, role);
        const auto answer = call(server, "POST", records(u"app_settings"_s), second, user.token);
        EXPECT_EQ(answer.status, 400) << role.toStdString() << ": " << answer.body.toStdString();
    }
    EXPECT_EQ(server.admin("GET", records(u"app_settings"_s)).object().value(u"totalItems"_s).toInt(), 1);
}

// The stored weighing_checkout is what sets a receipt apart from the ordinary offer at the end,
// which the same dispatcher may change and delete.
TEST_F(AccessRules, AWeighingReceiptOfferCanNeitherBeChangedNorDeleted)
{
    auto &server = TestServer::shared();
    const auto dispatcher = servertest::signInAs(server, u"dispatcher"_s);
    const QJsonObject checkout = testsupport::receiptMap();
    const auto receiptId =
        server.createRecord(u"offers"_s, {{u"title"_s, u"Wiegeschein"_s}, {u"weighing_checkout"_s, checkout}})
            .value(u"id"_s)
            .toString();
    const QString receipt = records(u"offers"_s, receiptId);

    // Clearing the very field that marks the receipt must be refused too, so the guard has to go
    // by the stored record. Going by the sent body, it would see an ordinary offer.
    const auto change = call(server, "PATCH", receipt,
                             QJsonObject{{u"weighing_checkout"_s, QJsonValue::Null}}, dispatcher.token);
    EXPECT_EQ(change.status, 400);
    EXPECT_EQ(change.object().value(u"message"_s).toString(),
              u"Ein Angebot aus einer Wiegung kann nicht geändert werden."_s);
    const auto remove = call(server, "DELETE", receipt, {}, dispatcher.token);
    EXPECT_EQ(remove.status, 400);
    EXPECT_EQ(remove.object().value(u"message"_s).toString(),
              u"Ein Angebot aus einer Wiegung kann nicht gelöscht werden."_s);
    // not even the server administrator, who passes every rule
    EXPECT_EQ(server.admin("DELETE", receipt).status, 400);
    // Compares the whole nested object, so a partial change of the checkout would show as well.
    EXPECT_EQ(server.getRecord(u"offers"_s, receiptId).value(u"weighing_checkout"_s).toObject(), checkout);

    // an ordinary offer: the office changes and deletes it, a driver does not
    const auto offerId =
        server.createRecord(u"offers"_s, {{u"title"_s, u"Angebot"_s}}).value(u"id"_s).toString();
    const QString offer = records(u"offers"_s, offerId);
    const auto driver = servertest::signInAs(server, u"driver"_s);
    // The driver goes first, while the offer still exists, so the 404 comes from the rule and not
    // from a missing record.
    EXPECT_EQ(call(server, "PATCH", offer, QJsonObject{{u"title"_s, u"x"_s}}, driver.token).status, 404);
    EXPECT_EQ(call(server, "PATCH", offer, QJsonObject{{u"title"_s, u"Neu"_s}}, dispatcher.token).status,
              200);
    // A successful delete answers 204, not the 200 of an update.
    EXPECT_EQ(call(server, "DELETE", offer, {}, dispatcher.token).status, 204);
}

// The admin is the strongest role a user can have in these tests, so a refusal here does not hinge
// on a missing role.
TEST_F(AccessRules, StockAndWeighingRecordsAreNeverDeletedThroughTheApi)
{
    auto &server = TestServer::shared();
    const auto admin = servertest::signInAs(server, u"admin"_s);
    for (const QString &collection :
         {u"weighing_records"_s, u"inventory_transactions"_s, u"number_plates"_s}) {
        QJsonObject body{{u"notes"_s, u"x"_s}};
        if (collection == u"inventory_transactions"_s) // by hand, only a checked movement is taken
            body = {{u"notes"_s, u"x"_s}, {u"transaction_type"_s, u"manual_add"_s}, {u"quantity_tons"_s, 1}};
        // Created with the server's own access, so that only the delete is put to the test and its
        // target surely exists.
        const auto id = server.createRecord(collection, body).value(u"id"_s).toString();
        const auto answer = call(server, "DELETE", records(collection, id), {}, admin.token);
        EXPECT_EQ(answer.status, 403) << collection.toStdString() << ": " << answer.body.toStdString();
    }
    // For this collection even creating a record is refused, with 403 and not the 400 that other
    // refused creates get.
    const auto legacy = call(server, "POST", records(u"legacy_transport_orders"_s),
                             QJsonObject{{u"client"_s, u"x"_s}}, admin.token);
    EXPECT_EQ(legacy.status, 403) << legacy.body.toStdString();
}
