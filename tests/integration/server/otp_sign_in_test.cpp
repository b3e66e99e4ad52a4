// Sign-in by one-time code as the hooks play it: the statuses the client maps to its messages, and
// the code's mail as the SMTP server on loopback receives it.
#include "server_api.h"

#include "support/hanging_server.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using servertest::call;
using testsupport::TestServer;

// Adds nothing to its base. Tests that can live with the default settings use the shared server
// and keep apart by creating their own user, while a test that changes a lifetime, a limit or the
// mail timeout starts a PrivateServer, so its settings cannot disturb the others.
class OtpSignIn : public servertest::ServerTest
{
};

namespace
{

const QString requestOtp = u"/api/collections/users/request-otp"_s;
const QString authWithOtp = u"/api/collections/users/auth-with-otp"_s;

// Asks for a code and returns the id that tryCode needs with it. A refused request is reported but
// does not stop the test, because a gtest ASSERT cannot be used in a function that returns a
// value; the result is then an empty string. A test that expects a refusal therefore uses call
// directly.
QString requestCode(TestServer &server, const QString &email)
{
    // Cleared before the request, so that what readOtp or mailsTo finds afterwards belongs to this
    // request and not to an earlier one.
    server.clearOtp(email);
    const auto answer = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, email}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.object().value(u"otpId"_s).toString();
}

// The code travels in the password field. The status is left to the caller, since the tests expect
// 200, 400, 401 or 403 depending on the state of the code.
testsupport::HttpResult tryCode(TestServer &server, const QString &otpId, const QString &code)
{
    return call(server, "POST", authWithOtp, QJsonObject{{u"otpId"_s, otpId}, {u"password"_s, code}});
}

// Another code of six digits.
QString wrongCode(const QString &code)
{
    QString wrong = code;
    // Adding one modulo ten changes the first digit and keeps it a digit: 123456 becomes 223456,
    // and 923456 becomes 023456. The code must not be empty, as its first character is read and
    // replaced.
    wrong[0] = QChar(u'0' + (code.at(0).digitValue() + 1) % 10);
    return wrong;
}

} // namespace

TEST_F(OtpSignIn, CodeRequestForAnAddressWithoutUserIsNotFound)
{
    auto &server = TestServer::shared();
    // The first address is new in each run, so no user can have it; the second is empty and must
    // get the same answer.
    for (const QString &email : {u"niemand-%1@brantel.test"_s.arg(testsupport::unique()), QString()}) {
        const auto answer = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, email}});
        EXPECT_EQ(answer.status, 404) << email.toStdString() << ": " << answer.body.toStdString();
    }
}

TEST_F(OtpSignIn, RightCodeSignsInOnceAndIsThenRefused)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"driver"_s);
    const auto otpId = requestCode(server, user.email);
    ASSERT_FALSE(otpId.isEmpty());
    const auto code = server.readOtp(user.email);
    EXPECT_TRUE(QRegularExpression(u"^[0-9]{6}$"_s).match(code).hasMatch()) << code.toStdString();

    const auto signedIn = tryCode(server, otpId, code);
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    const auto record = signedIn.object().value(u"record"_s).toObject();
    EXPECT_EQ(record.value(u"id"_s).toString(), user.id);
    EXPECT_EQ(record.value(u"role"_s).toString(), u"driver"_s);

    // the token is a real sign-in
    const auto token = signedIn.object().value(u"token"_s).toString();
    const auto refreshed = call(server, "POST", u"/api/collections/users/auth-refresh"_s, {}, token);
    EXPECT_EQ(refreshed.status, 200) << refreshed.body.toStdString();

    // The same id and code as before. The answer is the 400 that an unknown id gets, not a status
    // of its own for used codes.
    const auto again = tryCode(server, otpId, code);
    EXPECT_EQ(again.status, 400) << again.body.toStdString();
    // a used code is deleted, not kept
    EXPECT_EQ(servertest::count(server, u"otp_codes"_s, u"user='%1'"_s.arg(user.id)), 0);
}

TEST_F(OtpSignIn, UnknownCodeRequestIsRefused)
{
    auto &server = TestServer::shared();
    // The code sent with both ids is well formed, so the refusal comes from the id: one that was
    // never issued and an empty one.
    for (const QString &otpId : {u"unbekannt000000"_s, QString()}) {
        const auto answer = tryCode(server, otpId, u"123456"_s);
        EXPECT_EQ(answer.status, 400) << otpId.toStdString() << ": " << answer.body.toStdString();
    }
}

TEST_F(OtpSignIn, FiveWrongCodesLockTheRequestEvenForTheRightCode)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"worker"_s);
    const auto otpId = requestCode(server, user.email);
    const auto code = server.readOtp(user.email);

    for (int attempt = 1; attempt <= 5; ++attempt) {
        // The same wrong code is sent each time, so repeating a guess has to count as another
        // attempt. The fifth attempt still gets 400; the lock only shows at the sixth, where even
        // the right code gets 403.
        const auto answer = tryCode(server, otpId, wrongCode(code));
        EXPECT_EQ(answer.status, 400) << "attempt " << attempt << ": " << answer.body.toStdString();
    }
    const auto locked = tryCode(server, otpId, code);
    EXPECT_EQ(locked.status, 403) << locked.body.toStdString();

    // a fresh request starts over
    const auto otherId = requestCode(server, user.email);
    // The request stands in a statement of its own because the code may only be read once the new
    // mail is there, and C++ does not fix the order in which arguments are evaluated.
    EXPECT_EQ(tryCode(server, otherId, server.readOtp(user.email)).status, 200);
}

TEST_F(OtpSignIn, ExpiredCodeIsRefusedAndRemoved)
{
    // A lifetime of one second lets the test wait for the real expiry.
    testsupport::PrivateServer server({u"OTP_TTL_SECONDS=1"_s});
    ASSERT_TRUE(server.ok());
    const auto user = server.createUser(u"driver"_s);
    const auto otpId = requestCode(server, user.email);
    const auto code = server.readOtp(user.email);
    // until the clock has passed the end the server stored for the code
    const QDateTime expires = QDateTime::fromString(
        server.getRecord(u"otp_codes"_s, otpId).value(u"expires"_s).toString().replace(u' ', u'T'),
        Qt::ISODateWithMs);
    // Qt sorts an invalid date before all valid ones, so without this check the wait below would
    // end at once and the code could still be valid.
    ASSERT_TRUE(expires.isValid());
    ASSERT_TRUE(
        testsupport::waitFor([&] { return QDateTime::currentDateTimeUtc() > expires.addMSecs(50); }, 5000));

    // The first attempt after the end gets 401 and removes the code, so the second finds nothing
    // and gets the 400 of an unknown id.
    const auto expired = tryCode(server, otpId, code);
    EXPECT_EQ(expired.status, 401) << expired.body.toStdString();
    const auto removed = tryCode(server, otpId, code);
    EXPECT_EQ(removed.status, 400) << removed.body.toStdString();
}

TEST_F(OtpSignIn, ExpiredCodesOfOthersAreDeletedByLaterRequests)
{
    // The limit of requests is raised because the wait below sends one on every poll.
    testsupport::PrivateServer server({u"OTP_TTL_SECONDS=1"_s, u"OTP_MAX_REQUESTS=1000"_s});
    ASSERT_TRUE(server.ok());
    const auto left = server.createUser(u"driver"_s);
    const auto other = server.createUser(u"worker"_s);
    const auto otpId = requestCode(server, left.email);
    const auto code = server.readOtp(left.email);
    const auto leftCodes = [&] {
        return servertest::count(server, u"otp_codes"_s, u"user='%1'"_s.arg(left.id));
    };
    // Without this, a count of zero later could also mean that the code was never stored.
    ASSERT_EQ(leftCodes(), 1);

    // the abandoned code goes once it is well past its lifetime, with the next request of anybody
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            // Sent for the other user, so that the deletion cannot come from a new request by the
            // owner of the code. The status does not matter here, only the count.
            call(server, "POST", requestOtp, QJsonObject{{u"email"_s, other.email}});
            return leftCodes() == 0;
        },
        15000));
    // 400 and not 401: the code is already gone, so this attempt is not the one that finds it
    // expired.
    EXPECT_EQ(tryCode(server, otpId, code).status, 400);
}

TEST_F(OtpSignIn, TheRequestLimitIsAServerSettingAndEndsWithItsWindow)
{
    testsupport::PrivateServer server({u"OTP_MAX_REQUESTS=2"_s, u"OTP_REQUEST_WINDOW_SECONDS=1"_s});
    ASSERT_TRUE(server.ok());
    const auto user = server.createUser(u"driver"_s);
    for (int i = 0; i < 2; ++i)
        requestCode(server, user.email);
    const auto refused = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, user.email}});
    EXPECT_EQ(refused.status, 429) << refused.body.toStdString();

    // Kept outside the lambda so that a timeout can report the last status received.
    int status = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            status = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, user.email}}).status;
            return status == 200;
        },
        15000))
        << status;
}

TEST_F(OtpSignIn, TheCodeArrivesByMailFromTheServersSenderAndStaysOutOfItsLog)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"dispatcher"_s);
    const auto otpId = requestCode(server, user.email);
    const auto mails = server.mailsTo(user.email);
    ASSERT_EQ(mails.size(), 1);
    const auto &mail = mails.first();
    EXPECT_EQ(mail.value(u"subject"_s).toString(), u"Ihr Anmeldecode für Brantel"_s);
    EXPECT_EQ(mail.value(u"from"_s).toString(), u"Kieswerk Test <waage@brantel.test>"_s);
    EXPECT_EQ(mail.value(u"rcpt_to"_s).toArray(), QJsonArray{user.email});
    const QString text = mail.value(u"text"_s).toString();
    const auto code = server.readOtp(user.email);
    EXPECT_TRUE(text.contains(u"Ihr Anmeldecode für Brantel: "_s + code)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Der Code gilt 5 Minuten"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Falls Sie keinen Code angefordert haben, ignorieren Sie diese E-Mail."_s));

    // Signing in comes before the log is read, so the check covers both the request and the use of
    // the code.
    EXPECT_EQ(tryCode(server, otpId, code).status, 200);
    QFile log(server.dataDir() + u"/../server.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains(code.toUtf8())) << "whoever reads the log must not find the code";
}

TEST_F(OtpSignIn, ACodeTheMailServerRefusedDoesNotCountAndTheEarlierCodeStillSignsIn)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"driver"_s);
    const auto earlierId = requestCode(server, user.email);
    const auto earlierCode = server.readOtp(user.email);

    server.refuseMailTo(user.email);
    // more refusals than the limit of requests: none of them counts
    for (int i = 0; i < 6; ++i) {
        // Not requestCode, which would expect 200 and clear the earlier mail that is counted
        // below.
        const auto refused = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, user.email}});
        EXPECT_EQ(refused.status, 502) << refused.body.toStdString();
        EXPECT_EQ(refused.object().value(u"message"_s).toString(),
                  u"Der Anmeldecode konnte nicht zugestellt werden."_s);
    }
    server.refuseMailTo(user.email, false);
    // Only the first, delivered request is counted; the six refused ones leave no trace.
    EXPECT_EQ(servertest::count(server, u"otp_requests"_s, u"user='%1'"_s.arg(user.id)), 1);
    EXPECT_EQ(server.mailsTo(user.email).size(), 1);
    EXPECT_EQ(tryCode(server, earlierId, earlierCode).status, 200);
}

TEST_F(OtpSignIn, AMailServerThatIsDownOrHangsGivesTheGermanMessageWithinTheLimitAndNothingCounts)
{
    testsupport::PrivateServer server({u"MAIL_TIMEOUT_SECONDS=2"_s});
    ASSERT_TRUE(server.ok());
    const auto user = server.createUser(u"worker"_s);
    testsupport::HangingServer hanging;
    // Listening without a port number lets the system pick a free one. The probe closes when the
    // lambda returns, so the number is left with nobody listening on it.
    const int closed = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return int(probe.serverPort());
    }();
    // Two ways to fail: the closed port refuses the connection, the hanging server takes it and
    // gives no answer. Both must end in 503, unlike the 502 for a recipient the mail server
    // rejects.
    for (const int port : {closed, int(hanging.url().port())}) {
        server.setSmtpPort(port);
        QElapsedTimer clock;
        clock.start();
        const auto answer = call(server, "POST", requestOtp, QJsonObject{{u"email"_s, user.email}});
        EXPECT_EQ(answer.status, 503) << port << ": " << answer.body.toStdString();
        EXPECT_EQ(answer.object().value(u"message"_s).toString(),
                  u"Der Anmeldecode konnte nicht zugestellt werden."_s);
        EXPECT_LT(clock.elapsed(), 10000) << "the wait for the mail server is bounded";
        EXPECT_EQ(servertest::count(server, u"otp_requests"_s, u"user='%1'"_s.arg(user.id)), 0);
        EXPECT_EQ(servertest::count(server, u"otp_codes"_s, u"user='%1'"_s.arg(user.id)), 0);
    }
    // Shows that the second round failed by waiting and not because the port was out of reach.
    EXPECT_GE(hanging.held(), 1) << "the server did reach the hanging mail server";

    // Port 0 brings back the mail server that readOtp reads from, so the last sign-in proves that
    // the failures left the user free to try again.
    server.setSmtpPort(0);
    const auto otpId = requestCode(server, user.email);
    EXPECT_EQ(tryCode(server, otpId, server.readOtp(user.email)).status, 200);
}

TEST_F(OtpSignIn, AMailServerThatStallsAfterTakingTheMailIsWaitedForWithinTheLimit)
{
    testsupport::PrivateServer server({u"MAIL_TIMEOUT_SECONDS=2"_s});
    ASSERT_TRUE(server.ok());
    testsupport::StallingMailServer stalling;
    server.setSmtpPort(stalling.port());
    // seven code requests at once, as many as once had no answer after 40 s
    QList<testsupport::TestUser> users;
    QList<servertest::Request> requests;
    for (int i = 0; i < 7; ++i) {
        users.append(server.createUser(u"worker"_s));
        requests.append({"POST", requestOtp, QJsonObject{{u"email"_s, users.last().email}}, {}});
    }
    QElapsedTimer clock;
    clock.start();
    const auto answers = servertest::parallel(server, requests);
    // Twice the limit of 2 s is 4 s. Seven sends one after another at that length would take 28 s,
    // so the bound also fails if the requests wait for each other.
    EXPECT_LT(clock.elapsed(), 15000) << "the whole send is bounded (twice the mail limit)";
    EXPECT_GE(stalling.stalled(), 1) << "the mail server took mails and stalled";
    // Answers are matched to users by index, in the order in which the requests were added.
    for (int i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers.at(i).status, 503) << answers.at(i).body.toStdString();
        EXPECT_EQ(answers.at(i).object().value(u"message"_s).toString(),
                  u"Der Anmeldecode konnte nicht zugestellt werden."_s);
        EXPECT_EQ(servertest::count(server, u"otp_requests"_s, u"user='%1'"_s.arg(users.at(i).id)), 0);
        EXPECT_EQ(servertest::count(server, u"otp_codes"_s, u"user='%1'"_s.arg(users.at(i).id)), 0);
    }

    // the limit of code requests is as it was: a code that was not delivered does not count
    stalling.drop();
    server.setSmtpPort(0);
    for (const auto &user : users) {
        const auto otpId = requestCode(server, user.email);
        EXPECT_EQ(tryCode(server, otpId, server.readOtp(user.email)).status, 200);
    }
}

TEST_F(OtpSignIn, TheServersBuiltInMailRoutesRefuse)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(u"admin"_s);
    const QString token = server.signIn(user.email).value(u"token"_s).toString();
    // Cleared after the sign-in, so that a mail sent for it is not taken for one from the routes
    // below.
    server.clearOtp(user.email);
    for (const char *route : {"request-verification", "confirm-verification", "request-password-reset",
                              "confirm-password-reset", "request-email-change", "confirm-email-change"}) {
        // One body carries the fields for all six routes, and the token is that of a signed-in
        // admin, so a missing field or missing sign-in cannot be the reason for the 403.
        const QJsonObject body{{u"email"_s, user.email},
                               {u"newEmail"_s, QString(u"neu-"_s + user.email)},
                               {u"token"_s, u"x"_s},
                               {u"password"_s, u"geheim123456"_s},
                               {u"passwordConfirm"_s, u"geheim123456"_s}};
        const auto answer =
            call(server, "POST", u"/api/collections/users/"_s + QString::fromLatin1(route), body, token);
        EXPECT_EQ(answer.status, 403) << route << ": " << answer.body.toStdString();
        EXPECT_EQ(servertest::messageOf(answer),
                  u"Diese Funktion gibt es hier nicht: Die Anmeldung geht nur mit einem Code per E-Mail."_s);
    }
    // The new address is checked as well, since a change of address could write to either one.
    EXPECT_TRUE(server.mailsTo(user.email).isEmpty());
    EXPECT_TRUE(server.mailsTo(u"neu-"_s + user.email).isEmpty());
}
