#include "app/program_options.h"

#include "core/config/build_settings.h"
#include "core/config/build_version.h"

#include <string_view>

std::optional<std::string> programInformation(int argc, const char *const *argv)
{
    bool version = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--diagnostics")
            return std::nullopt;
        version = version || argument == "--version";
        help = help || argument == "--help" || argument == "-h";
    }
    const std::string line = std::string("Brantel ") + brantel::build::version + " für den Server " +
                             brantel::build::serverUrl + "\n";
    if (help)
        return line + "\n"
                      "Aufruf: brantel              öffnet das Programm\n"
                      "        brantel --version    zeigt die Version und die Serveradresse\n"
                      "        brantel --help       zeigt diese Hilfe\n"
                      "        brantel --diagnostics --diagnostics-output <Ordner>/report.json\n"
                      "                [--check-backend] [--scale-host <Host> [--scale-port <Port>]]\n"
                      "                             prüft den Arbeitsplatz und schreibt einen Bericht\n"
                      "\n"
                      "Mehr dazu: man brantel und /usr/share/doc/brantel/README.md\n";
    if (version)
        return line;
    return std::nullopt;
}
