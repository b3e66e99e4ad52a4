/*
 * Forwards the sign-in calls to the session and turns a pb::ClientException from either code step
 * into an AuthException with German text chosen by HTTP status. The id from requestOtp must be
 * handed to verifyOtp together with the code the user typed. Records leave here reduced to
 * SignedInAccount, and changes of the auth store go out as authStateChanged.
 */
#include "features/auth/data/repositories/auth_repository.h"

#include "core/config/pocketbase_service.h"

AuthRepository::AuthRepository(PocketBaseService &session, QObject *parent)
    : QObject(parent), m_session(session)
{
    // The flag is asked of the session at the moment of delivery, so listeners get its current
    // answer.
    connect(&m_session.authStore(), &pb::AuthStore::changed, this,
            [this] { Q_EMIT authStateChanged(m_session.isAuthenticated()); });
}

QString AuthRepository::messageForStatus(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Ungültiger Code");
    case 401:
        return QStringLiteral("Code abgelaufen");
    case 403:
        return QStringLiteral("Zugriff verweigert");
    case 404:
        return QStringLiteral("Benutzer nicht gefunden");
    case 429: // the server's limit of code requests per address
        return QStringLiteral("Zu viele Anfragen. Bitte später erneut versuchen.");
    // Takes the statuses not listed above, for example 0 or 500.
    default:
        return QStringLiteral("Anmeldung fehlgeschlagen");
    }
}

QCoro::Task<QString> AuthRepository::requestOtp(QString email)
{
    try {
        auto otpId = co_await m_session.requestOtp(email);
        co_return otpId;
    } catch (const pb::ClientException &error) {
        // the server's answers when the mail server did not take the code or could not be reached
        if (error.statusCode() == 502 || error.statusCode() == 503)
            throw AuthException(QStringLiteral("Der Anmeldecode konnte nicht zugestellt werden."));
        throw AuthException(messageForStatus(error.statusCode()));
    }
}

QCoro::Task<SignedInAccount> AuthRepository::verifyOtp(QString otpId, QString code)
{
    try {
        const auto record = co_await m_session.authWithOtp(otpId, code);
        co_return SignedInAccount::fromRecord(record);
    } catch (const pb::ClientException &error) {
        // There is no delivery case in this step, so 502 and 503 get the default text.
        throw AuthException(messageForStatus(error.statusCode()));
    }
}

// Errors pass through untranslated; AuthCubit::logout catches them.
QCoro::Task<> AuthRepository::logout()
{
    co_await m_session.logout();
}

std::optional<SignedInAccount> AuthRepository::currentUser() const
{
    // A held record alone does not mean signed in, so AuthCubit asks isAuthenticated as well.
    const auto record = m_session.currentUser();
    if (!record)
        return std::nullopt;
    return SignedInAccount::fromRecord(*record);
}

bool AuthRepository::isAuthenticated() const
{
    return m_session.isAuthenticated();
}
