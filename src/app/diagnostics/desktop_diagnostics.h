#pragma once
// The workstation self-test, started with --diagnostics instead of the application: a small
// window, a fixed series of named checks, a JSON report with a sample receipt beside it, and the
// process's exit code.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

struct DiagnosticsSettings {
    QUrl serverUrl;  // the record server whose health route backend_https asks
    QString version; // the application's version text
    std::chrono::milliseconds checkLimit{std::chrono::seconds(25)};
    QString fontDir; // the receipt's font files; empty for the program's own

    // The values this installation was built with.
    static DiagnosticsSettings fromBuild();
};

// Whether the arguments ask for the self-test. Here rather than beside the self-test, so that a
// normal start does not load the self-test's code to learn that it is not wanted.
inline bool asksForDiagnostics(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--diagnostics"));
}

// The exit code when the arguments ask for the self-test (64 without a report path, 0 when every
// check passed, 1 otherwise), none when they do not: then the application starts.
std::optional<int> runDesktopDiagnostics(const QStringList &arguments, const DiagnosticsSettings &settings);
std::optional<int> runDesktopDiagnostics(const QStringList &arguments);

// The value after an option's first occurrence (matched as a whole argument); none when the
// option is missing or is the last argument.
std::optional<QString> diagnosticsOption(const QStringList &arguments, const QString &option);
