#include "app/startup.h"

#include "app/brantel_app.h"
#include "app/diagnostics/desktop_diagnostics.h"
#include "app/service_registration.h"
#include "core/config/installation_settings.h"
#include "core/config/pocketbase_service.h"
#include "core/map/map_settings.h"
#include "core/state/service_registry.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/notices.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define BRANTEL_FONTCONFIG 1
#endif

#include <QCoro/QCoroTask>

namespace
{

#ifdef __GLIBC__
// One heap for the whole process: a thread's first allocation would otherwise open a heap of its
// own, and the font thread's, left mostly free once the fonts are read, stayed resident beside the
// main one for the program's life (some 400 KiB). Set as the program loads, before the toolkit
// starts its threads; they allocate little at the same time, so the shared lock costs nothing
// noticeable.
[[maybe_unused]] const bool oneHeap = mallopt(M_ARENA_MAX, 1) == 1;
#endif

// The font thread that beginStartUp() started, and how it learns that the toolkit is there.
std::future<void> earlyWork;
std::optional<std::promise<void>> toolkitReady;

// The process-wide session slot, written once.
PocketBaseService *pbService = nullptr;

// Fills the session slot with the installation's session and starts reading the stored sign-in;
// the caller waits for the task.
QCoro::Task<> initializePocketBase(const InstallationSettings &settings)
{
    if (pbService)
        throw std::logic_error("pbService is already set");
    // One session for the process, never destroyed before exit.
    pbService = new PocketBaseService(settings.serverUrl, std::make_shared<KeychainSecureStore>());
    return pbService->initialize();
}

void installGermanTexts(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace

void connectSessionNotices(QWidget *window, PocketBaseService &session)
{
    const auto notify = [window] { Notices::show(window, sessionExpiredNotice); };
    QObject::connect(&session, &PocketBaseService::sessionExpired, window, notify);
    if (session.expiredAtStart())
        notify();
}

void beginStartUp()
{
    // One thread reads the fonts: it sets fontconfig up while the toolkit starts (the toolkit's
    // font database would do that at its first use), then registers the application's fonts once
    // the toolkit is there.
    toolkitReady.emplace();
    earlyWork = std::async(std::launch::async, [ready = toolkitReady->get_future()]() mutable {
#ifdef BRANTEL_FONTCONFIG
        FcInit();
#endif
        try {
            ready.get();
        } catch (const std::future_error &) {
            return; // the program ended before its toolkit started
        }
        AppTheme::prepare();
    });
}

int runApplication(QApplication &app, const std::function<void(QMainWindow *)> &onWindow)
{
    QApplication::setApplicationName(QStringLiteral("Brantel"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    if (const QStringList arguments = QApplication::arguments(); asksForDiagnostics(arguments)) {
        // the self-test reads the fonts itself: beginStartUp's thread ends without them
        toolkitReady.reset();
        if (earlyWork.valid())
            earlyWork.wait();
        if (const auto exitCode = runDesktopDiagnostics(arguments))
            return *exitCode;
    }
    if (toolkitReady) { // beginStartUp's thread goes on to the application's fonts
        toolkitReady->set_value();
        toolkitReady.reset();
    }

    // The fonts load on a thread of their own (beginStartUp's, or one started here), while this one connects
    // to the session bus, sends the secure store's question and builds the style and its sheet before it
    // waits for the answer (the exchange needs the event loop): the fonts take longest, so they start first.
    // No window exists before the session is ready.
    std::future<void> look =
        earlyWork.valid() ? std::move(earlyWork) : std::async(std::launch::async, &AppTheme::prepare);
    const auto settings = InstallationSettings::fromBuild();
    MapSettings::setInstallation(settings);
    try {
        auto session = initializePocketBase(settings);
        installGermanTexts(app);
        AppTheme::applyStyle(app);
        QCoro::waitFor(std::move(session));
        look.get();
        AppTheme::applyFont(app);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Brantel: %s\n", error.what());
        return 1;
    }

    auto &registry = ServiceRegistry::instance();
    registerServices(registry, *pbService, settings);
    auto auth = std::make_shared<AuthCubit>(registry.get<AuthRepository>());
    auto *window = new BrantelApp(auth); // lives until the process ends
    connectSessionNotices(window, *pbService);
    window->show();
    if (onWindow)
        onWindow(window);
    return QApplication::exec();
}
