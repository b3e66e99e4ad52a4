#include "app/brantel_app.h"
#include "app/service_registration.h"
#include "core/config/pocketbase_service.h"
#include "core/diagnostics/desktop_diagnostics.h"
#include "core/state/service_registry.h"
#include "core/theme/app_theme.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include <QCoro/QCoroTask>

namespace {

// The process-wide session slot, written once.
PocketBaseService *pbService = nullptr;

void initializePocketBase()
{
    if (pbService)
        throw std::logic_error("pbService is already set");
    pbService = &PocketBaseService::instance();
    QCoro::waitFor(pbService->initialize());
}

void installGermanTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brantel"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    if (const auto exitCode = runDesktopDiagnostics(app.arguments()))
        return *exitCode;

    try {
        initializePocketBase();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Brantel: %s\n", error.what());
        return 1;
    }
    installGermanTexts(app);
    AppTheme::apply(app);

    auto &registry = ServiceRegistry::instance();
    registerServices(registry, *pbService);
    auto auth = std::make_shared<AuthCubit>(registry.get<AuthRepository>());
    auto *window = new BrantelApp(auth);
    window->show();
    return app.exec();
}
