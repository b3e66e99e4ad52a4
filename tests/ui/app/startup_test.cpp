/*
 * Checks the start from two sides. The first test builds session, registry, auth state and router
 * in this process, with a recording proxy before the server, and looks at the requests and
 * services a stored sign-in brings about. The others run the built program as a child process and
 * judge it by its exit code and printed text.
 */
#include "app/app_router.h"
#include "app/service_registration.h"
#include "core/config/build_settings.h"
#include "core/config/build_version.h"
#include "core/config/pocketbase_service.h"
#include "core/router/router.h"
#include "core/state/service_registry.h"
#include "core/storage/secure_store.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "support/recording_proxy.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(StartUp, AStoredSignInLandsOnTheDashboardAfterOneRefresh)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("dispatcher"));
    const auto auth = server.signIn(user.email);
    auto store = std::make_shared<InMemorySecureStore>();
    // Stored before the session is initialized, with the account under "model", although the
    // sign-in answer calls it "record".
    store->setEntry(
        PocketBaseService::authKey,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("token"), auth.value(QStringLiteral("token"))},
                                      {QStringLiteral("model"), auth.value(QStringLiteral("record"))}})
                .toJson(QJsonDocument::Compact)));
    // The user was created and signed in before the proxy existed, so its list begins with the
    // session's own requests.
    RecordingProxy proxy(QUrl(server.url()));
    PocketBaseService session(proxy.url(), store);
    await(session.initialize());

    // the app's pages look their services up in the process-wide registry
    ServiceRegistry &registry = ServiceRegistry::instance();
    // Registration comes first, because the next line already looks AuthRepository up; that lookup
    // is why it leads the created order below.
    registerServices(registry, session);
    auto cubit = std::make_shared<AuthCubit>(registry.get<AuthRepository>());
    AppRouter appRouter(cubit);
    auto &router = appRouter.router();
    // One pass over the pending events, not a wait: the dashboard has to be reached within it.
    QCoreApplication::processEvents();

    EXPECT_EQ(router.currentLocation(), QStringLiteral("/dashboard"));
    int refreshes = 0;
    // Compared by prefix, so a query string after the path does not hide a refresh.
    for (const auto &request : proxy.requests())
        refreshes += request.path.startsWith("/api/collections/users/auth-refresh") ? 1 : 0;
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(proxy.requests().value(0).path.startsWith("/api/collections/users/auth-refresh"))
        << "the session is refreshed before anything is read";
    // services come into being at their first lookup only: the sign-in's and the dashboard's
    const QList<QString> created = registry.createdOrder();
    EXPECT_EQ(created.value(0), QStringLiteral("AuthRepository"));
    // Compared as sets, since the order after the first service is left open; one service more or
    // less still fails. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(
        QSet<QString>(created.begin(), created.end()),
        (QSet<QString>{QStringLiteral("AuthRepository"), QStringLiteral("VehicleRepository"),
                       QStringLiteral("ConstructionSiteRepository"), QStringLiteral("ContainerRepository")}));
    // Registering creates nothing: 22 services are known while four exist. A service added to
    // registerServices changes this number.
    EXPECT_EQ(registry.registeredOrder().size(), 22);
    cubit->close();
}

TEST(StartUp, DiagnosticsWithoutOutputPathExitsWith64)
{
    QProcess process;
    process.start(QStringLiteral(BRANTEL_APP_BINARY), {QStringLiteral("--diagnostics")});
    // False after 30 seconds and also when the program could not be started, so the exit code
    // below belongs to a run that has ended.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 64);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("--diagnostics-output is required.\n"));

    // The option is given here but its value is missing, which has to end with the same code. The
    // QProcess can be used again because its first run is over.
    process.start(QStringLiteral(BRANTEL_APP_BINARY),
                  {QStringLiteral("--diagnostics"), QStringLiteral("--diagnostics-output")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 64);
}

TEST(StartUp, VersionAndHelpPrintAndExitWithoutADisplay)
{
    // no display at all: a start that reached the toolkit would end in its failure to connect
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Replaces an inherited value: under "offscreen", for example, the toolkit would start without
    // a display and the test would prove nothing.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString first =
        QStringLiteral("Brantel %1 für den Server %2\n")
            .arg(QString::fromUtf8(brantel::build::version), QString::fromUtf8(brantel::build::serverUrl));
    const struct {
        QStringList arguments;
        // Left empty, the output has to be the first line and nothing else; otherwise it must
        // begin with that line and contain this text.
        QString needle; // besides the first line
    } cases[] = {
        {{QStringLiteral("--version")}, {}},
        {{QStringLiteral("--help")}, QStringLiteral("Aufruf: brantel")},
        {{QStringLiteral("-h")}, QStringLiteral("--diagnostics-output")},
    };
    for (const auto &c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(BRANTEL_APP_BINARY), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        // Checked apart from the code, because QProcess gives a meaningful exit code only after a
        // normal exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(out.startsWith(first)) << out.toStdString();
        if (c.needle.isEmpty())
            EXPECT_EQ(out, first);
        else
            EXPECT_TRUE(out.contains(c.needle)) << out.toStdString();
    }
}
