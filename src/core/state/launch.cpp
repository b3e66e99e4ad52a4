#include "core/state/launch.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace
{

void warn(std::exception_ptr failure)
{
    qWarning().noquote() << u"Eine Hintergrundaufgabe ist fehlgeschlagen:"_s << launchFailureText(failure);
}

LaunchFailureHandler &handler()
{
    static LaunchFailureHandler current = warn;
    return current;
}

QCoro::Task<> watch(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // A copy: the handler may be replaced while it runs.
        const auto report = handler();
        report(std::current_exception());
    }
}

} // namespace

void launch(QCoro::Task<> &&task)
{
    // Dropping the watching task does not stop it; it frees itself when it ends.
    watch(std::move(task));
}

LaunchFailureHandler setLaunchFailureHandler(LaunchFailureHandler replacement)
{
    auto previous =
        std::exchange(handler(), replacement ? std::move(replacement) : LaunchFailureHandler(warn));
    return previous;
}

QString launchFailureText(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return u"unbekannter Fehler"_s;
}
