#pragma once
#include <QStringList>
#include <optional>

// The workstation self-test, started with --diagnostics instead of the application.
// Gives the process's exit code when the arguments ask for the self-test, nothing otherwise.
std::optional<int> runDesktopDiagnostics(const QStringList &arguments);

// The value after an option's first occurrence (matched as a whole argument); none when the
// option is missing or is the last argument.
std::optional<QString> diagnosticsOption(const QStringList &arguments, const QString &option);
