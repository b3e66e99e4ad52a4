/*
 * Drives the login page in a shown window against the shared test server, from typing an address
 * to a code that is sent, wrong or refused. Each test builds a fixture that joins an in-memory
 * session, a cubit with a shortened pause and the page. Input goes in through the widgets, and
 * results are read from the page, the cubit's state and the current notice. Requests finish
 * asynchronously, so a test must run the event loop through the fixture's wait before it checks an
 * outcome.
 */
#include "core/config/pocketbase_service.h"
#include "core/storage/secure_store.h"
#include "core/widgets/notices.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubits/auth_cubit.h"
#include "features/auth/presentation/pages/login_page.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

// Members are destroyed in reverse order: the window goes first and takes the page with it, then
// this hold on the cubit, and last the session from which the cubit's repository was built. Keep
// the session declared before the cubit.
struct LoginFixture {
    // short, so that tests need not wait the program's 2 seconds after each refusal
    static constexpr std::chrono::milliseconds pause{500};
    std::unique_ptr<PocketBaseService> session;
    std::shared_ptr<AuthCubit> cubit;
    QMainWindow window;
    // Owned by the window once it is the central widget, so the fixture must not delete it.
    LoginPage *page;

    LoginFixture()
    {
        // A new in-memory store for each fixture, so no login carries over from one test to the
        // next.
        session = std::make_unique<PocketBaseService>(QUrl(TestServer::shared().url()),
                                                      std::make_shared<InMemorySecureStore>());
        // The session has to be initialized before the cubit is built on top of it.
        await(session->initialize());
        cubit = std::make_shared<AuthCubit>(std::make_shared<AuthRepository>(*session), pause);
        page = new LoginPage(cubit);
        window.setCentralWidget(page);
        window.resize(900, 700);
        window.show();
    }
    // The condition handed to wait never holds, so the loop runs for the full 500 + 200 = 700 ms.
    // A pause that is still running can end in that time, while page, window and session exist;
    // they are destroyed only after this body.
    ~LoginFixture()
    {
        cubit->close();
        wait(int(pause.count()) + 200, [] { return false; });
    }

    // Gives the first button with that accessible name, even a hidden one, or null if there is
    // none.
    QPushButton *button(const QString &text) const
    {
        for (auto *candidate : page->findChildren<QPushButton *>())
            if (candidate->accessibleName() == text)
                return candidate;
        return nullptr;
    }
    // A disabled button ignores click() silently, hence the check before it. A failed ASSERT
    // leaves only this helper; the calling test goes on with the failure recorded.
    void click(const QString &text)
    {
        auto *target = button(text);
        ASSERT_NE(target, nullptr) << text.toStdString();
        ASSERT_TRUE(target->isVisible() && target->isEnabled()) << text.toStdString();
        target->click();
    }
    // Runs the event loop until the condition holds or the time is up.
    static bool wait(int ms, const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // One last look, for a condition that came true during the final round.
        return done();
    }
    // An error counts as settled too, so callers still have to check which state was reached.
    bool settled() const { return !std::holds_alternative<AuthLoading>(cubit->state()); }
};

} // namespace

TEST(LoginPage, EmailIsCheckedOnlyOnSubmitAndNothingIsSentWhenItFails)
{
    LoginFixture f;
    f.page->emailField()->setText(QStringLiteral("x"));
    EXPECT_TRUE(f.page->emailError().isEmpty()); // nothing is checked while typing
    struct Case {
        QString typed;
        QString message;
    };
    // An empty field and an address without an at sign give different messages. In both cases the
    // state has to be unauthenticated still, right after the click.
    for (const auto &c :
         {Case{QString(), QStringLiteral("Pflichtfeld")},
          Case{QStringLiteral("kein-at-zeichen"), QStringLiteral("Ungültige E-Mail-Adresse")}}) {
        f.page->emailField()->setText(c.typed);
        f.click(QStringLiteral("Code anfordern"));
        EXPECT_EQ(f.page->emailError(), c.message);
        EXPECT_TRUE(std::holds_alternative<AuthUnauthenticated>(f.cubit->state()));
    }
}

TEST(LoginPage, CodeGoesToTheTrimmedAddressAndBackKeepsIt)
{
    LoginFixture f;
    const auto user = TestServer::shared().createUser(QStringLiteral("dispatcher"));
    // Two blanks in front and one behind: the state must carry the bare address. Return in the
    // field submits just as the button does.
    f.page->emailField()->setText(QStringLiteral("  ") + user.email + QStringLiteral(" "));
    QTest::keyClick(f.page->emailField(), Qt::Key_Return);
    ASSERT_TRUE(f.wait(10000, [&] { return f.page->showsCodeStep(); }));
    EXPECT_EQ(std::get<AuthOtpSent>(f.cubit->state()).email, user.email);
    const auto firstOtp = std::get<AuthOtpSent>(f.cubit->state()).otpId;

    // "Code erneut senden" empties the code and brings a new code request
    f.page->codeField()->setText(QStringLiteral("123"));
    f.click(QStringLiteral("Code erneut senden"));
    // An error would also be settled, so the code step is asked for as well.
    ASSERT_TRUE(f.wait(10000, [&] { return f.settled() && f.page->showsCodeStep(); }));
    EXPECT_TRUE(f.page->codeField()->text().isEmpty());
    // A different id shows that a second request was made and the first answer is not being shown
    // again.
    EXPECT_NE(std::get<AuthOtpSent>(f.cubit->state()).otpId, firstOtp);

    // "Zurück" empties the code; the address stays
    f.page->codeField()->setText(QStringLiteral("999"));
    f.click(QStringLiteral("Zurück"));
    EXPECT_FALSE(f.page->showsCodeStep());
    EXPECT_TRUE(f.page->codeField()->text().isEmpty());
    EXPECT_EQ(f.page->emailField()->text().trimmed(), user.email);
}

TEST(LoginPage, RefusalsShowTheirNoticeAndKeepWhatWasTyped)
{
    LoginFixture f;
    // unknown address: notice, e-mail step, address kept
    const QString unknown = unique() + QStringLiteral("@nobody.test");
    f.page->emailField()->setText(unknown);
    f.click(QStringLiteral("Code anfordern"));
    // Waits only until loading ends, so that the notice and the kept address are checked before
    // the pause is waited out.
    ASSERT_TRUE(f.wait(10000, [&] { return f.settled(); }));
    EXPECT_EQ(Notices::currentText(f.page), QStringLiteral("Benutzer nicht gefunden"));
    EXPECT_FALSE(f.page->showsCodeStep());
    EXPECT_EQ(f.page->emailField()->text(), unknown);
    // The limit is 500 + 1000 = 1500 ms, which the program's own 2 seconds would overrun.
    ASSERT_TRUE(f.wait(int(LoginFixture::pause.count()) + 1000,
                       [&] { return std::holds_alternative<AuthUnauthenticated>(f.cubit->state()); }));

    // wrong code: notice, e-mail step during the pause, then the code step with the code still there
    const auto user = TestServer::shared().createUser(QStringLiteral("driver"));
    f.page->emailField()->setText(user.email);
    f.click(QStringLiteral("Code anfordern"));
    ASSERT_TRUE(f.wait(10000, [&] { return f.page->showsCodeStep(); }));
    const auto right = TestServer::shared().readOtp(user.email);
    // The code sent must differ from the real one, so 111111 stands in when the real one happens
    // to be 000000.
    const QString wrong =
        right == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    f.page->codeField()->setText(wrong);
    f.click(QStringLiteral("Anmelden"));
    // The error state lasts only for the pause, and the code step is hidden during it. It must
    // therefore be caught before waiting for the code step to return.
    ASSERT_TRUE(f.wait(10000, [&] { return std::holds_alternative<AuthError>(f.cubit->state()); }));
    EXPECT_FALSE(f.page->showsCodeStep());
    // The unknown address above raised a notice as well, so this waits for the exact text and not
    // for just any notice.
    ASSERT_TRUE(
        f.wait(8000, [&] { return Notices::currentText(f.page) == QStringLiteral("Ungültiger Code"); }));
    ASSERT_TRUE(f.wait(int(LoginFixture::pause.count()) + 1000, [&] { return f.page->showsCodeStep(); }));
    EXPECT_EQ(f.page->codeField()->text(), wrong);

    // an empty code is refused at the field
    f.page->codeField()->clear();
    f.click(QStringLiteral("Anmelden"));
    EXPECT_EQ(f.page->codeError(), QStringLiteral("Pflichtfeld"));
}

TEST(LoginPage, AnAddressPastTheServersLimitShowsItsMessage)
{
    LoginFixture f;
    const auto limited = TestServer::shared().createUser(QStringLiteral("worker"));
    const auto body = QJsonDocument(QJsonObject{{QStringLiteral("email"), limited.email}}).toJson();
    // Five direct requests for the same address, each answered with 200, use up what the server
    // allows. The page's own request is then the sixth and is refused.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(httpRequest(
                      "POST",
                      QUrl(TestServer::shared().url() + QStringLiteral("/api/collections/users/request-otp")),
                      body)
                      .status,
                  200);
    f.page->emailField()->setText(limited.email);
    f.click(QStringLiteral("Code anfordern"));
    ASSERT_TRUE(f.wait(10000, [&] {
        return Notices::currentText(f.page) ==
               QStringLiteral("Zu viele Anfragen. Bitte später erneut versuchen.");
    })) << Notices::currentText(f.page).toStdString();
    ASSERT_TRUE(f.wait(int(LoginFixture::pause.count()) + 1000,
                       [&] { return std::holds_alternative<AuthUnauthenticated>(f.cubit->state()); }));
    EXPECT_FALSE(f.page->showsCodeStep());
    EXPECT_EQ(f.page->emailField()->text(), limited.email);
}

TEST(LoginPage, ACodeTheMailServerRefusedShowsThatItWasNotDelivered)
{
    LoginFixture f;
    auto &server = TestServer::shared();
    const auto user = server.createUser(QStringLiteral("driver"));
    // The refusal is set for this address and lifted again below, because the server is shared
    // with the other tests.
    server.refuseMailTo(user.email);
    f.page->emailField()->setText(user.email);
    f.click(QStringLiteral("Code anfordern"));
    ASSERT_TRUE(f.wait(10000, [&] {
        return Notices::currentText(f.page) ==
               QStringLiteral("Der Anmeldecode konnte nicht zugestellt werden.");
    })) << Notices::currentText(f.page).toStdString();
    server.refuseMailTo(user.email, false);
    ASSERT_TRUE(f.wait(int(LoginFixture::pause.count()) + 1000,
                       [&] { return std::holds_alternative<AuthUnauthenticated>(f.cubit->state()); }));
    EXPECT_FALSE(f.page->showsCodeStep()) << "no code step for a code that never arrived";
    EXPECT_EQ(f.page->emailField()->text(), user.email);
}
