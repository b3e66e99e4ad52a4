#include "core/diagnostics/desktop_diagnostics.h"

#include <cstdio>

std::optional<QString> diagnosticsOption(const QStringList &arguments, const QString &option)
{
    const auto at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<int> runDesktopDiagnostics(const QStringList &arguments)
{
    if (!arguments.contains(QStringLiteral("--diagnostics")))
        return std::nullopt;
    if (!diagnosticsOption(arguments, QStringLiteral("--diagnostics-output"))) {
        std::fputs("--diagnostics-output is required.\n", stderr);
        std::fflush(stderr);
        return 64;
    }
    // The checks come with the weighing station; until then the self-test reports failure and writes nothing.
    return 1;
}
