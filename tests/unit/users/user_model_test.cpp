/*
 * Checks how a user is read from a record and written back for a form. Reading is lenient for
 * role, name and e-mail, which fall back to driver or empty texts, but strict for the two
 * timestamps, where a bad value throws. For this reason the records meant to succeed all carry a
 * valid created and updated.
 */
#include "features/users/data/models/user_model.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{
pb::RecordModel recordFrom(const char *json)
{
    return pb::RecordModel(QJsonDocument::fromJson(json).object());
}
} // namespace

TEST(UserModel, RoleReadsAsDriverUnlessItIsAWireStringExactly)
{
    // Matching is exact, case included: "Admin" is not admin. Anything unknown, empty, null or
    // missing becomes driver.
    const struct {
        const char *json;
        UserRole role;
    } cases[] = {
        {R"("role":"admin",)", UserRole::admin},
        {R"("role":"dispatcher",)", UserRole::dispatcher},
        {R"("role":"worker",)", UserRole::worker},
        {R"("role":"Admin",)", UserRole::driver},
        {R"("role":"",)", UserRole::driver},
        {R"("role":null,)", UserRole::driver},
        {"", UserRole::driver},
    };
    for (const auto &c : cases) {
        // Each fragment brings its own trailing comma, so the empty one still leaves valid JSON
        // when spliced in between.
        const QByteArray json =
            QByteArray(R"({"id":"u1",)") + c.json +
            R"("created":"2024-05-01 12:30:00.000Z","updated":"2024-05-02 08:00:00.000Z"})";
        EXPECT_EQ(UserModel::fromRecord(recordFrom(json.constData())).role, c.role) << c.json;
    }
}

TEST(UserModel, ReadsTheRecordAndWritesTheFormKeys)
{
    // The two timestamps use different separators, a blank and a T, and both must be read as UTC.
    const auto user = UserModel::fromRecord(recordFrom(
        R"({"id":"abc","name":"Erika","email":"e@x.test","role":"worker","verified":true,
            "created":"2024-05-01 12:30:00.000Z","updated":"2024-05-02T08:00:00Z"})"));
    EXPECT_EQ(user.id, u"abc"_s);
    EXPECT_EQ(user.name, u"Erika"_s);
    EXPECT_EQ(user.created, QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC));
    EXPECT_EQ(user.updated, QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC));
    // Only the three form keys are written. The id, the verified flag and the timestamps stay out.
    EXPECT_EQ(user.toJson(),
              (QJsonObject{{u"name"_s, u"Erika"_s}, {u"email"_s, u"e@x.test"_s}, {u"role"_s, u"worker"_s}}));

    // missing name and e-mail read as empty texts
    const auto bare = UserModel::fromRecord(
        recordFrom(R"({"created":"2024-05-01 12:30:00.000Z","updated":"2024-05-01 12:30:00.000Z"})"));
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.email, QString());
}

TEST(UserModel, MissingOrUnreadableTimestampFailsTheRead)
{
    // One timestamp is valid in each record while the other is missing, a word or empty, so either
    // of them is enough to fail the read.
    const char *cases[] = {
        R"({"updated":"2024-05-01 12:30:00.000Z"})",
        R"({"created":"2024-05-01 12:30:00.000Z"})",
        R"({"created":"gestern","updated":"2024-05-01 12:30:00.000Z"})",
        R"({"created":"2024-05-01 12:30:00.000Z","updated":""})",
    };
    for (const char *json : cases)
        EXPECT_THROW(UserModel::fromRecord(recordFrom(json)), std::invalid_argument) << json;
}
