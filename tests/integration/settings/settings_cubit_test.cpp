/*
 * Runs the settings repository and the cubit above it against a test server, a fake scale and a
 * server that leaves requests hanging. Most cubit tests start a call with launch, let settle()
 * turn the event loop until the cubit is no longer busy, and then compare the recorded state names
 * and the final state. Tests that save or delete settings start a PrivateServer, while the
 * connection test only reads them and uses the shared one. A load has to come before a save,
 * because a save from the initial state changes nothing.
 */
#include "core/services/scale_service.h"
#include "core/state/launch.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/settings/presentation/cubits/settings_cubit.h"
#include "support/fake_scale.h"
#include "support/hanging_server.h"
#include "support/signed_in_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// Looks the name up by the variant's index, so the array must follow the order of the alternatives
// in SettingsState. An alternative added in the middle would shift the names behind it, and one
// added at the end needs its own entry.
QString kind(const SettingsState &state)
{
    static const char *names[] = {"Initial", "Loading", "Loaded",  "Saving",
                                  "Saved",   "Error",   "Testing", "Result"};
    return QString::fromLatin1(names[state.index()]);
}

// Turns the event loop in passes of about 20 ms at most until the condition is false or limitMs
// has gone by. Running into the limit is not reported, so the caller's next check has to notice
// that the condition still holds.
void waitWhile(const std::function<bool()> &condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A settings page's state holder over a real server, recording every state it publishes.
struct SettingsStack {
    // Declared before the repository, which is built on it; members are destroyed in reverse
    // order, so the client goes last.
    SignedInClient client;
    std::shared_ptr<AppSettingsRepository> repository;
    std::shared_ptr<SettingsCubit> cubit;
    // State names in the order they were published. The connection is made after the cubit exists,
    // so "Initial" does not show up here.
    QStringList seen;

    explicit SettingsStack(const QString &role, TestServer &server = TestServer::shared())
        : client(role, server), repository(std::make_shared<AppSettingsRepository>(*client)),
          cubit(std::make_shared<SettingsCubit>(repository, std::make_shared<ScaleService>()))
    {
        // With the cubit as context object the connection ends together with it. The lambda
        // captures this, so a stack must stay where it was built.
        QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(),
                         [this] { seen.append(kind(cubit->state())); });
    }
    // The destructor body runs before the members go, so the cubit is closed while its repository
    // and client still exist.
    ~SettingsStack() { cubit->close(); }

    // Call it after launch. It returns at once when the cubit is idle, so it relies on a started
    // call having marked the cubit busy before launch returns.
    void settle()
    {
        waitWhile([this] { return cubit->busy(); });
    }
};

// Listening without a port number lets the system choose one. The probe closes at the end of the
// function, so the returned port has no listener, which makes a connection attempt fail.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

TEST(AppSettingsRepository, FirstReadOfAnEmptyCollectionCreatesOneRecord)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    // The status 204 also proves that the record was there to be deleted, so the collection really
    // starts out empty.
    ASSERT_EQ(server.admin("DELETE", u"/api/collections/app_settings/records/appsettings0001"_s).status, 204);

    SignedInClient dispatcher(u"dispatcher"_s, server);
    AppSettingsRepository repository(*dispatcher);
    // A plain read reports a missing record as an empty optional and creates nothing; that is left
    // to getOrCreate.
    EXPECT_FALSE(await(repository.getSettings()).has_value());

    const auto first = await(repository.getOrCreate());
    EXPECT_EQ(first.scaleIp, InstallationSettings::fromBuild().defaultScaleHost);
    EXPECT_EQ(first.scalePort, InstallationSettings::fromBuild().defaultScalePort);
    // The second call has to find the record of the first one instead of adding another, which the
    // administrator's list below confirms.
    const auto second = await(repository.getOrCreate());
    EXPECT_EQ(second, first);

    const auto listed = server.admin("GET", u"/api/collections/app_settings/records"_s).object();
    EXPECT_EQ(listed.value(u"totalItems"_s).toInt(), 1);
    EXPECT_EQ(idOf(listed.value(u"items"_s).toArray().at(0).toObject()), first.id);
}

TEST(AppSettingsRepository, ReadGivesUpAfterItsLimit)
{
    EXPECT_EQ(AppSettingsRepository::kReadTimeoutMs, 10000);
    HangingServer hanging;
    pb::PbClient client(hanging.url(), std::make_shared<pb::AuthStore>());
    // The last argument is the read limit in milliseconds. With 400 the test need not wait for the
    // default of 10000 checked above.
    AppSettingsRepository repository(client, u"127.0.0.1"_s, 1234, 400);

    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(await(repository.getSettings()), SettingsTimeoutError);
    EXPECT_GE(timer.elapsed(), 390);
    EXPECT_LT(timer.elapsed(), 10000); // loose: the suite runs in parallel under the sanitizers

    // the cubit shows the time-out and no settings, since none were ever read
    auto quick = std::make_shared<AppSettingsRepository>(client, u"127.0.0.1"_s, 1234, 200);
    auto cubit = std::make_shared<SettingsCubit>(quick, std::make_shared<ScaleService>());
    await(cubit->loadSettings());
    // The pointer leads into the cubit's current state, so it may only be used until the next
    // state change.
    const auto *error = std::get_if<SettingsError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.startsWith(u"Zeitüberschreitung"_s)) << error->message.toStdString();
    EXPECT_FALSE(error->settings.has_value());

    // the abandoned requests end quietly once the server goes
    hanging.drop();
    // The end of a request arrives through the event loop, so the loop must keep turning until the
    // client has none pending.
    waitWhile([&client] { return client.pendingRequests() > 0; });
    EXPECT_EQ(client.pendingRequests(), 0);
}

TEST(SettingsCubit, SaveTrimsTheAddressAndIgnoresCallsWhileBusy)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    SettingsStack admin(u"admin"_s, server);

    // nothing to save before a load
    launch(admin.cubit->saveSettings(scaleSettingsValues(u"10.0.0.1"_s, u"1"_s)));
    EXPECT_EQ(admin.cubit->state(), SettingsState{SettingsInitial{}});

    launch(admin.cubit->loadSettings());
    admin.settle();
    // An assertion, because std::get on the next line throws if the load did not end in
    // SettingsLoaded.
    ASSERT_EQ(admin.seen, (QStringList{"Loading", "Loaded"}));
    const auto loaded = std::get<SettingsLoaded>(admin.cubit->state()).settings;

    launch(admin.cubit->saveSettings(scaleSettingsValues(u"  10.0.0.5  "_s, u"502"_s)));
    // The event loop has not been turned since the save was started, so this call and the next one
    // meet a busy cubit. If either were accepted, more names than "Saving" and "Saved" would be
    // recorded.
    launch(admin.cubit->loadSettings()); // the refresh while saving is ignored
    launch(admin.cubit->testScaleConnection(u"127.0.0.1"_s, 1));
    admin.settle();
    EXPECT_EQ(admin.seen, (QStringList{"Loading", "Loaded", "Saving", "Saved"}));
    const auto saved = std::get<SettingsSaved>(admin.cubit->state()).settings;
    EXPECT_EQ(saved.id, loaded.id);
    EXPECT_EQ(saved.scaleIp, u"10.0.0.5"_s);
    EXPECT_EQ(saved.scalePort, 502);
    // The state alone would not prove what was stored, so the record is read back from the server.
    const auto stored =
        AppSettingsModel::fromRecord(pb::RecordModel(server.getRecord(u"app_settings"_s, loaded.id)));
    EXPECT_EQ(stored.scaleIp, u"10.0.0.5"_s);
    EXPECT_EQ(stored.scalePort, 502);

    // a reload shows the stored record
    launch(admin.cubit->loadSettings());
    admin.settle();
    EXPECT_EQ(admin.cubit->state(), SettingsState{SettingsLoaded{saved}});
}

TEST(SettingsCubit, RefusedSaveKeepsTheSettingsReadBefore)
{
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    // This role can read the settings, but the server refuses its save, which gives the test a
    // failure after a good load.
    SettingsStack dispatcher(u"dispatcher"_s, server);
    launch(dispatcher.cubit->loadSettings());
    dispatcher.settle();
    const auto loaded = std::get<SettingsLoaded>(dispatcher.cubit->state()).settings;

    launch(dispatcher.cubit->saveSettings(scaleSettingsValues(u"10.9.9.9"_s, u"9"_s)));
    dispatcher.settle();
    EXPECT_EQ(dispatcher.seen, (QStringList{"Loading", "Loaded", "Saving", "Error"}));
    const auto error = std::get<SettingsError>(dispatcher.cubit->state());
    EXPECT_TRUE(error.message.startsWith(u"ClientException: {url: "_s)) << error.message.toStdString();
    EXPECT_EQ(error.settings, loaded);
    EXPECT_EQ(
        AppSettingsModel::fromRecord(pb::RecordModel(server.getRecord(u"app_settings"_s, loaded.id))).scaleIp,
        loaded.scaleIp);

    // saving again is possible after the failure
    launch(dispatcher.cubit->saveSettings(scaleSettingsValues(u"10.9.9.9"_s, u"9"_s)));
    dispatcher.settle();
    // The first four names belong to the load and the first attempt, so mid(4) leaves only those
    // of the second.
    EXPECT_EQ(dispatcher.seen.mid(4), (QStringList{"Saving", "Error"}));
}

TEST(SettingsCubit, ConnectionTestReportsWhatTheScaleSays)
{
    SettingsStack admin(u"admin"_s);
    launch(admin.cubit->loadSettings());
    admin.settle();
    const auto loaded = std::get<SettingsLoaded>(admin.cubit->state()).settings;

    const QString unstable = u"Die Waage ist nicht stabil oder meldet einen Fehler. Bitte erneut wiegen."_s;
    // Each row is one scale behaviour with the result it must lead to. The kilogram row shows the
    // conversion: 12340kg is divided by 1000 and must appear as 12,340 t, just like the row in
    // tonnes.
    const struct {
        const char *what;
        FakeScale::Script script;
        bool success;
        QString message; // %1 in a success: the scale's port
        // Lower bound for the duration. Only the silent scale sets one: its time-out message must
        // not come before 2900 ms.
        int minMs;
    } cases[] = {
        {"stable tonnes", FakeScale::reply(FakeScale::sampleReply()), true,
         u"127.0.0.1:%1 · Fahrzeuggewicht: 12,340 t · stabil"_s, 0},
        {"stable kilograms", FakeScale::reply(u"<0000 01 12340 0 12340kg 0 0>\r\n"_s), true,
         u"127.0.0.1:%1 · Fahrzeuggewicht: 12,340 t · stabil"_s, 0},
        {"unstable", FakeScale::reply(u"<0010 01 12,34 2,34 10,00t 0 0>\r\n"_s), false, unstable, 0},
        {"silent", FakeScale::silent(), false, u"Zeitüberschreitung bei der Verbindung zur Waage"_s, 2900},
        {"closes unframed", FakeScale::closeAtOnce(), false, u"Ungültige Antwort von Waage: "_s, 0},
    };
    for (const auto &c : cases) {
        FakeScale scale(c.script);
        // One cubit serves all rows, so the names of the previous row have to go first.
        admin.seen.clear();
        QElapsedTimer timer;
        timer.start();
        launch(admin.cubit->testScaleConnection(u"  127.0.0.1 "_s, scale.port())); // blanks as typed
        admin.settle();
        EXPECT_EQ(admin.seen, (QStringList{"Testing", "Result"})) << c.what;
        // The port is known only once the scale is running, so it is filled in here. Failure
        // messages have no placeholder and are taken as they are.
        const SettingsState expected =
            SettingsConnectionResult{loaded, c.success, c.success ? c.message.arg(scale.port()) : c.message};
        EXPECT_EQ(admin.cubit->state(), expected) << c.what;
        EXPECT_GE(timer.elapsed(), c.minMs) << c.what;
        // Only a script that waits for the request is sure to have read it, so the six request
        // bytes are checked for those alone.
        if (c.script.waitForRequest) {
            EXPECT_EQ(scale.received().left(6), QByteArray("<RN>\r\n")) << c.what;
        }
    }

    // nothing listening: the client's own connection message
    const int port = freePort();
    launch(admin.cubit->testScaleConnection(u"127.0.0.1"_s, port));
    admin.settle();
    const auto result = std::get<SettingsConnectionResult>(admin.cubit->state());
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.startsWith(u"Verbindung fehlgeschlagen: "_s)) << result.message.toStdString();
}
