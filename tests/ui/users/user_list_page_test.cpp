/*
 * Exercises the user list as a whole: search, role labels, deleting by long press and opening a
 * form by tap. The fixture sends real mouse input to the list's viewport and reads titles from the
 * card model, while the tests confirm deletions on the shared test server. Other tests use that
 * server too, so each test searches for a unique prefix or name before it addresses a card by row
 * number. Users are created before the fixture, which loads the list when it is built.
 */
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "features/users/presentation/pages/user_list_page.h"
#include "features/users/presentation/widgets/user_list_content.h"
#include "support/screenshots.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/users/users_route_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct UsersFixture : UsersRoute {
    // Null as soon as another page is on top, so the helpers that go through it need the list in
    // front.
    UserListPage *page() const { return qobject_cast<UserListPage *>(router->topPage()); }
    CardListView *list() const { return page()->content()->listView(); }
    void search(const QString &query) const
    {
        // Events are processed so that titles() and row positions already reflect the new query.
        page()->searchField()->setText(query);
        QCoreApplication::processEvents();
    }
    QStringList titles() const
    {
        QStringList out;
        for (const auto &row : list()->cardModel()->rows())
            out.append(row.card.title);
        return out;
    }
    QPoint centreOf(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center(); }
    void longPress(int row) const
    {
        // The spy is in place before the press, so the signal cannot be missed. The button stays
        // down until the signal arrives, because an early release would make this a click.
        QSignalSpy pressed(list(), &CardListView::longPressed);
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, centreOf(row));
        EXPECT_TRUE(waitFor([&] { return pressed.size() == 1; }));
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, centreOf(row));
    }
    ConfirmDialog *dialog() const
    {
        // A closed dialog can remain a child of the window until it is deleted, so only a visible
        // one counts as open.
        for (auto *candidate : window.findChildren<ConfirmDialog *>())
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
};

} // namespace

TEST(UserListPageTest, SearchKeepsUsersByNameOrEmailInAnyCase)
{
    auto &server = TestServer::shared();
    // The unique part limits the matches to the two users made here, whatever else the server
    // holds.
    const QString prefix = u"Suche"_s + unique();
    const TestUser admin = server.createUser(u"admin"_s, prefix + u"Anna"_s);
    const TestUser driver = server.createUser(u"driver"_s, prefix + u"Bert"_s);

    UsersFixture f;
    struct Case {
        QString query;
        QStringList expected;
    };
    // The prefix in capitals finds both users, the longer name in small letters finds Bert, and so
    // does his address in capitals.
    const QList<Case> cases{
        {prefix.toUpper(), {admin.name, driver.name}},
        {(prefix + u"bert"_s).toLower(), {driver.name}},
        // The query is not trimmed: a trailing blank matches nobody here.
        {prefix + u" "_s, {}},
        {driver.email.toUpper(), {driver.name}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        f.search(c.query);
        // Both sides are sorted, so the order in which the list shows its users is not tested
        // here.
        QStringList shown = f.titles();
        std::sort(shown.begin(), shown.end());
        QStringList expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(f.page()->content()->showsEmpty(), c.expected.isEmpty());
    }

    // Each card names the role by its German label.
    f.search(prefix);
    const auto &rows = f.list()->cardModel()->rows();
    // The loop below would pass without checking anything if there were no rows.
    ASSERT_EQ(rows.size(), 2);
    for (const auto &row : rows) {
        const QString label = row.card.title == admin.name ? u"Admin"_s : u"Fahrer"_s;
        ASSERT_EQ(row.card.chips.size(), 1);
        EXPECT_EQ(row.card.chips.first().text, label) << row.card.title.toStdString();
    }

    // The clear button empties the field and brings every user back.
    f.page()->searchField()->clearAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.page()->searchField()->text().isEmpty());
    // At least three: the two users from this test and the signed-in administrator. Other tests
    // may have left more.
    EXPECT_GE(f.titles().size(), 3);
}

TEST(UserListPageTest, LongPressAsksAndDeletesOnlyOnConfirm)
{
    auto &server = TestServer::shared();
    const QString prefix = u"Loesch"_s + unique();
    const TestUser victim = server.createUser(u"worker"_s, prefix);

    UsersFixture f;
    f.search(prefix);
    // With one match, row 0 is certain to be the user to delete.
    ASSERT_EQ(f.titles(), QStringList{victim.name});

    f.longPress(0);
    ASSERT_TRUE(waitFor([&] { return f.dialog() != nullptr; }));
    EXPECT_EQ(f.dialog()->title(), u"Wirklich löschen?"_s);
    EXPECT_EQ(f.dialog()->text(), u"Diese Aktion kann nicht rückgängig gemacht werden."_s);
    f.dialog()->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return f.dialog() == nullptr; }));
    // Any request a cancelled dialog might have caused gets time to finish before the list and the
    // server are checked.
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.titles(), QStringList{victim.name});
    // The record itself is fetched, since a title that is still shown would not prove that the
    // user still exists.
    EXPECT_EQ(idOf(server.getRecord(u"users"_s, victim.id)), victim.id);

    // Asks again from the start: the cancelled dialog must not block a second attempt.
    f.longPress(0);
    ASSERT_TRUE(waitFor([&] { return f.dialog() != nullptr; }));
    f.dialog()->confirmButton()->click();
    // The reload keeps the query: the only match is gone, so the empty face shows.
    ASSERT_TRUE(waitFor([&] {
        return f.page()->panel()->face() == StatePanel::Face::Content && f.page()->content()->showsEmpty();
    }));
    // The server answers 404 for the record, so it is gone there and not only from the list.
    EXPECT_EQ(server.admin("GET", u"/api/collections/users/records/"_s + victim.id).status, 404);
}

TEST(UserListPageTest, TappingACardOpensItsFormWithTheUser)
{
    auto &server = TestServer::shared();
    const QString prefix = u"Tipp"_s + unique();
    const TestUser user = server.createUser(u"dispatcher"_s, prefix);

    UsersFixture f;
    f.search(prefix);
    ASSERT_EQ(f.titles(), QStringList{user.name});
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.centreOf(0));
    // The location carries the id of the tapped user, which proves that the right card was opened.
    ASSERT_TRUE(waitFor([&] { return f.router->currentLocation() == u"/users/%1/edit"_s.arg(user.id); }));
    // The state is kept in a local variable so that it outlives the pointer taken from it.
    const RouteState state = f.router->currentState();
    const UserModel *payload = state.payloadAs<UserModel>();
    // The user travels along with the route as its payload; the id in the path alone would leave
    // this null.
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->id, user.id);
    EXPECT_EQ(payload->role, UserRole::dispatcher);
}

// The signed-in administrator's own card says why it offers no delete; a long press asks nothing
// and deletes nothing, while another user's card still asks.
TEST(UserListPageTest, TheOwnCardOffersNoDeleteAndSaysWhy)
{
    const TestUser other = TestServer::shared().createUser(u"worker"_s, u"Andere"_s + unique());
    UsersFixture f;
    const QString own = f.user.user.name;
    f.search(own);
    ASSERT_EQ(f.titles(), QStringList{own});
    const auto &card = f.list()->cardModel()->rows().first().card;
    // The note stands as a second subtitle below the address; another user's card has the address
    // alone.
    EXPECT_EQ(card.subtitles, (QStringList{f.user.user.email, ownAccountNote()}));
    testsupport::shoot(f.window, u"users_own_card"_s);

    // The list still reports the long press, which the helper checks; the difference lies in how
    // the page answers.
    f.longPress(0);
    EXPECT_TRUE(waitFor([&] {
        return Notices::currentText(&f.window) == u"Das eigene Benutzerkonto kann nicht gelöscht werden."_s;
    }));
    // Checked once the notice is up, because before the page has answered a missing dialog would
    // prove nothing.
    EXPECT_EQ(f.dialog(), nullptr);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(idOf(TestServer::shared().getRecord(u"users"_s, f.user.user.id)), f.user.user.id);

    f.search(other.name);
    ASSERT_EQ(f.titles(), QStringList{other.name});
    EXPECT_EQ(f.list()->cardModel()->rows().first().card.subtitles, QStringList{other.email});
    // The same gesture on another card must still ask, so the refusal applies to the own account
    // alone.
    f.longPress(0);
    ASSERT_TRUE(waitFor([&] { return f.dialog() != nullptr; }));
    // Cancelled, so the other user stays and no dialog is open when the fixture is torn down.
    f.dialog()->cancelButton()->click();
}
