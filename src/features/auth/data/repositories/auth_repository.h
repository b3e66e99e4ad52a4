#pragma once
#include "features/auth/data/models/signed_in_account.h"

#include <QObject>
#include <exception>
#include <optional>

#include <QCoro/QCoroTask>

class PocketBaseService;

// The error of a sign-in step, with the German text the page shows.
class AuthException : public std::exception
{
public:
    explicit AuthException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The two sign-in steps over the session, with the server's refusals as German messages.
class AuthRepository : public QObject
{
    Q_OBJECT
public:
    explicit AuthRepository(PocketBaseService &session, QObject *parent = nullptr);

    QCoro::Task<QString> requestOtp(QString email);
    QCoro::Task<SignedInAccount> verifyOtp(QString otpId, QString code);
    QCoro::Task<> logout();

    std::optional<SignedInAccount> currentUser() const;
    bool isAuthenticated() const;

    // The message for an HTTP status of a refused sign-in step (0: no answer).
    static QString messageForStatus(int status);

Q_SIGNALS:
    // One value per change of the auth store: whether the session is signed in when it is delivered.
    void authStateChanged(bool isAuthenticated);

private:
    PocketBaseService &m_session;
};
