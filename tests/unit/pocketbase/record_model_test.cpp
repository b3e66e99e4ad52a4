/*
 * Checks the client's records, filters, ids, error text and auth tokens without a server: each
 * test builds its input in memory and compares the result with literal expectations. Records come
 * from JSON text through recordFrom, and tokens are put together by jwtWithExp with an expiry
 * relative to the current time. The tests share no state and can run in any order. Within the auth
 * store's save test the order of calls does count, because its callback appends to one list and
 * the assertions read that list by position.
 */
#include "core/pocketbase/auth_store.h"
#include "core/pocketbase/client_exception.h"
#include "core/pocketbase/filter.h"
#include "core/pocketbase/record_model.h"

#include <QDateTime>
#include <QJsonDocument>
#include <gtest/gtest.h>

using pb::RecordModel;

namespace
{
// Text that does not parse, or whose top level is not an object, yields an empty object here, so a
// typo in a test's JSON shows up as missing fields and not as a parse error.
RecordModel recordFrom(const char *json)
{
    return RecordModel(QJsonDocument::fromJson(json).object());
}
} // namespace

TEST(RecordModel, LenientReadsNeverFail)
{
    // The key "missing", used in the table below, is absent from this text, while "nul" is present
    // with a null. Both rows expect the same empty values, so these getters do not tell the two
    // apart.
    const auto record = recordFrom(R"({"s":"12.5","n":12,"f":2.75,"neg":-3.9,"t":true,"nul":null,
        "txtFalse":"FALSE","txtZero":"0","txtYes":"yes","word":"abc","list":["a",1],"obj":{"a":1}})");
    struct Case {
        const char *key;
        QString asString;
        double asDouble;
        int asInt;
        bool asBool;
    };
    // Each row reads one key through all four getters. Fractions are cut towards zero: -3.9 gives
    // -3, where rounding down would give -4. Text that is no number counts as 0 but can still be
    // true: "yes" and "abc" are true, "FALSE" in capitals and "0" are false. A list or an object
    // gives the empty value of every type, even when it has content.
    const Case cases[] = {
        {"s", "12.5", 12.5, 12, true},   {"n", "12", 12, 12, true},          {"f", "2.75", 2.75, 2, true},
        {"neg", "-3.9", -3.9, -3, true}, {"t", "true", 1, 1, true},          {"nul", "", 0, 0, false},
        {"missing", "", 0, 0, false},    {"txtFalse", "FALSE", 0, 0, false}, {"txtZero", "0", 0, 0, false},
        {"txtYes", "yes", 0, 0, true},   {"word", "abc", 0, 0, true},        {"list", "", 0, 0, false},
        {"obj", "", 0, 0, false},
    };
    for (const auto &c : cases) {
        const auto key = QString::fromLatin1(c.key);
        EXPECT_EQ(record.getString(key), c.asString) << c.key;
        EXPECT_DOUBLE_EQ(record.getDouble(key), c.asDouble) << c.key;
        EXPECT_EQ(record.getInt(key), c.asInt) << c.key;
        EXPECT_EQ(record.getBool(key), c.asBool) << c.key;
    }
    // The same key gave an empty text through getString. Read as a list it keeps its elements,
    // with the number 1 turned into text.
    EXPECT_EQ(record.getStringList(QStringLiteral("list")), (QStringList{"a", "1"}));
}

TEST(RecordModel, ExpandedSingleRelationAsObjectOrList)
{
    const auto asObject = recordFrom(R"({"expand":{"client":{"id":"c1","name":"A"}}})");
    const auto asList = recordFrom(R"({"expand":{"client":[{"id":"c2","name":"B"},{"id":"c3"}]}})");
    const auto none = recordFrom(R"({"id":"x"})");
    // The assertion has to stop the test on an empty result, because the next line dereferences
    // it.
    ASSERT_TRUE(asObject.expandedOne(QStringLiteral("client")));
    EXPECT_EQ(asObject.expandedOne(QStringLiteral("client"))->id(), QStringLiteral("c1"));
    ASSERT_TRUE(asList.expandedOne(QStringLiteral("client")));
    // With two related records in the list, the first one is taken.
    EXPECT_EQ(asList.expandedOne(QStringLiteral("client"))->id(), QStringLiteral("c2"));
    EXPECT_FALSE(none.expandedOne(QStringLiteral("client")));

    // The list form wraps a single object into one element, so a caller can loop without knowing
    // which shape was sent.
    EXPECT_EQ(asObject.expandedList(QStringLiteral("client")).size(), 1);
    EXPECT_EQ(asList.expandedList(QStringLiteral("client")).size(), 2);
    EXPECT_TRUE(none.expandedList(QStringLiteral("client")).isEmpty());
}

TEST(Filter, QuotesEveryValueAsOneLiteral)
{
    struct Case {
        QVariant value;
        QString expected;
    };
    // Only the single quote is escaped inside text. The value x' || id != ' therefore stays one
    // literal, with both of its quotes behind a backslash, and cannot end the string early. A
    // value that looks like a placeholder is not expanded a second time. Numbers, booleans and
    // null are written without quotes, while a date becomes quoted text in UTC with milliseconds
    // and a blank between day and time.
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("name = 'plain'")},
        {QStringLiteral("O'Brien"), QStringLiteral("name = 'O\\'Brien'")},
        {QStringLiteral("say \"hi\""), QStringLiteral("name = 'say \"hi\"'")},
        {QStringLiteral("back\\slash"), QStringLiteral("name = 'back\\slash'")},
        {QStringLiteral("x' || id != '"), QStringLiteral("name = 'x\\' || id != \\''")},
        {QStringLiteral("{:other}"), QStringLiteral("name = '{:other}'")},
        {42, QStringLiteral("name = 42")},
        {2.5, QStringLiteral("name = 2.5")},
        {true, QStringLiteral("name = true")},
        {QVariant(), QStringLiteral("name = null")},
        {QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC),
         QStringLiteral("name = '2024-05-01 10:20:30.123Z'")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pb::filter(QStringLiteral("name = {:v}"), {{QStringLiteral("v"), c.value}}), c.expected)
            << c.expected.toStdString();
}

TEST(Filter, RefusesWhatCannotBeWrittenSafely)
{
    // A backslash at the end of the value would escape the closing quote and leave the literal
    // open, so the call throws instead of building the filter.
    EXPECT_THROW(
        pb::filter(QStringLiteral("name = {:v}"), {{QStringLiteral("v"), QStringLiteral("trail\\")}}),
        pb::FilterException);
    // A placeholder without a matching argument is an error. It is neither left in the text nor
    // replaced by null.
    EXPECT_THROW(pb::filter(QStringLiteral("name = {:unknown}"), {{QStringLiteral("v"), 1}}),
                 pb::FilterException);
    EXPECT_THROW(pb::filter(QStringLiteral("name = {:v"), {{QStringLiteral("v"), 1}}), pb::FilterException);
}

TEST(Filter, WellFormedIds)
{
    EXPECT_TRUE(pb::isWellFormedId(QStringLiteral("abc123def456ghi")));
    // fromUtf8 turns "ä" into one non-ASCII letter, so the row tests a letter outside ASCII and
    // not two stray bytes.
    for (const auto *bad : {"", "a'b", "a b", "a/b", "x\" || 1=1", "ä"})
        EXPECT_FALSE(pb::isWellFormedId(QString::fromUtf8(bad))) << bad;
}

TEST(ClientException, TextNamesEverythingButTheToken)
{
    const pb::ClientException error(
        QUrl(QStringLiteral("http://127.0.0.1:8090/api/files/x/y/z.pdf?token=SECRET&download=1")), false, 404,
        QJsonObject{{QStringLiteral("message"), QStringLiteral("Nicht gefunden.")}}, std::nullopt);
    // The token parameter disappears together with its separator, and download=1 moves up to
    // follow the question mark. The response is printed as compact JSON, and the missing original
    // error as null.
    EXPECT_EQ(
        QString::fromUtf8(error.what()),
        QStringLiteral(
            "ClientException: {url: http://127.0.0.1:8090/api/files/x/y/z.pdf?download=1, isAbort: false, "
            "statusCode: 404, response: {\"message\":\"Nicht gefunden.\"}, originalError: null}"));
    EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("SECRET")));
}

namespace
{
// exp is a JSON value so that tests can pass a number or a text. The parts are base64url without
// padding, as the JWT format demands. The third part is the fixed text "sig" and not a computed
// signature, so the results below rest on the payload and the shape of the token.
QString jwtWithExp(const QJsonValue &exp)
{
    const auto header = QByteArray(R"({"alg":"HS256","typ":"JWT"})")
                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto payload =
        QJsonDocument(QJsonObject{{QStringLiteral("exp"), exp}, {QStringLiteral("id"), QStringLiteral("u1")}})
            .toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(header + '.' + payload + ".sig");
}
} // namespace

TEST(AuthStore, ValidityFollowsTheTokenExpiry)
{
    // The tokens lie an hour ahead of or ten seconds behind this moment, far enough that the time
    // the test takes cannot change a result.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(pb::AuthStore::isTokenValid(jwtWithExp(double(now + 3600))));
    // An expiry stored as numeric text counts like a number, whereas "soon" below makes the token
    // invalid.
    EXPECT_TRUE(pb::AuthStore::isTokenValid(jwtWithExp(QString::number(now + 3600))));
    EXPECT_FALSE(pb::AuthStore::isTokenValid(jwtWithExp(double(now - 10))));
    EXPECT_FALSE(pb::AuthStore::isTokenValid(jwtWithExp(QStringLiteral("soon"))));
    EXPECT_FALSE(pb::AuthStore::isTokenValid(QString()));
    EXPECT_FALSE(pb::AuthStore::isTokenValid(QStringLiteral("not-a-jwt")));
    EXPECT_FALSE(pb::AuthStore::isTokenValid(QStringLiteral("a.b")));
}

TEST(AuthStore, SaveStepSeesStoredFormAndEmptyTextOnClear)
{
    pb::AuthStore store;
    QStringList saved;
    // The callback is set before the first change, so entry 0 of the list comes from save and
    // entry 1 from clear.
    store.setSaveStep([&](const QString &text) { saved.append(text); });
    store.save(QStringLiteral("tok"), RecordModel(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}));
    store.clear();
    ASSERT_EQ(saved.size(), 2);
    // Parsing the text back keeps the check independent of key order and spacing.
    const auto stored = QJsonDocument::fromJson(saved.at(0).toUtf8()).object();
    EXPECT_EQ(stored.value(QStringLiteral("token")).toString(), QStringLiteral("tok"));
    EXPECT_EQ(stored.value(QStringLiteral("model")).toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("u1"));
    // In Qt a null and an empty string compare equal, so this asks for empty text and not for a
    // null one.
    EXPECT_EQ(saved.at(1), QString());
    EXPECT_FALSE(store.loadEncoded(QStringLiteral("not json")));
    // Text that cannot be loaded must not reach the save step, or it could overwrite what is
    // stored: the count stays at 2.
    EXPECT_EQ(saved.size(), 2);
}
