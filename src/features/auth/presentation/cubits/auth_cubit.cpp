/*
 * Runs the sign-in as a state machine: each step sets AuthLoading, awaits the repository and then
 * sets its result. A refused step shows AuthError for the pause and then falls back to the state
 * from which it can be repeated. m_step ties a pause to the step that began it, so a newer step
 * cancels the fall-back. Changes of the auth store arrive separately through onAuthStoreChanged.
 */
#include "features/auth/presentation/cubits/auth_cubit.h"

#include "features/auth/data/repositories/auth_repository.h"

#include <QCoro/QCoroTimer>

namespace
{
const QString unexpectedError = QStringLiteral("Ein unerwarteter Fehler ist aufgetreten");

// Rethrowing is the way to get the type back from an exception_ptr. Only an AuthException carries
// text meant for the user; the rest get the general message.
QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException &error) {
        return error.message();
    } catch (...) {
        return unexpectedError;
    }
}
} // namespace

AuthCubit::AuthCubit(std::shared_ptr<AuthRepository> repository, std::chrono::milliseconds errorPause)
    : Cubit<AuthState>(AuthInitial{}), m_repository(std::move(repository)), m_errorPause(errorPause)
{
    const auto user = m_repository->currentUser();
    if (m_repository->isAuthenticated() && user)
        apply(AuthAuthenticated{*user});
    else
        apply(AuthUnauthenticated{});
    m_subscription =
        connect(m_repository.get(), &AuthRepository::authStateChanged, this, &AuthCubit::onAuthStoreChanged);
}

AuthCubit::~AuthCubit()
{
    disconnect(m_subscription);
}

bool AuthCubit::isAdmin() const
{
    const auto *authenticated = std::get_if<AuthAuthenticated>(&state());
    return authenticated && authenticated->user.isAdmin();
}

void AuthCubit::onAuthStoreChanged(bool isAuthenticated)
{
    const auto user = m_repository->currentUser();
    if (isAuthenticated && user) {
        apply(AuthAuthenticated{*user});
        return;
    }
    // A signed-out store must not replace a running step, its error or the code entry. Those flows
    // set their own next state; logout, for instance, ends in AuthUnauthenticated itself.
    if (std::holds_alternative<AuthError>(state()) || std::holds_alternative<AuthOtpSent>(state()) ||
        std::holds_alternative<AuthLoading>(state()))
        return;
    apply(AuthUnauthenticated{});
}

QCoro::Task<> AuthCubit::requestOtp(QString email)
{
    // Held in the coroutine frame, this keeps the cubit alive across the co_await even if its
    // other owners let go.
    const auto self = shared_from_this();
    const int step = ++m_step;
    apply(AuthLoading{});
    std::exception_ptr failure;
    try {
        auto otpId = co_await m_repository->requestOtp(email);
        apply(AuthOtpSent{std::move(otpId), email});
    } catch (...) {
        failure = std::current_exception();
    }
    // C++ forbids co_await inside a catch handler, so the exception is carried out here before the
    // pause.
    if (failure) {
        apply(AuthError{messageOf(failure)});
        AuthState next = AuthUnauthenticated{};
        co_await fallBackAfterPause(step, std::move(next));
    }
}

QCoro::Task<> AuthCubit::verifyOtp(QString code, QString email, QString otpId)
{
    const auto self = shared_from_this();
    const int step = ++m_step;
    apply(AuthLoading{});
    std::exception_ptr failure;
    try {
        auto user = co_await m_repository->verifyOtp(otpId, code);
        apply(AuthAuthenticated{std::move(user)});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        apply(AuthError{messageOf(failure)});
        // The same id and address return the user to code entry, so a mistyped code needs no new
        // request.
        AuthState next = AuthOtpSent{otpId, email};
        co_await fallBackAfterPause(step, std::move(next));
    }
}

QCoro::Task<> AuthCubit::fallBackAfterPause(int step, AuthState next)
{
    const auto self = shared_from_this();
    co_await QCoro::sleepFor(m_errorPause);
    // A step the user started meanwhile wins: its state must not be overwritten by this one.
    if (step == m_step)
        apply(std::move(next));
}

void AuthCubit::resetToEmailEntry()
{
    // Outdates a pause still running, whose fall-back would otherwise overwrite this state.
    ++m_step;
    apply(AuthUnauthenticated{});
}

QCoro::Task<> AuthCubit::logout()
{
    const auto self = shared_from_this();
    ++m_step;
    apply(AuthLoading{});
    try {
        co_await m_repository->logout();
    } catch (...) {
        // the auth store is cleared already; the user is signed out all the same
    }
    apply(AuthUnauthenticated{});
}

void AuthCubit::close()
{
    disconnect(m_subscription);
    Cubit<AuthState>::close();
}
