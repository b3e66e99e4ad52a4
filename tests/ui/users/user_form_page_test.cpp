/*
 * Drives the user form the way a person would, from the list through the router into the form, and
 * checks both the widgets and the records on the shared test server. The fixture's helpers open a
 * form, type into its fields, pick a role and read errors and notices. They build on one another:
 * a form has to be opened by openNew() or openCard() before any field helper is used. A successful
 * save is recognised by the form leaving the router, a refused one by the form still being there
 * with its values. Users a test wants to find in the list are created before the fixture, because
 * the fixture loads the list.
 */
#include "app/routes.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/service_registry.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/pages/user_form_page.h"
#include "features/users/presentation/pages/user_list_page.h"
#include "features/users/presentation/widgets/user_list_content.h"
#include "support/screenshots.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/users/users_route_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

struct FormFixture : UsersRoute {
    UserListPage *list() const { return listPage(); }
    // Null while another page is on top, which is what the waits below rely on.
    UserFormPage *form() const { return qobject_cast<UserFormPage *>(router->topPage()); }

    void openNew() const
    {
        // The accessible name is compared too, so the button is also found when it shows no text.
        for (auto *button : list()->findChildren<QPushButton *>())
            if (button->text().contains(u"Neuer Benutzer"_s) ||
                button->accessibleName() == u"Neuer Benutzer"_s) {
                button->click();
                break;
            }
        EXPECT_TRUE(waitFor([this] { return form() != nullptr; }));
    }
    void openCard(const QString &query) const
    {
        // The query must leave exactly one card, because the click below goes to row 0. Events are
        // processed so the filter has taken effect before the rows are counted.
        list()->searchField()->setText(query);
        QCoreApplication::processEvents();
        auto *view = list()->content()->listView();
        ASSERT_EQ(view->cardModel()->rowCount(), 1);
        // Item views take mouse input on their viewport, and visualRect gives positions in its
        // coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        ASSERT_TRUE(waitFor([this] { return form() != nullptr; }));
    }
    QLineEdit *line(const QString &key) const
    {
        // The cast is unchecked, so the key has to name a text field in the open form.
        return static_cast<TextFormField *>(form()->form()->field(key))->lineEdit();
    }
    void type(const QString &key, const QString &text) const
    {
        // Key clicks add to what is there, so the old text goes first. An empty text just leaves
        // the field cleared.
        line(key)->clear();
        QTest::keyClicks(line(key), text);
    }
    QString errorOf(const QString &key) const { return form()->form()->field(key)->errorText(); }
    void chooseRole(const QString &label) const
    {
        auto *combo = static_cast<DropdownFormField *>(form()->form()->field(u"role"_s))->comboBox();
        const int index = combo->findText(label);
        // findText gives -1 for an unknown label, and setCurrentIndex(-1) would silently clear the
        // choice.
        ASSERT_GE(index, 0) << label.toStdString();
        // As the user picks it: activated, not a programmatic index change.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    }
    QString notice() { return Notices::currentText(&window); }
};

// The users records with this e-mail address, as the server holds them.
QJsonArray usersWithEmail(const QString &email)
{
    // The address sits in quotes inside the filter and is fully encoded, so a trailing blank
    // survives and can be searched for.
    QUrlQuery query;
    query.addQueryItem(u"filter"_s, u"email=\"%1\""_s.arg(email));
    const auto result = TestServer::shared().admin("GET", u"/api/collections/users/records?"_s +
                                                              query.toString(QUrl::FullyEncoded));
    return result.object().value(u"items"_s).toArray();
}

} // namespace

TEST(UserFormPageTest, InvalidInputIsRefusedUnderTheFieldAndNothingIsSent)
{
    // An empty error text means that the field must show no error.
    struct Case {
        const char *what;
        QString name;
        QString email;
        QString nameError;
        QString emailError;
    };
    // Unique, so that the search on the server at the end cannot find a user from another test.
    const QString email = unique(u"refused"_s) + u"@example.com"_s;
    const QList<Case> cases{
        {"all empty", {}, {}, u"Pflichtfeld"_s, u"Pflichtfeld"_s},
        {"blank name", u"   "_s, email, u"Pflichtfeld"_s, {}},
        {"e-mail with a trailing blank", u"Neu"_s, email + u" "_s, {}, u"Ungültige E-Mail-Adresse"_s},
        {"no address", u"Neu"_s, u"nobody"_s, {}, u"Ungültige E-Mail-Adresse"_s},
    };
    // One form serves all cases, so an error must also vanish once its field is valid: the second
    // case has a good address after the first had none.
    FormFixture f;
    f.openNew();
    EXPECT_EQ(f.form()->accessibleName(), u"Neuer Benutzer"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.type(u"name"_s, c.name);
        f.type(u"email"_s, c.email);
        f.form()->saveButton()->click();
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(f.errorOf(u"name"_s), c.nameError);
        EXPECT_EQ(f.errorOf(u"email"_s), c.emailError);
        EXPECT_NE(f.form(), nullptr); // still open
        EXPECT_FALSE(f.form()->saveButton()->isBusy());
    }
    // The third case typed the address with a trailing blank, so both spellings are looked up.
    EXPECT_TRUE(usersWithEmail(email).isEmpty());
    EXPECT_TRUE(usersWithEmail(email + u" "_s).isEmpty());
}

TEST(UserFormPageTest, NewUserIsSavedTrimmedAsDriverAndTheListReloads)
{
    FormFixture f;
    const QString name = unique(u"Neu"_s);
    const QString email = name.toLower() + u"@example.com"_s;
    f.openNew();
    f.type(u"name"_s, u"  "_s + name + u"  "_s);
    f.type(u"email"_s, email);
    // No events run between this click and the two checks after it, so the reply cannot have been
    // handled yet.
    f.form()->saveButton()->click();
    // While the request runs, a second press is impossible.
    EXPECT_TRUE(f.form()->saveButton()->isBusy());
    EXPECT_FALSE(f.form()->saveButton()->isEnabled());

    // One page left means that the form has closed itself and only the list remains.
    ASSERT_TRUE(waitFor([&] { return f.router->pages().size() == 1; }));
    EXPECT_EQ(f.notice(), u"Benutzer gespeichert"_s);
    const QJsonArray saved = usersWithEmail(email);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(UserModel::fromRecord(pb::RecordModel(saved.first().toObject())).name, name);
    // Read raw: the model reads an empty or unknown role as a driver too.
    EXPECT_EQ(saved.first()[u"role"_s].toString(), u"driver"_s);

    // The list reloaded after the form closed with success.
    f.list()->searchField()->setText(name);
    // The new name is unique, so a single match can only be the new user. The query is set again
    // on each round, so it also applies to a list that arrives late.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        f.list()->searchField()->setText(name);
        return f.list()->content()->users().size() == 1;
    }));
}

TEST(UserFormPageTest, EditingShowsTheUserAndSavesTheChangedRole)
{
    auto &server = TestServer::shared();
    // Created before the fixture, whose list would otherwise not hold this user when openCard()
    // searches for it.
    const TestUser user = server.createUser(u"dispatcher"_s, unique(u"Edit"_s));
    FormFixture f;
    f.openCard(user.name);
    EXPECT_EQ(f.form()->accessibleName(), u"Benutzer bearbeiten"_s);
    EXPECT_EQ(f.line(u"name"_s)->text(), user.name);
    EXPECT_EQ(f.line(u"email"_s)->text(), user.email);
    EXPECT_EQ(f.form()->form()->value(u"role"_s).toString(), u"dispatcher"_s);

    f.chooseRole(u"Bauarbeiter"_s);
    f.form()->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return f.router->pages().size() == 1; }));
    // The role is read from the server, which shows that it was stored and not merely displayed.
    EXPECT_EQ(UserModel::fromRecord(pb::RecordModel(server.getRecord(u"users"_s, user.id))).role,
              UserRole::worker);
    // The reloaded card names the new role.
    ASSERT_TRUE(waitFor([&] {
        // The query from openCard() still filters the list, so one row is expected. The size is
        // tested before first(), which must not be called on an empty list.
        const auto &rows = f.list()->content()->listView()->cardModel()->rows();
        return rows.size() == 1 && rows.first().card.chips.value(0).text == u"Bauarbeiter"_s;
    }));
}

TEST(UserFormPageTest, AFailedSaveShowsTheErrorAndKeepsTheValues)
{
    auto &server = TestServer::shared();
    // The address already belongs to this user, so the server refuses a second account with it.
    const TestUser taken = server.createUser(u"driver"_s, unique(u"Taken"_s));
    FormFixture f;
    f.openNew();
    f.type(u"name"_s, u"Doppelt"_s);
    f.type(u"email"_s, taken.email);
    f.form()->saveButton()->click();
    // Both signs are awaited, since the release of the button and the notice need not come in the
    // same moment.
    ASSERT_TRUE(waitFor([&] { return !f.form()->saveButton()->isBusy() && !f.notice().isEmpty(); }));
    ASSERT_TRUE(f.waitIdle());
    ASSERT_NE(f.form(), nullptr);
    EXPECT_FALSE(f.notice().isEmpty());
    // The wording of the error is left open; it just must not be the success text.
    EXPECT_NE(f.notice(), u"Benutzer gespeichert"_s);
    EXPECT_EQ(f.line(u"name"_s)->text(), u"Doppelt"_s);
    EXPECT_EQ(f.line(u"email"_s)->text(), taken.email);
    EXPECT_TRUE(f.form()->saveButton()->isEnabled());
}

// The signed-in administrator's own form offers no change of role and says why; the name can
// still be changed, and the role goes out as it was.
TEST(UserFormPageTest, TheOwnFormKeepsTheRoleAndSaysWhy)
{
    auto &server = TestServer::shared();
    // Needed for the comparison at the end, and created first so that the loaded list contains it.
    const TestUser other = server.createUser(u"driver"_s, unique(u"Fremd"_s));
    FormFixture f;
    f.openCard(f.user.user.name);
    auto *role = static_cast<DropdownFormField *>(f.form()->form()->field(u"role"_s));
    EXPECT_FALSE(role->isEnabled());
    ASSERT_NE(f.form()->ownRoleNote(), nullptr);
    EXPECT_TRUE(f.form()->ownRoleNote()->isVisible());
    EXPECT_EQ(f.form()->ownRoleNote()->text(), u"Die eigene Rolle kann nicht geändert werden."_s);
    testsupport::shoot(f.window, u"users_own_form"_s);

    // The new name extends the old one, so the change is visible while the record stays the same.
    const QString renamed = f.user.user.name + u" neu"_s;
    f.type(u"name"_s, renamed);
    f.form()->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return f.router->pages().size() == 1; }));
    // The record is fetched by its id, as its name has just changed.
    const auto stored = UserModel::fromRecord(pb::RecordModel(server.getRecord(u"users"_s, f.user.user.id)));
    EXPECT_EQ(stored.name, renamed);
    EXPECT_EQ(stored.role, UserRole::admin);

    // another user's form offers the role as before
    ASSERT_TRUE(f.waitIdle());
    // The search for the other name replaces the earlier query, so again one card is left to
    // click.
    f.openCard(other.name);
    EXPECT_TRUE(static_cast<DropdownFormField *>(f.form()->form()->field(u"role"_s))->isEnabled());
    EXPECT_EQ(f.form()->ownRoleNote(), nullptr);
}
