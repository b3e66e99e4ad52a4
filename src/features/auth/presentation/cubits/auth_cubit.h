#pragma once
#include "core/state/cubit.h"
#include "features/auth/data/models/signed_in_account.h"

#include <QString>
#include <chrono>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class AuthRepository;

struct AuthInitial {
    bool operator==(const AuthInitial &) const = default;
};
struct AuthLoading {
    bool operator==(const AuthLoading &) const = default;
};
struct AuthUnauthenticated {
    bool operator==(const AuthUnauthenticated &) const = default;
};
struct AuthOtpSent {
    QString otpId;
    QString email;
    bool operator==(const AuthOtpSent &) const = default;
};
struct AuthError {
    QString message;
    bool operator==(const AuthError &) const = default;
};
struct AuthAuthenticated {
    SignedInAccount user;
    QString userRole() const { return user.role; }
    // Equal for the same user, whatever else of the record differs.
    bool operator==(const AuthAuthenticated &other) const { return user.id == other.user.id; }
};

using AuthState =
    std::variant<AuthInitial, AuthLoading, AuthUnauthenticated, AuthOtpSent, AuthError, AuthAuthenticated>;

// The one sign-in state of the process, followed by the router, the sign-in page and the shell.
class AuthCubit : public Cubit<AuthState>
{
    Q_OBJECT
public:
    // How long a refused step shows its error before the page offers the step again.
    static constexpr std::chrono::milliseconds defaultErrorPause{2000};

    // Decides the first state at once: signed in when the stored token is valid and a user record is held.
    // errorPause: the pause after a refused step (tests shorten it).
    explicit AuthCubit(std::shared_ptr<AuthRepository> repository,
                       std::chrono::milliseconds errorPause = defaultErrorPause);
    ~AuthCubit() override;

    QCoro::Task<> requestOtp(QString email);
    QCoro::Task<> verifyOtp(QString code, QString email, QString otpId);
    void resetToEmailEntry();
    QCoro::Task<> logout();
    void close() override;

    bool isAuthenticated() const { return std::holds_alternative<AuthAuthenticated>(state()); }
    // True only while signed in with the role "admin" exactly.
    bool isAdmin() const;

    std::chrono::milliseconds errorPause() const { return m_errorPause; }

private:
    void onAuthStoreChanged(bool isAuthenticated);
    QCoro::Task<> fallBackAfterPause(int step, AuthState next);
    void apply(AuthState next) { setState(std::move(next)); }

    std::shared_ptr<AuthRepository> m_repository;
    std::chrono::milliseconds m_errorPause;
    QMetaObject::Connection m_subscription;
    // Counts the user's steps; a pause that ends after a newer step began changes nothing.
    int m_step = 0;
};
