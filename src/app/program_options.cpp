/*
 * Scans the raw command line and decides whether the program only prints a text: the version line,
 * or that line followed by the usage. It works on plain argument strings and build constants and
 * needs no application object.
 */
#include "app/program_options.h"

#include "core/config/build_settings.h"
#include "core/config/build_version.h"

#include <QString>
#include <string_view>

std::optional<std::string> programInformation(int argc, const char *const *argv)
{
    bool version = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Wins wherever it stands: "--version --diagnostics" also gives none, because the scan
        // ends before the flags are evaluated.
        if (argument == "--diagnostics")
            return std::nullopt;
        version = version || argument == "--version";
        help = help || argument == "--help" || argument == "-h";
    }
    if (!version && !help)
        return std::nullopt;
    // Both values go into one arg call, so a percent sign in the version is not taken for a
    // placeholder.
    QString text =
        QStringLiteral("Brantel %1 für den Server %2\n")
            .arg(QString::fromUtf8(brantel::build::version), QString::fromUtf8(brantel::build::serverUrl));
    // With --version and --help together the usage is printed too.
    if (help)
        text +=
            QStringLiteral("\n"
                           "Aufruf: brantel              öffnet das Programm\n"
                           "        brantel --version    zeigt die Version und die Serveradresse\n"
                           "        brantel --help       zeigt diese Hilfe\n"
                           "        brantel --diagnostics --diagnostics-output <Ordner>/report.json\n"
                           "                [--check-backend] [--scale-host <Host> [--scale-port <Port>]]\n"
                           "                             prüft den Arbeitsplatz und schreibt einen Bericht\n"
                           "\n"
                           "Mehr dazu: man brantel und /usr/share/doc/brantel/README.md\n");
    // Converts to UTF-8, which the umlauts need.
    return text.toStdString();
}
