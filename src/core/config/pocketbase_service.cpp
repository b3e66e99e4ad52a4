#include "core/config/pocketbase_service.h"

#include "core/state/launch.h"

#include <QHostAddress>
#include <stdexcept>

PocketBaseService::PocketBaseService(QUrl serverUrl, std::shared_ptr<SecureStore> store, QObject *parent)
    : QObject(parent), m_serverUrl(std::move(serverUrl)), m_store(std::move(store)),
      m_authStore(std::make_shared<pb::AuthStore>())
{
    if (!isAllowedServerUrl(m_serverUrl))
        throw std::invalid_argument("the record server address must be https (or http on loopback)");
}

PocketBaseService::~PocketBaseService()
{
    // The client goes first, while every member still lives: ending it aborts what is on its way,
    // and an aborted start refresh must not sign the user out of a stored sign-in.
    m_ending = true;
    delete m_client;
    m_client = nullptr;
}

bool PocketBaseService::isAllowedServerUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const auto scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    if (url.host() == QStringLiteral("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

pb::PbClient &PocketBaseService::pb() const
{
    if (!m_initialized)
        throw std::logic_error("PocketBaseService::pb() read before initialize()");
    if (!m_client) {
        // Made at its first use: the sign-in page shows before the network stack is touched.
        m_client = new pb::PbClient(m_serverUrl, m_authStore, const_cast<PocketBaseService *>(this));
        connect(m_client, &pb::PbClient::sessionExpired, this, &PocketBaseService::onSessionExpired);
    }
    return *m_client;
}

QCoro::Task<> PocketBaseService::initialize()
{
    if (m_initialized || m_initializing)
        co_return;
    m_initializing = true;

    // An unreadable store counts as no stored sign-in: the user meets the sign-in page.
    std::optional<QString> stored;
    try {
        auto value = co_await m_store->read(authKey);
        stored = std::move(value);
    } catch (...) {
        stored.reset();
    }

    // Every change of the auth store is written back; the store's queue keeps the writes in order.
    std::weak_ptr<SecureStore> weakStore = m_store;
    m_authStore->setSaveStep([weakStore](const QString &encoded) {
        if (auto store = weakStore.lock())
            launch(store->write(authKey, encoded));
    });
    if (stored)
        m_authStore->loadEncoded(*stored); // a text that is not JSON is ignored and stays stored

    m_initialized = true;
    m_initializing = false;
    m_starting = true;
    if (!m_authStore->token().isEmpty() && !m_authStore->isValid()) {
        // An expired sign-in is ended at once: the next sign-in starts from an empty store.
        m_expiredAtStart = true;
        try {
            co_await logout();
        } catch (...) {
            // signed out in memory already
        }
    } else {
        co_await refreshTokenIfNeeded();
    }
    m_starting = false;
}

void PocketBaseService::onSessionExpired()
{
    if (m_starting)
        m_expiredAtStart = true;
    // The client has cleared the auth store, which queued the write of the empty text; the
    // deletion comes after it, so the entry ends absent.
    launch(removeStoredSignIn(m_store));
    Q_EMIT sessionExpired();
}

QCoro::Task<> PocketBaseService::refreshTokenIfNeeded()
{
    if (!m_authStore->isValid())
        co_return;
    bool failed = false;
    try {
        co_await pb().collection(QStringLiteral("users")).authRefresh();
    } catch (...) {
        failed = true;
    }
    if (failed && !m_ending) {
        try {
            co_await logout();
        } catch (...) {
            // signed out in memory already; the entry is written empty
        }
    }
}

QCoro::Task<QString> PocketBaseService::requestOtp(QString email)
{
    auto otpId = co_await pb().collection(QStringLiteral("users")).requestOtp(email);
    co_return otpId;
}

QCoro::Task<pb::RecordModel> PocketBaseService::authWithOtp(QString otpId, QString code)
{
    auto result = co_await pb().collection(QStringLiteral("users")).authWithOtp(otpId, code);
    co_return result.record;
}

QCoro::Task<> PocketBaseService::removeStoredSignIn(std::shared_ptr<SecureStore> store)
{
    try {
        co_await store->remove(authKey);
    } catch (...) {
        // an entry left behind holds an empty text, which counts as signed out
    }
}

QCoro::Task<> PocketBaseService::logout()
{
    m_authStore->clear();              // queues the write of the empty text
    co_await m_store->remove(authKey); // queued after it, so the entry ends absent
}
