#include "core/pdf/pdf_platform.h"

#include "core/config/program_files.h"
#include "core/pdf/pdf_service.h"

#include <QLibrary>

PdfPlatform &PdfPlatform::instance()
{
    // A failed load throws out of the initialiser, so the next call tries again.
    static PdfPlatform &platform = []() -> PdfPlatform & {
        // The module beside the program, at its one place in the program's layout, never searched for.
        QLibrary module(programfiles::moduleDir() + QStringLiteral("/" BRANTEL_PDF_MODULE));
        const auto entry = reinterpret_cast<BrantelPdfPlatformEntry>(module.resolve("brantelPdfPlatform"));
        PdfPlatform *loaded = entry ? entry() : nullptr;
        if (!loaded)
            throw PdfServiceError(QStringLiteral("Die PDF-Funktionen können nicht geladen werden: ") +
                                  module.errorString());
        return *loaded; // the module stays loaded for the process
    }();
    return platform;
}
