// The self-test in a process of its own, as the program runs it, but pointed at the test's own
// record server and with a check limit a test can wait for. Test builds only.
//   BRANTEL_DIAGNOSTICS_SERVER_URL   the record server for backend_https
//   BRANTEL_DIAGNOSTICS_LIMIT_MS     the limit of each check (25 s otherwise)
//   BRANTEL_DIAGNOSTICS_FONT_DIR     the receipt's font folder (the program's own otherwise)
#include "app/diagnostics/desktop_diagnostics.h"

#include <QApplication>
#include <QLocale>

// Leaks inside system libraries that the program cannot free (read by LeakSanitizer at start).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libsecret-1.so\n"
           "leak:QPdfPageRenderer\n"
           "leak:QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown\n";
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    DiagnosticsSettings settings = DiagnosticsSettings::fromBuild();
    if (const auto url = qEnvironmentVariable("BRANTEL_DIAGNOSTICS_SERVER_URL"); !url.isEmpty())
        settings.serverUrl = QUrl(url);
    if (const auto limit = qEnvironmentVariableIntValue("BRANTEL_DIAGNOSTICS_LIMIT_MS"); limit > 0)
        settings.checkLimit = std::chrono::milliseconds(limit);
    settings.fontDir = qEnvironmentVariable("BRANTEL_DIAGNOSTICS_FONT_DIR");

    const auto code = runDesktopDiagnostics(QApplication::arguments(), settings);
    return code ? *code : 2;
}
