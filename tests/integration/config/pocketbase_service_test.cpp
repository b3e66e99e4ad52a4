/*
 * Tests how a sign-in survives, or ends, between two starts of the app. Most tests write an entry
 * to the keyring first, then let the service initialize, and then compare three places that must
 * agree: the service's own answers, the keyring entry and the requests the proxy saw. The cases
 * differ in what the stored token meets: a server that accepts it, refuses it, cannot be reached
 * or never answers, or an expiry that can be read without asking. The last tests cover sign-in by
 * code with logout, and which server addresses are allowed.
 */
#include "core/config/pocketbase_service.h"
#include "core/storage/secure_store.h"
#include "support/hanging_server.h"
#include "support/recording_proxy.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

// Builds the text the service expects in the keyring: one JSON object with the token and the
// user's record under "model". Compact output gives the same text for the same input, so a test
// can compare the entry as a string.
QString storedForm(const QString &token, const QJsonObject &model)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("model"), model}})
            .toJson(QJsonDocument::Compact));
}

// Builds a token in JWT form, header.payload.signature, whose exp claim lies in the past. The
// signature is a dummy, which is enough for a test in which the token is never sent.
QString expiredToken()
{
    const auto part = [](const QByteArray &json) {
        // JWT parts use the URL alphabet of Base64 and leave out the padding.
        return QString::fromLatin1(
            json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256","typ":"JWT"})") + u'.' + part(R"({"exp":1700000000,"id":"u1"})") +
           QStringLiteral(".sig");
}

int refreshCount(const RecordingProxy &proxy)
{
    int count = 0;
    // Compares the beginning of the path, so a query string after it does not matter.
    for (const auto &request : proxy.requests())
        if (request.path.startsWith("/api/collections/users/auth-refresh"))
            ++count;
    return count;
}

// A session over the real keyring, under a service name of its own, talking through a recording proxy.
struct Session {
    // The unique service name keeps runs apart from each other and from a real sign-in on the same
    // machine. The store is shared with the service, so a test can still read the entry after the
    // service is gone.
    std::shared_ptr<KeychainSecureStore> store =
        std::make_shared<KeychainSecureStore>(QStringLiteral("BrantelTest-") + unique());
    // Declared before the service, so it is there when the constructor asks for its url and is
    // destroyed after the service.
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
    // A pointer, so that a test can end the service early while store and proxy live on.
    std::unique_ptr<PocketBaseService> service;

    // An empty url means the recording proxy. With an explicit one the requests bypass the proxy,
    // and its list says nothing about them.
    explicit Session(QUrl url = {})
    {
        service = std::make_unique<PocketBaseService>(url.isEmpty() ? proxy.url() : url, store);
    }
    // Removes the entry from the real keyring, also after a failed ASSERT, which leaves the test
    // by return. The destructor's body runs before the members go, so the store is still usable.
    ~Session() { await(store->remove(PocketBaseService::authKey)); }
    std::optional<QString> stored() { return await(store->read(PocketBaseService::authKey)); }
};

} // namespace

TEST(PocketBaseService, NoStoredSignInSendsNothing)
{
    Session session;
    await(session.service->initialize());
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_FALSE(session.service->currentUser());
    EXPECT_TRUE(session.proxy.requests().isEmpty());
    EXPECT_FALSE(session.stored());
}

// The entry has to be written before initialize(), which is what reads it. The second initialize()
// must not refresh again, hence a count of exactly 1.
TEST(PocketBaseService, ValidTokenIsRefreshedExactlyOnce)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("dispatcher"));
    const auto auth = server.signIn(user.email);
    Session session;
    await(session.store->write(PocketBaseService::authKey,
                               storedForm(auth.value(QStringLiteral("token")).toString(),
                                          auth.value(QStringLiteral("record")).toObject())));

    await(session.service->initialize());
    await(session.service->initialize()); // a second call does nothing
    EXPECT_EQ(refreshCount(session.proxy), 1);
    EXPECT_TRUE(session.service->isAuthenticated());
    ASSERT_TRUE(session.service->currentUser());
    EXPECT_EQ(session.service->currentUser()->id(), user.id);

    const auto stored = QJsonDocument::fromJson(session.stored().value_or(QString()).toUtf8()).object();
    // Compared with the token the service holds now, not with the one written above, because the
    // refresh may have brought a new one.
    EXPECT_EQ(stored.value(QStringLiteral("token")).toString(), session.service->authStore().token());
    EXPECT_EQ(stored.value(QStringLiteral("model")).toObject().value(QStringLiteral("role")).toString(),
              QStringLiteral("dispatcher"));
    EXPECT_FALSE(session.service->expiredAtStart());
}

// The token itself is valid, yet without an answer the service signs out and deletes the entry.
// expiredAtStart() stays false, which tells this case from a refused or outdated token.
TEST(PocketBaseService, UnreachableServerSignsOutAndDeletesTheEntry)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    const auto auth = server.signIn(user.email);
    // A loopback port on which no server is expected, so the connection fails instead of waiting.
    Session session(QUrl(QStringLiteral("http://127.0.0.1:1")));
    await(session.store->write(PocketBaseService::authKey,
                               storedForm(auth.value(QStringLiteral("token")).toString(),
                                          auth.value(QStringLiteral("record")).toObject())));
    await(session.service->initialize());
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_TRUE(session.service->authStore().token().isEmpty());
    EXPECT_FALSE(session.stored());
    EXPECT_FALSE(session.service->expiredAtStart()); // no answer is no expiry
}

// The opposite of the unreachable server: here the request is broken off by the app itself, so the
// entry has to stay for the next start.
TEST(PocketBaseService, EndingTheSessionDuringItsStartRefreshKeepsTheStoredSignIn)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    const auto auth = server.signIn(user.email);
    HangingServer hanging;
    Session session(hanging.url());
    const QString stored = storedForm(auth.value(QStringLiteral("token")).toString(),
                                      auth.value(QStringLiteral("record")).toObject());
    await(session.store->write(PocketBaseService::authKey, stored));

    // Kept as a future and not awaited, because the server holds the request and the call would
    // not finish by itself.
    auto starting = session.service->initialize();
    // The service may end only once the refresh has arrived at the server; earlier, the test might
    // not hit a running refresh at all.
    ASSERT_TRUE(waitFor([&] { return hanging.held() > 0; }));
    // the refresh is aborted by the session's end, which is no refusal of the sign-in
    session.service.reset();
    // initialize() has to finish even though its service no longer exists. Only then is the entry
    // read, so that a late delete would still be noticed.
    ASSERT_TRUE(waitFor([&] { return starting.isReady(); }));
    EXPECT_EQ(session.stored(), stored);
}

// The token's own expiry has not passed, so it takes the server to refuse it: one refresh is sent,
// unlike with an outdated token. PocketBase invalidates a user's earlier tokens when the password
// changes.
TEST(PocketBaseService, ATokenRefusedAtStartCountsAsExpired)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    const auto auth = server.signIn(user.email);
    const QString password = unique();
    ASSERT_EQ(
        server
            .admin("PATCH", QStringLiteral("/api/collections/users/records/") + user.id,
                   {{QStringLiteral("password"), password}, {QStringLiteral("passwordConfirm"), password}})
            .status,
        200);
    Session session;
    await(session.store->write(PocketBaseService::authKey,
                               storedForm(auth.value(QStringLiteral("token")).toString(),
                                          auth.value(QStringLiteral("record")).toObject())));
    await(session.service->initialize());
    EXPECT_EQ(refreshCount(session.proxy), 1);
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_TRUE(session.service->expiredAtStart());
    // Polls, because the entry may still be there for a moment after initialize() has finished.
    EXPECT_TRUE(waitFor([&] { return !session.stored(); }));
}

// An expired stored sign-in is ended at start, so that the next sign-in starts clean.
TEST(PocketBaseService, ExpiredTokenSignsOutWithoutARequest)
{
    Session session;
    const QJsonObject model{{QStringLiteral("id"), QStringLiteral("u1")},
                            {QStringLiteral("role"), QStringLiteral("admin")}};
    await(session.store->write(PocketBaseService::authKey, storedForm(expiredToken(), model)));
    await(session.service->initialize());
    // The expiry is read from the token itself, so there is no reason to ask the server.
    EXPECT_TRUE(session.proxy.requests().isEmpty());
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_TRUE(session.service->expiredAtStart());
    EXPECT_TRUE(session.service->authStore().token().isEmpty());
    EXPECT_FALSE(session.service->currentUser());
    EXPECT_FALSE(session.stored());
}

// Text that cannot be parsed counts as no sign-in, but it is not deleted: the entry must come back
// letter for letter.
TEST(PocketBaseService, TextThatIsNoJsonStartsSignedOutAndStaysStored)
{
    Session session;
    await(session.store->write(PocketBaseService::authKey, QStringLiteral("{kaputt")));
    await(session.service->initialize());
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_TRUE(session.proxy.requests().isEmpty());
    EXPECT_EQ(session.stored(), std::optional<QString>(QStringLiteral("{kaputt")));
}

// Starts from an empty keyring, so the entry checked after the sign-in can only come from
// authWithOtp().
TEST(PocketBaseService, SignInByCodeThenLogoutDeletesTheEntry)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("worker"));
    Session session;
    await(session.service->initialize());
    // Clears any earlier code first, so that readOtp() below finds the one belonging to this
    // request and its otpId.
    server.clearOtp(user.email);
    const auto otpId = await(session.service->requestOtp(user.email));
    const auto record = await(session.service->authWithOtp(otpId, server.readOtp(user.email)));
    EXPECT_EQ(record.id(), user.id);
    EXPECT_TRUE(session.service->isAuthenticated());
    const auto stored = QJsonDocument::fromJson(session.stored().value_or(QString()).toUtf8()).object();
    EXPECT_EQ(stored.value(QStringLiteral("model")).toObject().value(QStringLiteral("id")).toString(),
              user.id);

    await(session.service->logout());
    EXPECT_FALSE(session.service->isAuthenticated());
    EXPECT_FALSE(session.service->currentUser());
    EXPECT_FALSE(session.stored());
}

// Plain http passes for the loopback addresses, in IPv4 and in bracketed IPv6 form, and is refused
// for another host. Loopback does not excuse the scheme: ftp is refused there too.
TEST(PocketBaseService, RefusesAPlainAddressOffLoopback)
{
    EXPECT_TRUE(PocketBaseService::isAllowedServerUrl(QUrl(QStringLiteral("https://records.example.test"))));
    EXPECT_TRUE(PocketBaseService::isAllowedServerUrl(QUrl(QStringLiteral("http://127.0.0.1:8090"))));
    EXPECT_TRUE(PocketBaseService::isAllowedServerUrl(QUrl(QStringLiteral("http://[::1]:8090"))));
    EXPECT_FALSE(PocketBaseService::isAllowedServerUrl(QUrl(QStringLiteral("http://records.example.test"))));
    EXPECT_FALSE(PocketBaseService::isAllowedServerUrl(QUrl(QStringLiteral("ftp://127.0.0.1"))));
}
