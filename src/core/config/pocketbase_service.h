#pragma once
#include "core/pocketbase/pb_client.h"
#include "core/storage/secure_store.h"

#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// The one backend session of the process: the record-server client, its auth store bound to
// the secure-store entry `pb_auth`, sign-in by one-time code, the refresh at start, sign-out.
class PocketBaseService : public QObject
{
    Q_OBJECT
public:
    static inline const QString authKey = QStringLiteral("pb_auth");

    PocketBaseService(QUrl serverUrl, std::shared_ptr<SecureStore> store, QObject *parent = nullptr);
    ~PocketBaseService() override;

    // Reads the stored sign-in, builds the client and refreshes a valid token once; a stored sign-in
    // whose token has expired is signed out. A second call does nothing.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    // The record-server client; reading it before initialize() is a programming error.
    pb::PbClient &pb() const;

    QCoro::Task<QString> requestOtp(QString email);
    QCoro::Task<pb::RecordModel> authWithOtp(QString otpId, QString code);
    // Clears the auth store, then deletes `pb_auth`; a failure to delete reaches the caller.
    QCoro::Task<> logout();

    // The auth store's change events (authStateChanges).
    pb::AuthStore &authStore() const { return *m_authStore; }
    bool isAuthenticated() const { return m_authStore->isValid(); }
    std::optional<pb::RecordModel> currentUser() const { return m_authStore->record(); }

    SecureStore &secureStore() const { return *m_store; }
    QUrl serverUrl() const { return m_serverUrl; }

    // A server address that may be used: https, or http on a loopback host.
    static bool isAllowedServerUrl(const QUrl &url);

    // Whether the stored sign-in had expired (or was refused) when the session started.
    bool expiredAtStart() const { return m_expiredAtStart; }

Q_SIGNALS:
    // The sign-in ended on its own (its token expired or the server refused it): the auth store is
    // cleared and `pb_auth` deleted.
    void sessionExpired();

private:
    void onSessionExpired();
    static QCoro::Task<> removeStoredSignIn(std::shared_ptr<SecureStore> store);

    QCoro::Task<> refreshTokenIfNeeded();

    QUrl m_serverUrl;
    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<pb::AuthStore> m_authStore;
    mutable pb::PbClient *m_client = nullptr; // made at the first pb()
    bool m_initialized = false;
    bool m_ending = false; // set while the destructor runs
    bool m_initializing = false;
    bool m_starting = false;
    bool m_expiredAtStart = false;
};
