/*
 * Drives the settings page through a real window against a private server and checks both what the
 * user sees and what the server stores. The fixture signs in an administrator, registers the
 * repositories, opens the page through a router and waits for the scale form. The tests then type
 * into fields, click buttons and wait for a notice or a page change. Stored values are read back
 * over a request of the fixture's own, so they don't depend on what the page believes it saved.
 */
#include "app/routes.h"
#include "composing/settings_page.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/services/scale_service.h"
#include "core/state/service_registry.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/state_panel.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/pages/user_form_page.h"
#include "features/users/presentation/widgets/user_list_content.h"
#include "support/fake_scale.h"
#include "support/route_fixture.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// /settings on a server of its own (the settings record is one per installation), as an
// administrator, with the scale tab selected.
struct SettingsFixture {
    // Declaration order matters: the client signs in to the server, and the registry's factories
    // keep a pointer to that client. Members are destroyed in reverse order, so server and client
    // outlive the registry.
    PrivateServer server;
    SignedInClient admin{u"admin"_s, server};
    ServiceRegistry registry;
    std::unique_ptr<Router> router;
    QMainWindow window;

    SettingsFixture()
    {
        pb::PbClient *client = admin.client.get();
        registry.registerLazy<UserRepository>([client] { return std::make_shared<UserRepository>(*client); });
        registry.registerLazy<AppSettingsRepository>(
            [client] { return std::make_shared<AppSettingsRepository>(*client, u"10.0.0.9"_s, 1234); });
        registry.registerLazy<ScaleService>([] { return std::make_shared<ScaleService>(); });
        RouterConfig config;
        config.initialLocation = u"/settings"_s;
        config.shellRoutes = {settingsRoute(), usersRoute()};
        config.registry = &registry;
        router = std::make_unique<Router>(std::move(config));
        // The window takes ownership of the view, so nothing here deletes it.
        window.setCentralWidget(new RouterView(*router));
        window.resize(900, 700);
        window.show();
        // The constructor uses EXPECT because ASSERT returns from the function, which a
        // constructor doesn't allow. The window must really be shown, since isVisible() is false
        // for children of a hidden one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_NE(page(), nullptr);
        // Index 1 is the scale tab, index 0 the users tab. The form appears later, and line(),
        // type() and errorOf() dereference it, hence the wait below.
        page()->appBar()->tabBar()->setCurrentIndex(1);
        EXPECT_TRUE(waitFor([this] { return tab()->form() != nullptr; }));
    }
    ~SettingsFixture()
    {
        // The router goes while client and server still exist, because members are destroyed after
        // this body. settle() therefore runs with both still alive.
        window.close();
        router.reset();
        settle();
    }

    // Null once another page is on top, so the helpers built on page() must not be used after
    // navigating away.
    SettingsPage *page() const { return qobject_cast<SettingsPage *>(router->topPage()); }
    ScaleSettingsTab *tab() const { return page()->scaleTab(); }
    QLineEdit *line(const QString &key) const
    {
        // The cast is unchecked: the key must name a text field of the form.
        return static_cast<TextFormField *>(tab()->form()->field(key))->lineEdit();
    }
    void type(const QString &key, const QString &text) const
    {
        // Key clicks add to what is there, so the old text is cleared first; an empty text then
        // just leaves the field blank. Real key events also pass the line edit's input handling,
        // which setText() would bypass.
        line(key)->clear();
        QTest::keyClicks(line(key), text);
    }
    QString errorOf(const QString &key) const { return tab()->form()->field(key)->errorText(); }
    QString notice() { return Notices::currentText(&window); }
    // The stored settings; all empty while there is no record.
    AppSettingsModel record()
    {
        const auto items =
            server.admin("GET", u"/api/collections/app_settings/records"_s).object()[u"items"_s].toArray();
        return items.isEmpty() ? AppSettingsModel{}
                               : AppSettingsModel::fromRecord(pb::RecordModel(items.first().toObject()));
    }
};

} // namespace

TEST(SettingsPageTest, PortAndAddressMessagesShowUnderTheFieldsAndNothingIsSaved)
{
    SettingsFixture f;
    // The form starts from the stored record.
    const AppSettingsModel before = f.record();
    EXPECT_EQ(f.line(u"scaleIp"_s)->text(), before.scaleIp);
    EXPECT_EQ(f.line(u"scalePort"_s)->text(), QString::number(before.scalePort));

    struct Case {
        QString ip;
        QString port;
        QString ipError;
        QString portError;
    };
    const QString range = u"Port muss zwischen 1 und 65535 liegen"_s;
    // Blanks count as empty, and text that is no number gets its own message. "12.5" is answered
    // with the range message, as are 0 and 65536, the values just outside 1 to 65535. An empty
    // expected error means that the field shows none.
    const QList<Case> cases{
        {u"10.0.0.1"_s, {}, {}, u"Pflichtfeld"_s},
        {u"10.0.0.1"_s, u"   "_s, {}, u"Pflichtfeld"_s},
        {u"10.0.0.1"_s, u"abc"_s, {}, u"Ungültige Portnummer"_s},
        {u"10.0.0.1"_s, u"12.5"_s, {}, range},
        {u"10.0.0.1"_s, u"0"_s, {}, range},
        {u"10.0.0.1"_s, u"65536"_s, {}, range},
        {u"  "_s, u"4001"_s, u"Pflichtfeld"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.ip + u'|' + c.port).toStdString());
        f.type(u"scaleIp"_s, c.ip);
        f.type(u"scalePort"_s, c.port);
        // Both buttons check the form first.
        for (BusyButton *button : {f.tab()->saveButton(), f.tab()->testButton()}) {
            button->click();
            QCoreApplication::processEvents();
            EXPECT_EQ(f.errorOf(u"scaleIp"_s), c.ipError);
            EXPECT_EQ(f.errorOf(u"scalePort"_s), c.portError);
            EXPECT_TRUE(button->isEnabled());
        }
    }
    // Lets a request that was started by mistake finish, so that its effect would show in the
    // record compared next.
    ASSERT_TRUE(waitIdle(*f.admin));
    EXPECT_EQ(f.record(), before);
    EXPECT_TRUE(f.notice().isEmpty());
}

TEST(SettingsPageTest, SavingStoresTheTrimmedAddressAndSaysSo)
{
    SettingsFixture f;
    f.type(u"scaleIp"_s, u"  192.168.1.50 "_s);
    f.type(u"scalePort"_s, u" 65535 "_s);
    f.tab()->saveButton()->click();
    // Checked straight after the click, before the event loop has run, so the busy state must be
    // set within the click itself.
    EXPECT_TRUE(f.tab()->saveButton()->isBusy());
    EXPECT_FALSE(f.tab()->testButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return f.notice() == u"Einstellungen gespeichert"_s; }))
        << f.notice().toStdString();
    EXPECT_EQ(f.record().scaleIp, u"192.168.1.50"_s);
    EXPECT_EQ(f.record().scalePort, 65535);
    EXPECT_TRUE(f.tab()->saveButton()->isEnabled());
}

TEST(SettingsPageTest, ConnectionTestReadsTheScaleOnceWithTheFormsValues)
{
    // Declared before the fixture, so the scale outlives the page that talks to it.
    FakeScale scale;
    SettingsFixture f;
    const AppSettingsModel before = f.record();
    f.type(u"scaleIp"_s, u" "_s + scale.host() + u" "_s);
    f.type(u"scalePort"_s, QString::number(scale.port()));
    f.tab()->testButton()->click();
    // Neither button can be pressed while the scale is asked.
    EXPECT_TRUE(f.tab()->testButton()->isBusy());
    EXPECT_FALSE(f.tab()->testButton()->isEnabled());
    EXPECT_FALSE(f.tab()->saveButton()->isEnabled());

    // The address appears without the blanks typed around it, and the weight has a decimal comma
    // and three decimals.
    const QString expected =
        u"Verbindung erfolgreich: 127.0.0.1:%1 · Fahrzeuggewicht: 12,340 t · stabil"_s.arg(scale.port());
    ASSERT_TRUE(waitFor([&] { return f.notice() == expected; })) << f.notice().toStdString();
    EXPECT_EQ(Notices::currentKind(&f.window), NoticeKind::Success); // the green bar
    // One connection for one click: no retry and no second reading.
    EXPECT_EQ(scale.connectionCount(), 1);
    EXPECT_TRUE(f.tab()->testButton()->isEnabled());
    EXPECT_TRUE(f.tab()->saveButton()->isEnabled());
    // The test stores nothing.
    EXPECT_EQ(f.record(), before);
    // The typed port stays in the form and is not reset to the stored one.
    EXPECT_EQ(f.line(u"scalePort"_s)->text(), QString::number(scale.port()));
}

TEST(SettingsPageTest, AFailedConnectionTestSaysSoAndKeepsTheForm)
{
    FakeScale scale(FakeScale::closeAtOnce());
    SettingsFixture f;
    f.type(u"scaleIp"_s, scale.host());
    f.type(u"scalePort"_s, QString::number(scale.port()));
    f.tab()->testButton()->click();
    // The fixed start is compared; the cause after the colon may vary.
    ASSERT_TRUE(waitFor([&] { return f.notice().startsWith(u"Verbindung fehlgeschlagen: "_s); }, 15000))
        << f.notice().toStdString();
    EXPECT_EQ(Notices::currentKind(&f.window), NoticeKind::Error);
    EXPECT_NE(f.tab()->form(), nullptr);
    EXPECT_EQ(f.line(u"scaleIp"_s)->text(), scale.host());
    EXPECT_TRUE(f.tab()->testButton()->isEnabled());
}

TEST(SettingsPageTest, OnlyTheUsersTabOffersANewUser)
{
    SettingsFixture f;
    EXPECT_FALSE(f.page()->newUserButton()->isVisible());
    f.page()->appBar()->tabBar()->setCurrentIndex(0);
    // The list is loaded after the tab change, so its users are read once the panel shows content.
    ASSERT_TRUE(waitFor([&] { return f.page()->userPanel()->face() == StatePanel::Face::Content; }));
    // The tab shows the users of its own list cubit: at least the signed-in administrator.
    EXPECT_FALSE(f.page()->userContent()->users().isEmpty());
    ASSERT_TRUE(f.page()->newUserButton()->isVisible());
    f.page()->newUserButton()->click();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<UserFormPage *>(f.router->topPage()) != nullptr; }));
    EXPECT_EQ(f.router->currentLocation(), u"/users/new"_s);
}
