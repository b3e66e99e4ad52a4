#include "app/app_router.h"
#include "app/service_registration.h"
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
#include <QWidget>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(StartUp, AStoredSignInLandsOnTheDashboardAfterOneRefresh)
{
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("dispatcher"));
    const auto auth = server.signIn(user.email);
    auto store = std::make_shared<InMemorySecureStore>();
    store->setEntry(
        PocketBaseService::authKey,
        QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("token"), auth.value(QStringLiteral("token"))},
                                      {QStringLiteral("model"), auth.value(QStringLiteral("record"))}})
                .toJson(QJsonDocument::Compact)));
    RecordingProxy proxy(QUrl(server.url()));
    PocketBaseService session(proxy.url(), store);
    await(session.initialize());

    ServiceRegistry registry;
    registerServices(registry, session);
    auto cubit = std::make_shared<AuthCubit>(registry.get<AuthRepository>());
    AppRouter appRouter(cubit);
    auto &router = appRouter.router();
    QCoreApplication::processEvents();

    EXPECT_EQ(router.currentLocation(), QStringLiteral("/dashboard"));
    int refreshes = 0;
    for (const auto &request : proxy.requests())
        refreshes += request.path.startsWith("/api/collections/users/auth-refresh") ? 1 : 0;
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(proxy.requests().size(), 1);
    // services come into being at their first lookup only
    EXPECT_EQ(registry.createdOrder(), QList<QString>{QStringLiteral("AuthRepository")});
    EXPECT_EQ(registry.registeredOrder().size(), 21);
    cubit->close();
}

TEST(StartUp, DiagnosticsWithoutOutputPathExitsWith64)
{
    QProcess process;
    process.start(QStringLiteral(BRANTEL_APP_BINARY), {QStringLiteral("--diagnostics")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 64);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("--diagnostics-output is required.\n"));

    process.start(QStringLiteral(BRANTEL_APP_BINARY),
                  {QStringLiteral("--diagnostics"), QStringLiteral("--diagnostics-output")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 64);
}
