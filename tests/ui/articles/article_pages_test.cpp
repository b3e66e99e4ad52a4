/*
 * Drives the article list and the article form through their widgets against the shared test
 * server: clicks on chips and cards, typed entries, then a look at the page, the stored record or
 * both. Catalogue hosts the list in a tab beside the form routes and holds the steps the tests
 * have in common. The server's articles are shared as well, so each test works with names made by
 * unique() and picks out its own by them.
 */
#include "app/routes.h"
#include "core/router/page_context.h"
#include "core/router/router.h"
#include "core/router/router_view.h"
#include "core/state/launch.h"
#include "core/state/service_registry.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/articles/data/repositories/article_repository.h"
#include "features/articles/presentation/cubits/article_list_cubit.h"
#include "features/articles/presentation/pages/article_form_page.h"
#include "features/articles/presentation/widgets/article_list_content.h"
#include "support/route_fixture.h"
#include "support/signed_in_client.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The catalogue as the prices page hosts it: one tab of several, plus the two form routes.
RouteDef catalogueRoute()
{
    return RouteDef{
        u"/catalogue"_s,
        [](PageContext &context) -> QWidget * {
            // The creating lambda keeps the scope's address and not the context, so the scope has
            // to exist for as long as the cubit may still be made.
            ProviderScope *scope = &context.scope();
            context.provide<ArticleListCubit>(
                [scope] { return std::make_shared<ArticleListCubit>(scope->lookup<ArticleRepository>()); },
                [](ArticleListCubit &cubit) { launch(cubit.loadArticles()); });
            auto *tabs = new QTabWidget;
            // An empty neighbour at index 0, there so that a test can leave the list's tab and
            // come back to it.
            tabs->addTab(new QWidget, u"Andere"_s);
            tabs->addTab(new ArticleListContent(context.lookup<ArticleListCubit>(), context.router()),
                         u"Leistungen"_s);
            tabs->setCurrentIndex(1);
            return tabs;
        },
        {}};
}

// The catalogue is the bottom page and a form opens on top of it. form() is null until then, so
// text() and type() may be called only after openCard() or openNew() has succeeded.
struct Catalogue : RouteFixture<ArticleListContent, ArticleRepository> {
    Catalogue()
        : RouteFixture({.initialLocation = u"/catalogue"_s,
                        .shellRoutes = {catalogueRoute(), articleNewRoute(), articleEditRoute()},
                        .windowSize = {900, 800}})
    {
    }

    // Null when there is no page or the bottom one is not the tab widget.
    QTabWidget *tabs() const { return qobject_cast<QTabWidget *>(router->pages().value(0)); }
    ArticleListContent *list() const { return listPage(); }
    ArticleFormPage *form() const { return top<ArticleFormPage>(); }
    QStringList visibleNames() const
    {
        QStringList names;
        for (const auto &article : list()->visibleArticles())
            names.append(article.name);
        return names;
    }
    // Handles pending events after setting the text, so that work queued by the change is done
    // before the caller reads the list.
    void search(const QString &text) const
    {
        list()->searchField()->setText(text);
        QCoreApplication::processEvents();
    }
    // The search has to leave exactly one card, which is why the name must be unique; row 0 is
    // then the card to click. visualRect() gives viewport coordinates, so the click goes to the
    // viewport and not to the view itself.
    void openCard(const QString &name) const
    {
        search(name);
        auto *view = list()->listView();
        ASSERT_EQ(view->cardModel()->rowCount(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        ASSERT_TRUE(waitFor([this] { return form() != nullptr; }));
    }
    void openNew() const
    {
        list()->openNew();
        ASSERT_TRUE(waitFor([this] { return form() != nullptr; }));
    }
    // Only for keys of text fields: the cast is unchecked and would be wrong for a dropdown or a
    // switch.
    TextFormField *text(const QString &key) const
    {
        return static_cast<TextFormField *>(form()->form()->field(key));
    }
    // Clears the old text first, since typed keys are inserted into what is there. Single key
    // events pass through the field's input filter as a user's typing does. It needs a field with
    // a line edit; the description is set through its text edit instead.
    void type(const QString &key, const QString &value) const
    {
        text(key)->lineEdit()->clear();
        QTest::keyClicks(text(key)->lineEdit(), value);
    }
    bool backOnList() const { return router->pages().size() == 1; }
};

// Asks the server directly, past the program's own list and cache of pages, for an exact name:
// Neu1 becomes the filter name="Neu1". The result is empty when nothing matches.
QJsonArray articlesNamed(const QString &name)
{
    QUrlQuery query;
    query.addQueryItem(u"filter"_s, u"name=\"%1\""_s.arg(name));
    return TestServer::shared()
        .admin("GET", u"/api/collections/articles/records?"_s + query.toString(QUrl::FullyEncoded))
        .object()
        .value(u"items"_s)
        .toArray();
}

} // namespace

TEST(ArticlePages, UnchangedEditKeepsUnroundedPricesAndTheListComesBackUnfiltered)
{
    auto &server = TestServer::shared();
    const QString name = unique(u"Kranarbeit"_s);
    // Three decimals on purpose: rounding to two anywhere between loading and saving would change
    // 12.345 and show in the stored record.
    const QString id = idOf(server.createRecord(
        u"articles"_s, articleFormBody({.name = name,
                                        .unitName = u"Stunde"_s,
                                        .unitPriceNet = u"12.345"_s,
                                        .taxRate = u"10"_s,
                                        .sortOrder = u"3"_s,
                                        .category = wireString(ArticleCategory::transport),
                                        .isActive = true})));
    Catalogue c;
    // Category and search are both set before the form opens, so that the list has something to
    // clear when it comes back.
    c.list()->chips().at(5)->click(); // transport
    c.openCard(name);
    EXPECT_EQ(c.form()->accessibleName(), u"Artikel bearbeiten"_s);
    EXPECT_EQ(c.text(u"unitPriceNet"_s)->text(), u"12.345"_s);
    EXPECT_EQ(c.text(u"taxRate"_s)->text(), u"10.0"_s);
    EXPECT_EQ(c.text(u"sortOrder"_s)->text(), u"3"_s);
    EXPECT_EQ(c.form()->form()->value(u"category"_s), u"transport"_s);

    c.form()->saveButton()->click();
    // Read straight after the click, without a wait: the button has to be busy before the server's
    // answer is handled.
    EXPECT_TRUE(c.form()->saveButton()->isBusy());
    ASSERT_TRUE(waitFor([&] { return c.backOnList(); }));
    EXPECT_EQ(c.notice(), u"Artikel gespeichert"_s);
    // Read back from the server, so the figures are those saved and not what the page still holds.
    const auto stored = ArticleModel::fromRecord(pb::RecordModel(server.getRecord(u"articles"_s, id)));
    EXPECT_EQ(stored.unitPriceNet, 12.345);
    EXPECT_EQ(stored.taxRate, 10.0);
    EXPECT_EQ(stored.sortOrder, 3);

    // the reload clears both the search and the category
    ASSERT_TRUE(waitFor([&] { return c.list()->panel()->face() == StatePanel::Face::Content; }));
    EXPECT_TRUE(c.list()->searchField()->text().isEmpty());
    EXPECT_TRUE(c.list()->chips().at(0)->isChecked());
    EXPECT_FALSE(c.list()->chips().at(5)->isChecked());
    // No exact count, because other tests leave articles on the shared server.
    EXPECT_GT(c.list()->visibleArticles().size(), 0);
    c.search(name);
    EXPECT_EQ(c.visibleNames(), QStringList{name});
}

TEST(ArticlePages, NewArticleStoresTheDefaultsAndAPriceWithAComma)
{
    const QString name = unique(u"Neu"_s);
    Catalogue c;
    c.openNew();
    EXPECT_EQ(c.form()->accessibleName(), u"Neuer Artikel"_s);
    c.type(u"name"_s, name);
    // Entered with a decimal comma: "12,50" has to arrive as the number 12.5.
    c.type(u"unitPriceNet"_s, u"12,50"_s);
    // Three blanks count as no description, which the check for a missing value below relies on.
    c.text(u"description"_s)->textEdit()->setPlainText(u"   "_s);
    c.form()->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return c.backOnList(); }));

    const QJsonArray saved = articlesNamed(name);
    ASSERT_EQ(saved.size(), 1);
    const auto article = ArticleModel::fromRecord(pb::RecordModel(saved.first().toObject()));
    EXPECT_EQ(article.unitPriceNet, 12.5);
    EXPECT_EQ(article.unitName, u"Stunde"_s);
    EXPECT_EQ(article.taxRate, 19.0);
    // the text as stored: the model reads an unknown category as this default too
    EXPECT_EQ(saved.first().toObject().value(u"category"_s).toString(),
              wireString(ArticleCategory::sonstiges));
    EXPECT_TRUE(article.isActive);
    EXPECT_EQ(article.sortOrder, 0);
    EXPECT_FALSE(article.description.has_value()); // sent as null

    // The search is repeated at each try, because the reload after the save clears the field and
    // would wipe out a text entered too early.
    ASSERT_TRUE(waitFor([&] {
        c.search(name);
        return c.visibleNames() == QStringList{name};
    }));
    // The stored 12.5 is shown with two decimals and a point, whatever sign was typed.
    EXPECT_EQ(c.list()->listView()->cardModel()->card(0).subtitles.first(),
              u"12.50 € / Stunde · Sonstiges"_s);
}

TEST(ArticlePages, EntriesThatAreNoNumberAreRefusedAtTheField)
{
    const QString name = unique(u"Falsch"_s);
    Catalogue c;
    c.openNew();
    // Saved untouched first: name and price have no default, so both must report a required field.
    c.form()->saveButton()->click();
    ASSERT_TRUE(c.waitIdle());
    EXPECT_EQ(c.form()->form()->field(u"name"_s)->errorText(), u"Pflichtfeld"_s);
    EXPECT_EQ(c.form()->form()->field(u"unitPriceNet"_s)->errorText(), u"Pflichtfeld"_s);

    c.type(u"name"_s, name);
    // A lone comma or point gets through the amount filter, as both belong to valid amounts, so
    // the check on saving has to refuse it.
    for (const QString &entry : {u","_s, u"."_s}) {
        c.type(u"unitPriceNet"_s, entry);
        c.type(u"taxRate"_s, entry);
        c.form()->saveButton()->click();
        ASSERT_TRUE(c.waitIdle());
        EXPECT_EQ(c.form()->form()->field(u"unitPriceNet"_s)->errorText(), u"Ungültige Zahl"_s);
        EXPECT_EQ(c.form()->form()->field(u"taxRate"_s)->errorText(), u"Ungültige Zahl"_s);
        EXPECT_FALSE(c.form()->saveButton()->isBusy());
    }
    // the amount filter keeps letters out altogether
    c.type(u"unitPriceNet"_s, u"1x2"_s);
    // Of the keys 1, x and 2 only the digits arrive.
    EXPECT_EQ(c.text(u"unitPriceNet"_s)->text(), u"12"_s);
    // The name was valid throughout, so a record under it would mean that one of the refused saves
    // had reached the server.
    EXPECT_TRUE(articlesNamed(name).isEmpty());
}

TEST(ArticlePages, AFailedSaveKeepsThePageWithItsEntries)
{
    auto &server = TestServer::shared();
    const QString name = unique(u"Weg"_s);
    const QString id = idOf(server.createRecord(
        u"articles"_s, articleFormBody({.name = name, .unitName = u"Stk"_s, .isActive = true})));
    Catalogue c;
    c.openCard(name);
    // Deleted only after the form is open: the card is needed to get there, and the save then
    // meets a record that is gone.
    ASSERT_EQ(server.admin("DELETE", u"/api/collections/articles/records/"_s + id).status, 204);
    c.type(u"unitPriceNet"_s, u"7,5"_s);
    c.form()->saveButton()->click();
    // Waits for both signs of the end, since the button coming free alone would not show that the
    // failure was reported.
    ASSERT_TRUE(waitFor([&] { return !c.form()->saveButton()->isBusy() && !c.notice().isEmpty(); }));
    ASSERT_TRUE(c.waitIdle());
    ASSERT_NE(c.form(), nullptr);
    EXPECT_TRUE(c.notice().startsWith(u"Fehler 404: "_s)) << c.notice().toStdString();
    // Still as typed, with the comma, and not rewritten as 7.5.
    EXPECT_EQ(c.text(u"unitPriceNet"_s)->text(), u"7,5"_s);
    EXPECT_EQ(c.text(u"name"_s)->text(), name);
    // Input has to be possible again, so that the entries can be corrected or saved once more.
    EXPECT_TRUE(c.form()->form()->isEnabled());
}

TEST(ArticlePages, ChipsToggleAndTheSearchStartsAfreshAfterAnotherTab)
{
    auto &server = TestServer::shared();
    const QString tag = unique(u"Chip"_s);
    // The two articles differ in category, description and active state, so each check below can
    // tell them apart.
    const QJsonObject drive = articleFormBody(
        {.name = tag + u" Fahrt"_s, .category = wireString(ArticleCategory::transport), .isActive = true});
    const QJsonObject gravel = articleFormBody({.name = tag + u" Kies"_s,
                                                .description = u"Körnung 0/16"_s,
                                                .category = wireString(ArticleCategory::material),
                                                .isActive = false});
    server.createRecords(u"articles"_s, {drive, gravel});
    Catalogue c;
    // In capitals, to show that the search ignores case. Both names are expected, so an inactive
    // article is listed too.
    c.search(tag.toUpper());
    EXPECT_EQ(c.visibleNames(), (QStringList{tag + u" Fahrt"_s, tag + u" Kies"_s}));
    FilterChip *transport = c.list()->chips().at(5);
    transport->click();
    EXPECT_EQ(c.visibleNames(), QStringList{tag + u" Fahrt"_s});
    EXPECT_TRUE(transport->isChecked());
    // The chip at index 0 stands for no category: it is checked just when no other chip is.
    EXPECT_FALSE(c.list()->chips().at(0)->isChecked());
    transport->click(); // a second tap clears the filter
    EXPECT_EQ(c.visibleNames().size(), 2);
    EXPECT_TRUE(c.list()->chips().at(0)->isChecked());

    c.list()->chips().at(7)->click(); // material
    // Found through the description "Körnung 0/16", as the name does not contain the word.
    c.search(u"körnung"_s);
    EXPECT_EQ(c.visibleNames(), QStringList{tag + u" Kies"_s});
    EXPECT_EQ(c.list()->listView()->cardModel()->card(0).chips.value(0).text, u"Inaktiv"_s);
    // The words stand the other way round in the name, tag first, so the text does not occur there
    // as typed.
    c.search(u"fahrt "_s + tag);
    EXPECT_TRUE(c.list()->showsEmpty());
    // With the category filter gone the drive could be shown again; the list staying empty proves
    // that the word order is what keeps it out.
    c.list()->chips().at(0)->click();
    EXPECT_TRUE(c.list()->showsEmpty());

    // Leaving the tab and returning has to clear the search. The category was already back at
    // index 0, so only the text is tested here.
    c.tabs()->setCurrentIndex(0);
    c.tabs()->setCurrentIndex(1);
    EXPECT_TRUE(c.list()->searchField()->text().isEmpty());
    EXPECT_FALSE(c.list()->showsEmpty());
}
