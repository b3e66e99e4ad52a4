// The builder's catalogue panel, its block review page and the hand-off and template dialogs,
// each on a record server of its own so that the catalogue holds exactly what the test made.
#include "core/state/launch.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/notices.h"
#include "core/widgets/search_field.h"
#include "core/widgets/segmented_button.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_catalogue_review.h"
#include "features/offer_builder/presentation/widgets/offer_catalogue.h"
#include "features/offer_builder/presentation/widgets/offer_handoff_dialog.h"
#include "features/shared/data/models/client_model.h"
#include "support/page_helpers.h"
#include "support/screenshots.h"
#include "support/seed.h"
#include "support/signed_in_client.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// Every block gets unit Stk, price 40 and tax rate 19, and later expectations such as "40,00 € /
// Stk" are built on these values. The id stays empty, since only the server hands one out. Tests
// that check a list pass a different order for each block, so that the sequence on screen is
// fixed.
OfferBlockModel block(const QString &text, const QString &category, bool reviewed = true, bool active = true,
                      int order = 1)
{
    OfferBlockModel b;
    b.kind = offer_block_kind::position;
    b.text = text;
    b.category = category;
    b.unit = u"Stk"_s;
    b.price = 40;
    b.hasPrice = true;
    b.taxRate = 19;
    b.reviewed = reviewed;
    b.active = active;
    b.sortOrder = order;
    return b;
}

// One office desk: a server of its own, a signed-in dispatcher and the builder's state holder.
struct Desk {
    // The members depend on each other in this order: the client signs in on the server, and the
    // cubit is built from the client and the store. C++ destroys them in reverse, so the window
    // goes first together with its child widgets and the server goes last.
    PrivateServer server;
    SignedInClient user{u"dispatcher"_s, server};
    InMemorySecureStore store;
    // Null until open() is called, so that a test can prepare the server and the store first.
    std::shared_ptr<OfferBuilderCubit> cubit;
    QWidget window;

    Desk()
    {
        // The theme is applied only when a screenshot directory is set in the environment. An
        // unset and an empty variable count the same here.
        if (!qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR").isEmpty()) {
            AppTheme::prepare();
            AppTheme::apply(*qApp);
        }
        window.resize(1280, 800);
        // The layout installs itself on the window and is owned by it. panel() relies on it being
        // there.
        new QVBoxLayout(&window);
    }
    ~Desk()
    {
        // Waits until the cubit has finished its writes while the client and server still exist,
        // because members are destroyed only after this body. A desk that was never opened has no
        // cubit to close.
        if (cubit)
            await(cubit->closeWhenWritten());
        // Closing the cubit may not cover every request, so this gives the remaining ones up to 15
        // seconds. The result is ignored: running out of time does not fail the test.
        waitFor([this] { return user->pendingRequests() == 0; }, 15000);
    }

    // Call this after seeding. The tests put their records, and a recovery copy where they need
    // one, in place first, because initialize() is where the cubit takes up the catalogue and the
    // locked state.
    void open()
    {
        cubit = std::make_shared<OfferBuilderCubit>(std::make_shared<OfferBuilderRepository>(*user.client),
                                                    store);
        await(cubit->initialize());
    }
    OfferCataloguePanel *panel()
    {
        // The window owns the panel, so callers keep a plain pointer that stays valid for as long
        // as the desk does. The window has to be shown before the lookups below can work, because
        // a widget inside a hidden window never counts as visible.
        auto *panel = new OfferCataloguePanel(cubit, &window);
        window.layout()->addWidget(panel);
        window.show();
        settle();
        return panel;
    }
    // The create overloads write straight to the server, past the cubit, and return the new id.
    // The argument is const and keeps its own id, so a test that needs the id in its model has to
    // assign it.
    QString create(const OfferBlockModel &block)
    {
        return seed<OfferBlockModel>(server, u"offer_blocks"_s, block.toJson()).id;
    }
    QString create(const ArticleFormValues &article)
    {
        return seed<ArticleModel>(server, u"articles"_s, articleFormBody(article)).id;
    }
    QString create(const OfferTemplateValues &offerTemplate)
    {
        return seed<OfferTemplateModel>(server, u"offer_templates"_s, offerTemplateBody(offerTemplate)).id;
    }
    QString createClient(const QString &name)
    {
        ClientFormValues client;
        client.name = name;
        return seed<ClientModel>(server, u"clients"_s, clientFormBody(client)).id;
    }
    // Every record of the collection as stored now, or those that `wanted` keeps.
    template <class Model>
    QList<Model> records(const QString &collection, std::function<bool(const Model &)> wanted = {})
    {
        // One page of 500 records is fetched and no further page is asked for. That is enough
        // because each desk has a server of its own, holding little more than what the test made.
        const QString path = u"/api/collections/%1/records?perPage=500"_s.arg(collection);
        QList<Model> models;
        for (const auto &item : server.admin("GET", path).object().value(u"items"_s).toArray()) {
            const Model model = Model::fromRecord(pb::RecordModel(item.toObject()));
            // An empty std::function converts to false, so leaving out the filter keeps every
            // record.
            if (!wanted || wanted(model))
                models.append(model);
        }
        return models;
    }
    // Reads the record from the server, so an expectation on it proves that a change was stored
    // and not merely shown.
    template <class Model> Model record(const QString &collection, const QString &id)
    {
        return Model::fromRecord(pb::RecordModel(server.getRecord(collection, id)));
    }
    QList<OfferFavouriteModel> favouritesOf(const QString &userId)
    {
        // The admin request returns the marks of all users, so they are narrowed down to one owner
        // here.
        return records<OfferFavouriteModel>(
            u"offer_favourites"_s, [&userId](const OfferFavouriteModel &f) { return f.user == userId; });
    }
    void shoot(const QString &name, QWidget *dialog = nullptr)
    {
        // The namespace is spelled out because inside the struct the plain name finds this member,
        // which hides the helper. The prefix turns "blocks" into "catalogue_blocks".
        testsupport::shoot(window, u"catalogue_"_s + name, dialog);
    }
};

// Keeps the order of the panel, so comparing the result with a list checks the sorting as well as
// the content.
QStringList titles(const OfferCataloguePanel *panel)
{
    QStringList found;
    for (const auto &entry : panel->shownEntries())
        found << entry.title;
    return found;
}

// The text must match exactly. isVisible() also demands that every parent is shown, so a label on
// a hidden tab or page is not found and the result is null.
QLabel *visibleLabel(QWidget *root, const QString &text)
{
    for (auto *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisible())
            return label;
    return nullptr;
}

QToolButton *toolButton(QWidget *root, const QString &tooltip)
{
    for (auto *b : root->findChildren<QToolButton *>())
        if (b->toolTip() == tooltip && b->isVisible())
            return b;
    return nullptr;
}

QPushButton *button(QWidget *root, const QString &text)
{
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// The return type must be void, because a failed ASSERT leaves the function with a plain return.
// It leaves only this helper: the calling test records the failure and carries on.
void setText(TextFormField *field, const QString &text)
{
    ASSERT_TRUE(field);
    // A field has either a one-line or a multi-line editor, and a missing line edit means that the
    // text edit is the one in use.
    if (field->lineEdit()) {
        field->lineEdit()->setText(text);
    } else {
        field->textEdit()->setPlainText(text);
    }
    settle();
}

void choose(DropdownFormField *field, const QString &label)
{
    ASSERT_TRUE(field);
    const int index = field->comboBox()->findText(label);
    // findText() returns -1 for an unknown label, and the message then names the label that was
    // missing.
    ASSERT_GE(index, 0) << label.toStdString();
    field->comboBox()->setCurrentIndex(index);
    // setCurrentIndex() reports a changed index but not activated, which Qt emits only when a user
    // picks an entry. Emitting it by hand makes the choice look like a real one to code that
    // listens for that signal.
    field->comboBox()->activated(index);
    settle();
}

QStringList choices(DropdownFormField *field)
{
    QStringList found;
    for (int i = 0; i < field->comboBox()->count(); ++i)
        found << field->comboBox()->itemText(i);
    return found;
}

// Matches on the label as well as on visibility, so other dropdowns in the panel are passed over.
// Tests look the field up again after switching tabs instead of holding on to an older pointer.
DropdownFormField *categoryOf(OfferCataloguePanel *panel)
{
    for (auto *field : panel->findChildren<DropdownFormField *>())
        if (field->label() == u"Kategorie"_s && field->isVisible())
            return field;
    return nullptr;
}

// Stands in for the builder page's busy runner: runs each action and keeps the text of its failure.
struct Runner {
    // Messages of failed actions in the order in which they ended. Actions that succeed leave no
    // entry.
    QStringList failures;
    // Counts finished actions whether they failed or not, so tests can wait for an exact number.
    int ended = 0;

    OfferRunner run()
    {
        // The lambda holds a pointer to this runner, and the action writes to it when it ends, so
        // the runner has to outlive the actions it starts.
        return [this](OfferAction action) { launch(record(this, std::move(action))); };
    }
    // A static coroutine that takes the action by value: the action then lives in the coroutine's
    // own frame until it has finished. A coroutine that used lambda captures instead would lose
    // them with the lambda object.
    static QCoro::Task<> record(Runner *runner, OfferAction action)
    {
        try {
            co_await action();
        } catch (...) {
            // current_exception() is valid only inside the handler. The cubit turns it into the
            // same kind of text that the tests compare.
            runner->failures.append(OfferBuilderCubit::message(std::current_exception()));
        }
        // Stands after the try block so that it runs on both paths, and after the append, so a
        // test that sees the new count also finds the failure text in place.
        ++runner->ended;
    }
};

TEST(OfferCataloguePanel, SearchesFiltersAndSwitchesTabs)
{
    Desk desk;
    desk.create(block(u"Beton PUMPE stellen"_s, u"Beton"_s, true, true, 1));
    desk.create(block(u"Pumpe für Estrich"_s, u"Geräte"_s, true, true, 2));
    desk.create(block(u"Pumpenwartung"_s, u"Beton"_s, true, true, 3));
    const QString longText = u"Kies liefern und einbauen, auch auf schwer erreichbaren Baustellen mit langem "
                             u"Schlauch und Pumpe über mehrere Etagen"_s;
    desk.create(block(longText, u"Schüttgut"_s, true, true, 4));
    // These three cover the ways of not being released: waiting and inactive, waiting and active,
    // reviewed but inactive. The first two make up the "2 Bausteine prüfen" below; the third
    // appears neither in the list nor in that count.
    desk.create(block(u"Beton Pumpe alt"_s, u"Beton"_s, false, false, 5));
    desk.create(block(u"Beton Pumpe neu"_s, u"Beton"_s, false, true, 6));
    desk.create(block(u"Beton Pumpe ausgemustert"_s, u"Beton"_s, true, false, 7));
    ArticleFormValues mixer;
    mixer.name = u"Betonmischer"_s;
    mixer.category = u"Maschinen"_s;
    // Typed as in a German form, with a decimal comma and no thousands dot. Further down the panel
    // shows the same price as "1.234,50 €".
    mixer.unitPriceNet = u"1234,5"_s;
    mixer.unitName = u"Tag"_s;
    desk.create(mixer);
    desk.open();
    auto *panel = desk.panel();

    // only released blocks show; the two waiting ones count, the inactive one among them
    const QStringList released{u"Beton PUMPE stellen"_s, u"Pumpe für Estrich"_s, u"Pumpenwartung"_s,
                               longText};
    EXPECT_EQ(titles(panel), released);
    desk.shoot(u"blocks"_s);
    EXPECT_TRUE(button(panel, u"2 Bausteine prüfen"_s));
    // The amount and the euro sign are joined by a non-breaking space, so an ordinary space in the
    // expectation would not match.
    EXPECT_EQ(panel->shownEntries().first().subtitle, u"40,00\u00A0€ / Stk"_s);
    EXPECT_TRUE(visibleLabel(panel, u"0 Positionen · 0,00\u00A0€ netto"_s));

    auto *category = categoryOf(panel);
    ASSERT_TRUE(category);
    // The entry for all categories comes first. Beton belongs to two shown blocks and is listed
    // once.
    EXPECT_EQ(choices(category),
              (QStringList{u"Alle Kategorien"_s, u"Beton"_s, u"Geräte"_s, u"Schüttgut"_s}));

    auto *search = panel->findChild<SearchField *>();
    ASSERT_TRUE(search);
    struct Case {
        QString query;
        QStringList shown;
    };
    const Case cases[] = {
        // every word in title, description or category, in any order and case
        {u"  beton   PUMPE  "_s, {u"Beton PUMPE stellen"_s, u"Pumpenwartung"_s}},
        {u"estrich pumpe"_s, {u"Pumpe für Estrich"_s}},
        {u"geräte"_s, {u"Pumpe für Estrich"_s}},
        {u""_s, released},
    };
    // For "beton PUMPE", Pumpenwartung matches because its category supplies the first word and
    // the start of its title the second. The long Kies text contains Pumpe but no Beton and drops
    // out. The final empty query restores the full list, so the category step below starts with no
    // search in force.
    for (const auto &c : cases) {
        search->setText(c.query);
        settle();
        EXPECT_EQ(titles(panel), c.shown) << c.query.toStdString();
    }

    choose(categoryOf(panel), u"Beton"_s);
    EXPECT_EQ(panel->filter().category, u"Beton"_s);
    EXPECT_EQ(titles(panel), (QStringList{u"Beton PUMPE stellen"_s, u"Pumpenwartung"_s}));

    // nothing shown while blocks wait for review: the hint about reviewed blocks
    search->setText(u"beton xyz"_s);
    settle();
    EXPECT_TRUE(visibleLabel(panel, u"Geprüfte Bausteine erscheinen hier. Im Katalog können Texte und Preise "
                                    u"freigegeben werden."_s));
    desk.shoot(u"blocks_empty"_s);

    // another tab: the category goes, the search stays
    auto *tabs = panel->findChild<SegmentedButton *>();
    // The tabs are addressed by position: 0 is blocks, 1 is templates and 2 is articles.
    tabs->segments().at(2)->click();
    settle();
    EXPECT_EQ(panel->filter().tab, u"articles"_s);
    EXPECT_TRUE(panel->filter().category.isEmpty());
    EXPECT_EQ(search->text(), u"beton xyz"_s);
    // Here the general hint appears, not the one about reviewed blocks, although two blocks are
    // still waiting. The review button is hidden on this tab for the same reason: both belong to
    // the blocks tab.
    EXPECT_TRUE(visibleLabel(panel, u"Keine passenden Einträge."_s));
    EXPECT_FALSE(button(panel, u"2 Bausteine prüfen"_s));
    search->setText(u"BETON"_s);
    settle();
    ASSERT_EQ(titles(panel), QStringList{u"Betonmischer"_s});
    EXPECT_EQ(panel->shownEntries().first().subtitle, u"1.234,50\u00A0€ / Tag"_s);
    EXPECT_EQ(choices(categoryOf(panel)), (QStringList{u"Alle Kategorien"_s, u"Maschinen"_s}));
}

TEST(OfferCataloguePanel, AddsArticlesBlocksAndTemplates)
{
    Desk desk;
    desk.create(block(u"Container stellen"_s, u"Container"_s));
    auto text = block(u"Zufahrt muss frei sein."_s, u"Hinweise"_s);
    text.kind = offer_block_kind::text;
    text.sortOrder = 2;
    desk.create(text);
    ArticleFormValues plate;
    plate.name = u"Rüttelplatte"_s;
    plate.unitPriceNet = u"55"_s;
    plate.unitName = u"Tag"_s;
    // Differs from the 19 of the blocks, so the check on the added row shows that the article's
    // own rate was carried over.
    plate.taxRate = u"7"_s;
    const QString article = desk.create(plate);
    OfferDocument rows;
    OfferEntry row;
    // The template row carries an id of its own. The last added row is compared with it to show
    // that adding a template gives its rows new ids, which keeps ids distinct if one template is
    // added twice.
    row.id = newOfferRowId();
    row.text = u"Aus der Vorlage"_s;
    row.price = 10;
    rows.rows = {row};
    OfferTemplateValues standard;
    standard.name = u"Standardangebot"_s;
    standard.document = rows.toJson();
    standard.introduction = u"Vorlagen-Einleitung"_s;
    standard.remark = u"Vorlagen-Schluss"_s;
    desk.create(standard);
    OfferTemplateValues broken;
    broken.name = u"Kaputt"_s;
    broken.wholeOffer = false;
    broken.document = QJsonObject{{u"version"_s, 7}}; // a document of a later program
    desk.create(broken);
    desk.open();
    // Filled in before the template is added, while the closing remark is left empty. The template
    // may therefore supply only the remark, and the introduction already written has to survive.
    desk.cubit->setHeader(&OfferHeaderValues::introduction, u"Schon geschrieben"_s);
    auto *panel = desk.panel();
    auto *tabs = panel->findChild<SegmentedButton *>();

    panel->tileOf(u"Container stellen"_s)->findChild<QToolButton *>(u"addButton"_s)->click();
    panel->tileOf(u"Zufahrt muss frei sein."_s)->findChild<QToolButton *>(u"addButton"_s)->click();
    tabs->segments().at(2)->click();
    settle();
    QTest::mouseClick(panel->tileOf(u"Rüttelplatte"_s), Qt::LeftButton); // a tap on the tile adds too
    tabs->segments().at(1)->click();
    settle();
    EXPECT_EQ(panel->shownEntries().at(0).subtitle, u"Angebotsvorlage"_s);
    EXPECT_EQ(panel->shownEntries().at(1).subtitle, u"Abschnittsvorlage"_s);
    panel->tileOf(u"Kaputt"_s)->findChild<QToolButton *>(u"addButton"_s)->click(); // adds nothing
    panel->tileOf(u"Standardangebot"_s)->findChild<QToolButton *>(u"addButton"_s)->click();
    settle();

    // Five adds lead to four rows, in the order of the clicks, because the unreadable template
    // contributes none.
    const auto &added = desk.cubit->document().rows;
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(added[0].text, u"Container stellen"_s);
    // The price is optional. The fallback of -1 makes a missing price fail the comparison instead
    // of passing as some valid amount.
    EXPECT_EQ(added[0].price.value_or(-1), 40.0);
    EXPECT_EQ(added[1].kind, offer_kind::text);
    EXPECT_EQ(added[2].text, u"Rüttelplatte"_s); // no description: the name
    // A row remembers where it came from as the collection name, a colon and the record id.
    EXPECT_EQ(added[2].source.value_or(QString()), u"articles:"_s + article);
    EXPECT_EQ(added[2].taxRate, 7);
    EXPECT_EQ(added[3].text, u"Aus der Vorlage"_s);
    EXPECT_NE(added[3].id, row.id);
    EXPECT_EQ(desk.cubit->header().introduction, u"Schon geschrieben"_s);
    EXPECT_EQ(desk.cubit->header().remark, u"Vorlagen-Schluss"_s);
    // the text row adds nothing to the net
    EXPECT_TRUE(visibleLabel(panel, u"3 Positionen · 105,00\u00A0€ netto"_s));
    desk.shoot(u"templates"_s);
}

TEST(OfferCataloguePanel, LockedBuilderOffersNoAdding)
{
    Desk desk;
    desk.create(block(u"Container stellen"_s, u"Container"_s));
    // a draft kept on this workstation locks the editor until it is restored or dropped
    OfferRecoveryCopy kept;
    kept.dirty = true;
    // The key ends in the id of the signed-in user, and the copy must be in the store before
    // open(), where the cubit looks for it.
    await(desk.store.write(OfferBuilderCubit::recoveryKeyPrefix + desk.user.user.id, kept.text()));
    desk.open();
    ASSERT_TRUE(desk.cubit->locked());
    auto *panel = desk.panel();
    auto *tile = panel->tileOf(u"Container stellen"_s);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->findChild<QToolButton *>(u"addButton"_s)->isEnabled());
    // Marks are records on the server and not part of the draft, so the lock leaves them alone.
    EXPECT_TRUE(tile->findChild<QToolButton *>(u"favouriteButton"_s)->isEnabled());
    // A tap on the tile is a second way to add, separate from the disabled button, so the lock has
    // to stop it as well.
    QTest::mouseClick(tile, Qt::LeftButton);
    settle();
    EXPECT_TRUE(desk.cubit->document().rows.isEmpty());
}

TEST(OfferCataloguePanel, FavouritesBelongToTheSignedInUser)
{
    Desk desk;
    OfferBlockModel mine = block(u"Mein Liebling"_s, u"A"_s);
    // The id is needed in the model itself, since the key of a favourite is made from the
    // collection and this id.
    mine.id = desk.create(mine);
    OfferBlockModel other = block(u"Fremder Liebling"_s, u"A"_s, true, true, 2);
    other.id = desk.create(other);
    const auto colleague = desk.server.createUser(u"dispatcher"_s);
    seed<OfferFavouriteModel>(desk.server, u"offer_favourites"_s,
                              offerFavouriteBody({colleague.id, catalogueSource(other)}));
    desk.open();
    auto *panel = desk.panel();
    EXPECT_FALSE(panel->shownEntries().at(1).favourite); // a colleague's mark is not mine

    panel->tileOf(u"Mein Liebling"_s)->findChild<QToolButton *>(u"favouriteButton"_s)->click();
    // The mark changes only once the server has answered, hence the wait. value(0) yields a
    // default entry for an empty list, so the check cannot run out of range if the list is
    // momentarily empty.
    ASSERT_TRUE(waitFor([&] { return panel->shownEntries().value(0).favourite; }, 10000));
    const auto stored = desk.favouritesOf(desk.user.user.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].source, u"offer_blocks:"_s + mine.id);

    auto *onlyFavourites = toolButton(panel, u"Nur Favoriten"_s);
    ASSERT_TRUE(onlyFavourites);
    onlyFavourites->click();
    settle();
    EXPECT_EQ(titles(panel), QStringList{u"Mein Liebling"_s});
    // the same id on another tab is another key
    panel->findChild<SegmentedButton *>()->segments().at(2)->click();
    settle();
    EXPECT_TRUE(panel->shownEntries().isEmpty());
    panel->findChild<SegmentedButton *>()->segments().at(0)->click();
    settle();

    // gone on the server meanwhile: the removal fails, the notice says why, the mark stays
    desk.server.admin("DELETE", u"/api/collections/offer_favourites/records/"_s + stored[0].id);
    panel->tileOf(u"Mein Liebling"_s)->findChild<QToolButton *>(u"favouriteButton"_s)->click();
    ASSERT_TRUE(waitFor([&] { return !Notices::currentText(panel).isEmpty(); }, 10000));
    EXPECT_TRUE(panel->shownEntries().value(0).favourite);
    desk.shoot(u"favourite_refused"_s);

    // after a reload the mark is gone, and a new tap sets it again
    await(desk.cubit->reloadCatalogue());
    // The filter for favourites is still on and no mark is left, so nothing is shown. It has to be
    // switched off below before the tile can be found again.
    EXPECT_TRUE(panel->shownEntries().isEmpty());
    onlyFavourites->click();
    settle();
    panel->tileOf(u"Mein Liebling"_s)->findChild<QToolButton *>(u"favouriteButton"_s)->click();
    ASSERT_TRUE(waitFor([&] { return panel->shownEntries().value(0).favourite; }, 10000));
    panel->tileOf(u"Mein Liebling"_s)->findChild<QToolButton *>(u"favouriteButton"_s)->click();
    ASSERT_TRUE(waitFor([&] { return !panel->shownEntries().value(0).favourite; }, 10000));
    EXPECT_TRUE(desk.favouritesOf(desk.user.user.id).isEmpty());
}

TEST(OfferCatalogueReview, ReleasesCorrectsAndDeactivatesBlocks)
{
    Desk desk;
    // The order 17 serves twice: it puts this block ahead of the one with 18, so it is row 0, and
    // the dialog shows it as "Zeile 17" of the import source.
    auto imported = block(u"Importierter Baustein"_s, u"Import"_s, false, true, 17);
    imported.reviewNotes = u"Preis prüfen"_s;
    imported.importSource = OfferBlockSource{u"preise.xlsx"_s, u"Blatt1"_s};
    imported.price = 12.5;
    const QString importedId = desk.create(imported);
    desk.create(block(u"Schon geprüft"_s, u"Fertig"_s, true, true, 18));
    desk.open();
    auto *panel = desk.panel();
    button(panel, u"1 Bausteine prüfen"_s)->click();
    settle();
    auto *review = desk.window.findChild<OfferCatalogueReview *>();
    ASSERT_TRUE(review && review->isVisible());
    EXPECT_EQ(review->switchText(), u"Nur ungeprüfte Bausteine (1)"_s);
    // The switch starts on and counts the one unreviewed block. Switched off, the page lists both,
    // and the number in its text follows the list while the wording stays the same.
    review->unreviewedSwitch()->click();
    settle();
    EXPECT_EQ(review->switchText(), u"Nur ungeprüfte Bausteine (2)"_s);
    EXPECT_EQ(review->list()->cardModel()->card(0).subtitles, QStringList{u"Import · Prüfung offen"_s});

    review->list()->tapRow(0);
    auto *dialog = shownDialog<OfferBlockDialog>(review);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(visibleLabel(dialog, u"Preis prüfen"_s));
    EXPECT_TRUE(visibleLabel(dialog, u"Quelle: preise.xlsx · Blatt1 · Zeile 17"_s));
    // The price appears without a padding zero, while the whole-number tax rate is shown with one
    // decimal.
    EXPECT_EQ(dialog->field(u"price"_s)->text(), u"12,5"_s);
    EXPECT_EQ(dialog->field(u"taxRate"_s)->text(), u"19,0"_s);

    struct Case {
        QString price, tax, priceError, taxError;
    };
    // A negative price, a word and an empty field are refused, and so is "1.234,5", because the
    // dialog takes no thousands dot. The tax rate fails only in the last case: 100,5 is above the
    // limit, while exactly 100 is accepted further down.
    const Case refused[] = {
        {u"-1"_s, u"19"_s, u"Gültigen Preis eingeben"_s, {}},
        {u"zwölf"_s, u"19"_s, u"Gültigen Preis eingeben"_s, {}},
        {u""_s, u"19"_s, u"Gültigen Preis eingeben"_s, {}},
        {u"1.234,5"_s, u"100,5"_s, u"Gültigen Preis eingeben"_s, u"Gültigen Steuersatz eingeben"_s},
    };
    // The same dialog is used for all cases, so a refused release must leave it open. Each round
    // also shows that the two fields are judged separately, since a wrong price puts no error on a
    // valid tax rate.
    for (const auto &c : refused) {
        setText(dialog->field(u"price"_s), c.price);
        setText(dialog->field(u"taxRate"_s), c.tax);
        dialog->releaseButton()->click();
        settle();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->field(u"price"_s)->errorText(), c.priceError) << c.price.toStdString();
        EXPECT_EQ(dialog->field(u"taxRate"_s)->errorText(), c.taxError) << c.tax.toStdString();
    }
    // Blanks around the number and a trailing zero are accepted, and the padded text is stored
    // trimmed.
    setText(dialog->field(u"price"_s), u" 12,50 "_s);
    setText(dialog->field(u"taxRate"_s), u"100"_s);
    setText(dialog->field(u"text"_s), u"  Korrigierter Baustein  "_s);
    desk.shoot(u"review_dialog"_s, dialog);
    dialog->releaseButton()->click();
    // The dialog disappears once the write has succeeded; after a refused write it stays, as the
    // last part of this test shows. Its absence is therefore the sign that the record can be read
    // back.
    ASSERT_TRUE(waitFor([&] { return !review->findChild<OfferBlockDialog *>(); }, 10000));
    const auto released = desk.record<OfferBlockModel>(u"offer_blocks"_s, importedId);
    EXPECT_EQ(released.text, u"Korrigierter Baustein"_s);
    EXPECT_EQ(released.price, 12.5);
    EXPECT_EQ(released.taxRate, 100);
    EXPECT_TRUE(released.hasPrice);
    EXPECT_TRUE(released.reviewed);
    EXPECT_EQ(released.reviewNotes, QString());
    EXPECT_TRUE(panel->shownEntries().size() == 2);

    // deactivated: out of the panel, still on the review page
    review->list()->tapRow(0);
    dialog = shownDialog<OfferBlockDialog>(review);
    ASSERT_TRUE(dialog && dialog->deactivateButton());
    dialog->deactivateButton()->click();
    ASSERT_TRUE(waitFor([&] { return !review->findChild<OfferBlockDialog *>(); }, 10000));
    EXPECT_FALSE(desk.record<OfferBlockModel>(u"offer_blocks"_s, importedId).active);
    EXPECT_EQ(titles(panel), QStringList{u"Schon geprüft"_s});
    EXPECT_EQ(review->listed().size(), 2);

    // a new block turned into a plain text keeps the defaults
    toolButton(review->appBar(), u"Neuer Baustein"_s)->click();
    dialog = shownDialog<OfferBlockDialog>(review);
    ASSERT_TRUE(dialog);
    // A block that has not been stored yet has nothing to deactivate, so the button does not exist
    // at all.
    EXPECT_FALSE(dialog->deactivateButton());
    choose(dialog->kindField(), u"Text ohne Preis"_s);
    EXPECT_FALSE(dialog->field(u"price"_s)->isVisible());
    setText(dialog->field(u"text"_s), u"Neuer Hinweistext"_s);
    dialog->releaseButton()->click();
    ASSERT_TRUE(waitFor([&] { return !review->findChild<OfferBlockDialog *>(); }, 10000));
    // The dialog does not hand back an id, so the new record is found by its text.
    const auto made = desk.records<OfferBlockModel>(
        u"offer_blocks"_s, [](const OfferBlockModel &b) { return b.text == u"Neuer Hinweistext"_s; });
    ASSERT_EQ(made.size(), 1);
    const OfferBlockModel newBlock = made[0];
    EXPECT_EQ(newBlock.kind, u"text"_s);
    // The price field was hidden and never filled in, so these values come from the dialog's
    // defaults for a text block.
    EXPECT_EQ(newBlock.price, 0);
    EXPECT_TRUE(newBlock.hasPrice);
    EXPECT_EQ(newBlock.taxRate, 19);
    EXPECT_EQ(newBlock.unit, QString());
    EXPECT_EQ(newBlock.category, u"Sonstiges"_s);

    // a block removed elsewhere: the write is refused, the dialog stays with the reason
    desk.server.admin("DELETE", u"/api/collections/offer_blocks/records/"_s + importedId);
    // The list has changed since the block was row 0, so its row is worked out anew. listed() and
    // the rows of the list share one order, which makes the index usable for the tap.
    const auto listed = review->listed();
    const auto at =
        std::find_if(listed.begin(), listed.end(), [&](const auto &b) { return b.id == importedId; });
    ASSERT_NE(at, listed.end());
    review->list()->tapRow(int(at - listed.begin()));
    dialog = shownDialog<OfferBlockDialog>(review);
    ASSERT_TRUE(dialog);
    dialog->releaseButton()->click();
    // Both conditions are needed: the reason must be shown and the saving state must be over,
    // because the button's text is checked right after.
    ASSERT_TRUE(waitFor([&] { return !dialog->errorText().isEmpty() && !dialog->isSaving(); }, 10000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->releaseButton()->text(), u"Geprüft und freigeben"_s);
    desk.shoot(u"review_refused"_s, dialog);
    dialog->cancelButton()->click();
    settle();

    review->appBar()->backButton()->click();
    settle();
    EXPECT_FALSE(desk.window.findChild<OfferCatalogueReview *>());
}

TEST(OfferHandOff, OffersOfficeColleaguesAndMarksForReview)
{
    Desk desk;
    // Of the three users made here only the admin may be offered. With the shared inbox and the
    // signed-in dispatcher that gives three choices; the driver and the worker are left out.
    const auto admin = desk.server.createUser(u"admin"_s, u"Anna"_s);
    desk.server.createUser(u"driver"_s, u"Fahrer"_s);
    desk.server.createUser(u"worker"_s, u"Werker"_s);
    const QString client = desk.createClient(u"Bauherr"_s);
    desk.open();
    desk.window.show();
    Runner runner;

    // without a client the draft cannot be saved, so it is not handed over
    openHandOff(&desk.window, desk.cubit, runner.run());
    auto *dialog = shownDialog<OfferHandOffDialog>(&desk.window);
    ASSERT_TRUE(dialog);
    setText(dialog->noteField(), u"Erster Versuch"_s);
    dialog->handOffButton()->click();
    ASSERT_TRUE(waitFor([&] { return runner.ended == 1; }, 10000));
    EXPECT_EQ(runner.failures, QStringList{u"Entwurf konnte nicht übergeben werden."_s});
    settle();

    desk.cubit->setHeader(&OfferHeaderValues::client, client);
    openHandOff(&desk.window, desk.cubit, runner.run());
    dialog = shownDialog<OfferHandOffDialog>(&desk.window);
    ASSERT_TRUE(dialog);
    QStringList offered = choices(dialog->colleagueField());
    EXPECT_EQ(offered.size(), 3) << offered.join(u", "_s).toStdString();
    EXPECT_EQ(offered.first(), u"Gemeinsamer Eingang"_s);
    EXPECT_TRUE(offered.contains(admin.name));
    EXPECT_TRUE(offered.contains(desk.user.user.name));
    // the failed try left its changes in the draft
    EXPECT_EQ(dialog->noteField()->text(), u"Erster Versuch"_s);
    desk.shoot(u"handoff"_s, dialog);

    // escape answers nothing
    const auto before = desk.cubit->header();
    QTest::keyClick(dialog, Qt::Key_Escape);
    settle();
    EXPECT_EQ(desk.cubit->header(), before);
    // only the autosave of the client set above may still run
    EXPECT_TRUE(waitFor([&desk] { return !desk.cubit->isSaving(); }));

    openHandOff(&desk.window, desk.cubit, runner.run());
    dialog = shownDialog<OfferHandOffDialog>(&desk.window);
    choose(dialog->colleagueField(), admin.name);
    setText(dialog->noteField(), u"Bitte Preise prüfen"_s);
    dialog->handOffButton()->click();
    // Escape started no action, so this hand-off is the second to end. The failure count stays at
    // the one from the try without a client.
    ASSERT_TRUE(waitFor([&] { return runner.ended == 2; }, 10000));
    EXPECT_EQ(runner.failures.size(), 1);
    EXPECT_FALSE(desk.cubit->isDirty());
    const auto stored = desk.record<BuilderOfferModel>(u"offers"_s, desk.cubit->id()).header;
    EXPECT_EQ(stored.assignedTo, admin.id);
    EXPECT_EQ(stored.notes, u"Bitte Preise prüfen"_s);
    EXPECT_EQ(stored.reviewState, u"review"_s);

    // the shared inbox stores no assignee
    openHandOff(&desk.window, desk.cubit, runner.run());
    dialog = shownDialog<OfferHandOffDialog>(&desk.window);
    // The dialog opens with the assignee stored by the previous hand-off already chosen.
    EXPECT_EQ(dialog->colleagueField()->comboBox()->currentText(), admin.name);
    choose(dialog->colleagueField(), u"Gemeinsamer Eingang"_s);
    dialog->handOffButton()->click();
    // Asks the server again on each round, since an empty assignee in the stored offer is what
    // counts here.
    ASSERT_TRUE(waitFor(
        [&] {
            return desk.record<BuilderOfferModel>(u"offers"_s, desk.cubit->id())
                .header.text(&OfferHeaderValues::assignedTo)
                .isEmpty();
        },
        10000));
}

TEST(OfferSaveTemplate, KeepsTheWholeOfferOrOneSection)
{
    Desk desk;
    desk.open();
    desk.window.show();
    const auto entry = [](const QString &kind, const QString &text) {
        OfferEntry row;
        row.id = newOfferRowId();
        row.kind = kind;
        row.text = text;
        // Only positions carry a price; sections are stored without one.
        row.price = kind == offer_kind::position ? std::optional<double>(20) : std::nullopt;
        return row;
    };
    // A section reaches from its own row to just before the next section row or the end. Row 0
    // lies outside any section, the one at 1 holds row 2, the one at 3 is empty, and the one at 4
    // runs to the end.
    const QList<OfferEntry> rows{entry(offer_kind::position, u"Vorab"_s),
                                 entry(offer_kind::section,
                                       u"Erdarbeiten für den Neubau eines Mehrfamilienhauses "
                                       u"mit Tiefgarage und Außenanlagen"_s),
                                 entry(offer_kind::position, u"Aushub"_s),
                                 entry(offer_kind::section, u"Leerer Abschnitt"_s),
                                 entry(offer_kind::section, u"Entsorgung"_s),
                                 entry(offer_kind::position, u"Container"_s)};
    for (const auto &row : rows)
        desk.cubit->add(row);
    desk.cubit->setHeader(&OfferHeaderValues::introduction, u"Sehr geehrte Damen und Herren"_s);
    desk.cubit->setHeader(&OfferHeaderValues::remark, u"Mit freundlichen Grüßen"_s);
    Runner runner;

    openSaveTemplate(&desk.window, desk.cubit, runner.run());
    auto *dialog = shownDialog<OfferTemplateDialog>(&desk.window);
    ASSERT_TRUE(dialog);
    // The whole offer and the three sections. The empty section counts too.
    EXPECT_EQ(choices(dialog->contentField()).size(), 4);
    EXPECT_EQ(dialog->contentField()->comboBox()->currentText(), u"Gesamtes Angebot"_s);
    desk.shoot(u"template"_s, dialog);
    setText(dialog->nameField(), u"   "_s);
    dialog->saveButton()->click(); // a blank name stores nothing
    settle();

    struct Case {
        std::optional<int> section; // index of the section row; none: the whole offer
        QStringList texts;
    };
    const Case cases[] = {
        {std::nullopt,
         {u"Vorab"_s, rows[1].text, u"Aushub"_s, u"Leerer Abschnitt"_s, u"Entsorgung"_s, u"Container"_s}},
        {1, {rows[1].text, u"Aushub"_s}},
        {3, {u"Leerer Abschnitt"_s}},
        {4, {u"Entsorgung"_s, u"Container"_s}},
    };
    for (const auto &c : cases) {
        const QString name = unique(u"Vorlage"_s);
        // Passing the id of a section row opens the dialog with that section chosen; without an id
        // the whole offer is chosen.
        openSaveTemplate(&desk.window, desk.cubit, runner.run(),
                         c.section ? std::optional<QString>(rows[*c.section].id) : std::nullopt);
        dialog = shownDialog<OfferTemplateDialog>(&desk.window);
        ASSERT_TRUE(dialog);
        setText(dialog->nameField(), u"  "_s + name + u" "_s);
        dialog->saveButton()->click();
        // The template is awaited in the cubit's catalogue, so this also shows that saving
        // refreshes it. The padded name has to arrive trimmed to be found.
        ASSERT_TRUE(waitFor(
            [&] {
                for (const auto &t : desk.cubit->catalogue().templates)
                    if (t.name == name)
                        return true;
                return false;
            },
            10000))
            << name.toStdString();
        const auto stored = desk.records<OfferTemplateModel>(
            u"offer_templates"_s, [&name](const OfferTemplateModel &t) { return t.name == name; });
        ASSERT_EQ(stored.size(), 1);
        const OfferTemplateModel record = stored[0];
        ASSERT_TRUE(record.document.has_value());
        const auto document = OfferDocument::fromJson(*record.document);
        QStringList texts;
        for (const auto &row : document.rows)
            texts << row.text;
        EXPECT_EQ(texts, c.texts);
        // A template keeps the ids of the rows it was made from; new ones are given out only when
        // it is added to an offer.
        EXPECT_EQ(document.rows.first().id, c.section ? rows[*c.section].id : rows[0].id);
        EXPECT_EQ(record.wholeOffer, !c.section.has_value());
        // Introduction and remark belong to the offer as a whole, so a template made from one
        // section stores neither.
        EXPECT_EQ(record.introduction, c.section ? QString() : u"Sehr geehrte Damen und Herren"_s);
        EXPECT_EQ(record.remark, c.section ? QString() : u"Mit freundlichen Grüßen"_s);
        EXPECT_EQ(record.author, desk.user.user.id);
        EXPECT_TRUE(record.active);
    }
    // One template for each case. The earlier try with a blank name would have made a fifth.
    EXPECT_EQ(desk.records<OfferTemplateModel>(u"offer_templates"_s).size(), 4);
    EXPECT_TRUE(runner.failures.isEmpty()) << runner.failures.join(u' ').toStdString();
}

} // namespace
