// The quotation editor driven as office staff drive it, against the test server: the header
// typed in, the autosave, a refused save, finalising and the PDF, an issued offer read-only.
#include "core/pdf/pdf_preview.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/search_field.h"
#include "features/offer_builder/data/offer_builder_services.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/pages/offer_builder_page.h"
#include "features/offer_builder/presentation/pages/offer_pdf_page.h"
#include "features/offer_builder/presentation/widgets/offer_catalogue.h"
#include "features/offer_builder/presentation/widgets/offer_handoff_dialog.h"
#include "features/offer_builder/presentation/widgets/offer_header_panel.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/shared/data/models/client_model.h"
#include "support/orders_route.h"
#include "support/page_helpers.h"
#include "support/route_fixture.h"
#include "support/screenshots.h"
#include "support/seed.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace
{

// The signed-in app with one client of its own on the server. The constructor seeds the client;
// tests then open the page, change it through the helpers and check the result with stored(),
// which asks the server rather than the page.
struct Builder : RouteFixture<OfferBuilderPage, OfferBuilderServices, OfferRepository> {
    explicit Builder(const QString &role = u"dispatcher"_s) : RouteFixture(ordersRouteOptions(role))
    {
        // The app's theme is applied only when screenshots are asked for; other runs do without
        // it.
        if (!qEnvironmentVariable("BRANTEL_SCREENSHOT_DIR").isEmpty()) {
            AppTheme::prepare();
            AppTheme::apply(*qApp);
        }
        // The name has to be unique: pickClient() expects a search for it to give exactly one hit,
        // whatever other clients the server holds.
        clientName = unique(u"Kieswerk Nord"_s);
        ClientFormValues client;
        client.name = u"Eva Bauer"_s;
        client.companyName = clientName;
        client.postalCode = u"20095"_s;
        client.city = u"Hamburg"_s;
        clientId = seed<ClientModel>(server, u"clients"_s, clientFormBody(client)).id;
    }
    ~Builder()
    {
        // A page still open may have an autosave under way, so its writes are awaited before the
        // fixture takes the window and server away. When the test has already left the page there
        // is nothing to wait for.
        if (auto *page = top<OfferBuilderPage>())
            await(page->editor().closeWhenWritten());
        waitIdle();
    }

    OfferBuilderPage *openBuilder(const QString &location = u"/orders/builder"_s)
    {
        auto *page = open<OfferBuilderPage>(location);
        // The page check comes first so that a missing page is not dereferenced. A timeout is
        // reported but the page is still returned, so callers only have to assert that it is not
        // null.
        EXPECT_TRUE(page && waitFor([page] { return !page->editor().isLoading(); }, 20000));
        return page;
    }

    void pickClient(OfferBuilderPage *page)
    {
        // The sheet has to be open when this call returns, since it is fetched on the next line
        // without waiting.
        page->headerPanel()->chooseClient();
        RecordPickSheet *sheet = page->headerPanel()->openSheet();
        ASSERT_TRUE(sheet);
        sheet->searchField()->setText(clientName);
        // Read straight after the text is set, so the list must be filtered synchronously. A
        // failed assertion leaves only this helper, and the test goes on.
        ASSERT_EQ(sheet->shownTitles(), QStringList{clientName});
        sheet->pick(sheet->shownTitles().isEmpty() ? -1 : indexOf(sheet, clientName));
    }
    static int indexOf(RecordPickSheet *sheet, const QString &title)
    {
        // Compares the accessible text of the rows, which holds the title as one string. Gives the
        // row number in the list, or -1 when no row has that title.
        for (int i = 0; i < sheet->list()->count(); ++i)
            if (sheet->list()->item(i)->data(Qt::AccessibleTextRole).toString() == title)
                return i;
        return -1;
    }

    static void typeInto(OfferHeaderPanel *panel, OfferHeaderField value, const QString &text)
    {
        // The toggle is clicked only while the details are closed, as a second click would fold
        // them away again.
        if (!panel->detailsOpen())
            panel->detailsToggle()->click();
        QPlainTextEdit *field = panel->field(value);
        ASSERT_TRUE(field);
        field->setFocus();
        // With everything selected the first key replaces the old text. Without it a corrected
        // date would be added to the wrong one.
        field->selectAll();
        // Sends one key event per character, as typing does, so the page also sees the
        // half-written texts in between.
        QTest::keyClicks(field, text);
    }

    BuilderOfferModel stored(const QString &id)
    {
        return BuilderOfferModel::fromRecord(pb::RecordModel(server.getRecord(u"offers"_s, id)));
    }

    bool savedOnServer(OfferBuilderPage *page)
    {
        // Both flags are needed: between an edit and the start of its autosave nothing is being
        // saved, but the draft is already dirty. False means it was still unwritten after 15
        // seconds.
        return waitFor([page] { return !page->editor().isDirty() && !page->editor().isSaving(); }, 15000);
    }

    void shoot(const QString &name, QWidget *dialog = nullptr)
    {
        testsupport::shoot(window, u"offer_builder_"_s + name, dialog);
    }

    QString clientName;
    QString clientId;
};

// The quantity is fixed at 2 and the tax at 19 percent, so the totals follow from the price:
// 189.50 gives 379.00 net and 451.01 gross. Each call makes a new row id, so several positions can
// stand in one offer.
OfferEntry position(const QString &text, double price)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.text = text;
    entry.unit = u"Stk"_s;
    entry.quantity = 2;
    entry.price = price;
    entry.taxRate = 19;
    return entry;
}

QPushButton *shownButton(QWidget *root, const QString &text)
{
    for (auto *b : root->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    return nullptr;
}

// Hidden actions are left out, so the result is what a user would see, in menu order.
QStringList menuEntries(OfferBuilderPage *page)
{
    QStringList entries;
    for (auto *action : page->menu()->actions())
        if (action->isVisible())
            entries.append(action->text());
    return entries;
}

QAction *menuEntry(OfferBuilderPage *page, const QString &text)
{
    for (auto *action : page->menu()->actions())
        if (action->text() == text && action->isVisible())
            return action;
    return nullptr;
}

OfferPdfPage *viewerShown()
{
    // The viewer may be a window of its own or sit inside one, so each top-level widget is tested
    // itself and then searched.
    for (auto *widget : QApplication::topLevelWidgets()) {
        if (auto *viewer = qobject_cast<OfferPdfPage *>(widget); viewer && viewer->isVisible())
            return viewer;
        if (auto *viewer = widget->findChild<OfferPdfPage *>(); viewer && viewer->isVisible())
            return viewer;
    }
    return nullptr;
}

OfferPdfPage *waitViewer()
{
    // The result of the wait is dropped on purpose of the lookup after it, which gives null when
    // the time ran out.
    waitFor([] { return viewerShown() != nullptr; }, 20000);
    return viewerShown();
}

} // namespace

TEST(OfferBuilderPage, ANewOfferTypedInIsSavedOnTheServer)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->appBar()->title(), u"Angebot erstellen"_s);
    // The amount and the euro sign are joined by a no-break space; an ordinary space in the
    // expected text would not match.
    EXPECT_EQ(page->statusLabel()->text(), u"0,00\u00a0€ brutto · Gespeichert"_s);
    EXPECT_EQ(page->netLabel()->text(), u"0,00\u00a0€ netto"_s);
    EXPECT_EQ(page->headerPanel()->clientText()->text(), u"Kunde auswählen"_s);
    EXPECT_EQ(menuEntries(page), (QStringList{u"Jetzt speichern"_s, u"Als Vorlage speichern"_s,
                                              u"Als neue Version kopieren"_s, u"Textbausteine verwalten"_s}));
    EXPECT_FALSE(page->recoveryBand()->isVisible());
    EXPECT_FALSE(page->errorBand()->isVisible());
    EXPECT_TRUE(page->cataloguePanel()->isVisible());
    b.shoot(u"empty"_s);

    // without a client nothing is sent: the draft stays unsaved
    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::title, u"Containerdienst Baustelle Hafen"_s);
    // Read right after typing, without a wait: the status must follow the edit itself, not the
    // next save.
    EXPECT_EQ(page->statusLabel()->text(), u"0,00\u00a0€ brutto · Noch nicht gespeichert"_s);

    b.pickClient(page);
    EXPECT_EQ(page->headerPanel()->clientText()->text(), b.clientName);
    page->editor().add(position(u"Absetzcontainer 7 m³ stellen und abholen"_s, 189.5));
    ASSERT_TRUE(b.savedOnServer(page));
    // Two at 189.50 make 379.00 net; 19 percent of that is 72.01, together 451.01.
    EXPECT_EQ(page->statusLabel()->text(), u"451,01\u00a0€ brutto · Gespeichert"_s);
    EXPECT_EQ(page->netLabel()->text(), u"379,00\u00a0€ netto"_s);

    const BuilderOfferModel stored = b.stored(page->editor().id());
    EXPECT_EQ(stored.header.title, u"Containerdienst Baustelle Hafen"_s);
    EXPECT_EQ(stored.header.client, b.clientId);
    b.shoot(u"saved"_s);
}

TEST(OfferBuilderPage, ARefusedSaveShowsItsMessageAndKeepsTheInput)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    b.pickClient(page);
    ASSERT_TRUE(b.savedOnServer(page));
    // Remembered after a successful save, so that the refused one can be shown to have left the
    // server's revision alone.
    const int revision = page->editor().expectedRevision();

    // Has the right form but names a day that does not exist, so a check of the pattern alone
    // would let it through.
    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::voucherDate, u"2026-02-30"_s);
    ASSERT_TRUE(waitFor([page] { return page->errorBand()->isVisible(); }, 10000));
    EXPECT_EQ(page->errorText()->text(), u"Das Angebotsdatum ist kein gültiges Datum (JJJJ-MM-TT)."_s);
    EXPECT_TRUE(shownButton(page->errorBand(), u"Erneut speichern"_s));
    // Loading the server's version is offered for a conflict; here the input is wrong and the
    // server's copy has not moved on.
    EXPECT_FALSE(shownButton(page->errorBand(), u"Serverstand laden"_s));
    EXPECT_EQ(page->headerPanel()->field(&OfferHeaderValues::voucherDate)->toPlainText(), u"2026-02-30"_s);
    EXPECT_TRUE(page->statusLabel()->text().endsWith(u"Noch nicht gespeichert"_s));
    // The same revision as before means that nothing of the refused save was written.
    EXPECT_EQ(b.stored(page->editor().id()).editRevision, revision);
    b.shoot(u"refused"_s);

    // fixing the date saves, and the band goes
    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::voucherDate, u"2026-02-28"_s);
    ASSERT_TRUE(b.savedOnServer(page));
    EXPECT_FALSE(page->errorBand()->isVisible());
    EXPECT_EQ(b.stored(page->editor().id()).header.voucherDate, u"2026-02-28"_s);
}

TEST(OfferBuilderPage, PreviewIsRefusedUntilTheDraftCanBeShown)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);

    page->pdfButton()->click();
    ASSERT_TRUE(waitFor([&b] { return !b.notice().isEmpty(); }, 10000));
    EXPECT_EQ(b.notice(), u"Bitte einen Kunden auswählen und den Entwurf speichern."_s);
    // The page has to be idle again before the next click on the button, which is disabled while
    // it is busy.
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }));

    // a saved draft without positions fails with the document's own lines
    b.pickClient(page);
    ASSERT_TRUE(b.savedOnServer(page));
    // The old notice must be gone first; otherwise the next wait would end at once on the earlier
    // text.
    ASSERT_TRUE(waitFor([&b] { return b.notice().isEmpty(); }, 10000));
    page->pdfButton()->click();
    ASSERT_TRUE(waitFor([&b] { return !b.notice().isEmpty(); }, 10000));
    EXPECT_EQ(b.notice(), u"Mindestens eine enthaltene Position hinzufügen."_s);
    EXPECT_FALSE(viewerShown());
}

TEST(OfferBuilderPage, FinalisingShowsTheIssuedPdfAndLeavesTheOfferReadOnly)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    b.pickClient(page);
    page->editor().add(position(u"Minibagger mit Fahrer"_s, 95));
    // Finalising needs a draft without unsaved changes; a dirty one is answered with a notice
    // instead.
    ASSERT_TRUE(b.savedOnServer(page));

    page->finalizeButton()->click();
    // Checked before the event loop runs again, so the page must turn busy inside the click and
    // leave no gap for a second one.
    EXPECT_EQ(page->finalizeButton()->text(), u"Bitte warten …"_s);
    EXPECT_FALSE(page->finalizeButton()->isEnabled());
    page->appBar()->backButton()->click(); // swallowed while busy
    OfferPdfPage *viewer = waitViewer();
    ASSERT_TRUE(viewer);
    // The page stays busy as long as the viewer is open, not just until the server has answered.
    EXPECT_TRUE(page->isBusy());
    // Shows that the back click above had no effect: the same page is still on top.
    EXPECT_EQ(b.top<OfferBuilderPage>(), page);
    // Available by now because the viewer appears only after the offer was issued. The number is
    // used in the file name and in both titles checked below.
    const QString number = page->editor().record()->issuedNumber;
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(viewer->appBar()->title(), u"Angebot"_s);
    EXPECT_EQ(viewer->preview()->fileName(), u"Angebot-"_s + number + u".pdf"_s);
    EXPECT_GE(viewer->preview()->pageCount(), 1);
    EXPECT_TRUE(viewer->preview()->saveButton()->isVisibleTo(viewer));
    b.shoot(u"issued_pdf"_s, viewer);

    viewer->appBar()->backButton()->click();
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }, 10000));
    EXPECT_EQ(page->appBar()->title(), u"Angebot "_s + number);
    EXPECT_TRUE(page->statusLabel()->text().endsWith(u"Ausgestellt"_s));
    EXPECT_FALSE(page->finalizeButton()->isVisible());
    EXPECT_FALSE(page->handoffButton()->isVisible());
    EXPECT_FALSE(page->positionsButton()->isVisible());
    EXPECT_FALSE(page->cataloguePanel()->isVisible());
    EXPECT_EQ(page->pdfButton()->text(), u"PDF öffnen"_s);
    EXPECT_FALSE(menuEntries(page).contains(u"Jetzt speichern"_s));
    // Taken while the page still exists; the back click below closes it.
    const QString id = page->editor().id();

    // opened again later: read-only from the start
    page->appBar()->backButton()->click();
    ASSERT_TRUE(waitFor([&b] { return b.top<OfferBuilderPage>() == nullptr; }, 10000));
    OfferBuilderPage *again = b.openBuilder(u"/orders/builder/"_s + id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->appBar()->title(), u"Angebot "_s + number);
    OfferHeaderPanel *header = again->headerPanel();
    EXPECT_FALSE(header->removeSiteButton()->isVisible());
    EXPECT_FALSE(header->field(&OfferHeaderValues::title)->isEnabled());
    // On an issued offer the call is harmless and opens no sheet.
    header->chooseClient();
    EXPECT_EQ(header->openSheet(), nullptr);
    b.shoot(u"issued"_s);
}

TEST(OfferBuilderPage, TheHandOffAndTheTemplateSaveKeepThePageBusyUntilTheServerAnswers)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);

    // without a client nothing can be handed over: the page's notice says so
    page->handoffButton()->click();
    auto *handOff = shownDialog<OfferHandOffDialog>(page);
    ASSERT_TRUE(handOff);
    // Fails because the draft has no client yet, and the page must become usable again after the
    // failure.
    handOff->handOffButton()->click();
    ASSERT_TRUE(waitFor([&b] { return !b.notice().isEmpty(); }, 10000));
    EXPECT_EQ(b.notice(), u"Entwurf konnte nicht übergeben werden."_s);
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }));

    b.pickClient(page);
    ASSERT_TRUE(b.savedOnServer(page));
    // Must be called directly after the click that starts the work, before any wait. It also
    // clicks back each time, so the later checks that the page is still on top belong to it.
    const auto expectBusy = [&](const char *what) {
        EXPECT_TRUE(page->isBusy()) << what;
        EXPECT_EQ(page->finalizeButton()->text(), u"Bitte warten …"_s) << what;
        for (QPushButton *button :
             {page->finalizeButton(), page->pdfButton(), page->handoffButton(), page->positionsButton()})
            EXPECT_FALSE(button->isEnabled()) << what << ": " << button->text().toStdString();
        page->appBar()->backButton()->click(); // swallowed while busy
    };

    page->handoffButton()->click();
    // Opening it again needs a new lookup; the pointer from the first round belongs to the dialog
    // already used.
    handOff = shownDialog<OfferHandOffDialog>(page);
    ASSERT_TRUE(handOff);
    handOff->noteField()->setValue(u"Bitte Preise prüfen"_s);
    handOff->handOffButton()->click();
    expectBusy("hand-off");
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }, 15000));
    EXPECT_EQ(page->finalizeButton()->text(), u"Finalisieren"_s);
    EXPECT_TRUE(page->finalizeButton()->isEnabled());
    EXPECT_EQ(b.top<OfferBuilderPage>(), page);
    // Read from the server, so this shows that the note and the review state were really written,
    // not just set on the page.
    const BuilderOfferModel stored = b.stored(page->editor().id());
    EXPECT_EQ(stored.header.reviewState, u"review"_s);
    EXPECT_EQ(stored.header.notes, u"Bitte Preise prüfen"_s);

    QAction *saveTemplate = menuEntry(page, u"Als Vorlage speichern"_s);
    ASSERT_TRUE(saveTemplate);
    saveTemplate->trigger();
    auto *templateDialog = shownDialog<OfferTemplateDialog>(page);
    ASSERT_TRUE(templateDialog);
    const QString name = unique(u"Vorlage"_s);
    templateDialog->nameField()->setValue(name);
    templateDialog->saveButton()->click();
    expectBusy("template");
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }, 15000));
    EXPECT_EQ(b.top<OfferBuilderPage>(), page);
    const auto templates = page->editor().catalogue().templates;
    // Other templates may exist on the server, so the list is searched for the unique name instead
    // of being compared as a whole.
    EXPECT_TRUE(std::any_of(templates.begin(), templates.end(),
                            [&](const OfferTemplateModel &t) { return t.name == name; }));
}

TEST(OfferBuilderPage, AnEditAfterAConflictShowsTheConflictInsteadOfTheServersOldText)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    b.pickClient(page);
    page->editor().add(position(u"Radlader mit Fahrer"_s, 80));
    ASSERT_TRUE(b.savedOnServer(page));
    // the same draft saved elsewhere meanwhile
    OfferBuilderRepository elsewhere(*b.user.client);
    // Writes the page's own payload past the page. The server's revision moves on while the page
    // keeps the old one, so its next save is a conflict.
    await(elsewhere.save(page->editor().payload()));

    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::title, u"Meine Fassung"_s);
    ASSERT_TRUE(waitFor([page] { return page->errorBand()->isVisible(); }, 10000));
    EXPECT_EQ(page->errorText()->text(), u"Das Angebot wurde inzwischen geändert. Bitte neu laden."_s);
    EXPECT_TRUE(shownButton(page->errorBand(), u"Serverstand laden"_s));
    EXPECT_TRUE(shownButton(page->errorBand(), u"Eigene Kopie"_s));
    // Repeating the save is not offered, unlike after a refused date: it would carry the same
    // outdated revision.
    EXPECT_FALSE(shownButton(page->errorBand(), u"Erneut speichern"_s));

    // the server's text was about the edit before; the conflict stays with its buttons
    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::title, u"Meine Fassung 2"_s);
    // Checked without waiting, so the band must survive the edit itself and not be hidden and
    // shown again later.
    EXPECT_TRUE(page->errorBand()->isVisible());
    EXPECT_EQ(page->errorText()->text(), u"Der Entwurf wurde zwischenzeitlich verändert."_s);
    EXPECT_TRUE(shownButton(page->errorBand(), u"Serverstand laden"_s));
    EXPECT_TRUE(shownButton(page->errorBand(), u"Eigene Kopie"_s));
    EXPECT_TRUE(page->statusLabel()->text().endsWith(u"Noch nicht gespeichert"_s));
    b.shoot(u"conflict_edited"_s);

    // The conflict leaves the draft unsaved, so finalising is answered with a notice and no viewer
    // opens.
    page->finalizeButton()->click();
    ASSERT_TRUE(waitFor([&b] { return !b.notice().isEmpty(); }, 10000));
    EXPECT_EQ(b.notice(), u"Entwurf zuerst vollständig speichern."_s);
    ASSERT_TRUE(waitFor([page] { return !page->isBusy(); }));
    EXPECT_FALSE(viewerShown());
}

TEST(OfferBuilderPage, LeavingSavesFirstAndClosesOnceWithTrue)
{
    Builder b;
    int results = 0;
    std::any result;
    // Pushed by hand instead of through openBuilder(), because the test needs the callback that
    // receives the page's result.
    b.router->push(u"/orders/builder"_s, {}, [&](std::any value) {
        ++results;
        result = value;
    });
    ASSERT_TRUE(waitFor([&b] { return b.top<OfferBuilderPage>() != nullptr; }));
    OfferBuilderPage *page = b.top<OfferBuilderPage>();
    ASSERT_TRUE(waitFor([page] { return !page->editor().isLoading(); }, 20000));
    b.pickClient(page);
    Builder::typeInto(page->headerPanel(), &OfferHeaderValues::title, u"Kurz vor dem Schließen"_s);
    // The page is left straight after typing, with no wait for the autosave, so the title is still
    // to be written. The id is kept because the page will be gone when the server is asked.
    const QString id = page->editor().id();
    page->appBar()->backButton()->click();
    page->appBar()->backButton()->click(); // ignored while the flush runs
    ASSERT_TRUE(waitFor([&results] { return results > 0; }, 15000));
    // Gives a second close, started by the second click, time to report before the results are
    // counted.
    b.waitIdle();
    EXPECT_EQ(results, 1);
    // The cast throws when the result holds anything but a bool, so a missing value fails here
    // too.
    EXPECT_EQ(std::any_cast<bool>(result), true);
    EXPECT_EQ(b.stored(id).header.title, u"Kurz vor dem Schließen"_s);
}

TEST(OfferBuilderPage, OtherRolesSeeTheRefusal)
{
    // The page opens for this role as well; it shows the refusal in place of the editor.
    Builder b(u"driver"_s);
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), u"Angebot"_s);
    EXPECT_EQ(page->refusedText()->text(), u"Angebote sind für Admin und Disposition verfügbar."_s);
    EXPECT_TRUE(page->refusedText()->isVisible());
}

TEST(OfferBuilderPage, ANarrowWindowHasNoCataloguePanel)
{
    Builder b;
    OfferBuilderPage *page = b.openBuilder();
    ASSERT_TRUE(page);
    // The widths go down, up and down again, so the panel also has to come back after it was
    // hidden.
    const std::pair<int, bool> cases[] = {{1280, true}, {1000, false}, {1100, true}, {600, false}};
    for (const auto &[width, shown] : cases) {
        b.window.resize(width, 800);
        settle();
        EXPECT_EQ(page->cataloguePanel()->isVisible(), page->width() >= OfferBuilderPage::panelWidthFrom)
            << width;
        // Ties the rule above to real numbers: if the threshold moved out of the range between the
        // 1000 and 1100 windows, the first check would still pass but this one would not.
        EXPECT_EQ(page->width() >= OfferBuilderPage::panelWidthFrom, shown) << width;
        // The button stays at each width, so positions can be reached without the panel.
        EXPECT_TRUE(page->positionsButton()->isVisible()) << width;
    }
}

TEST(RecordPickSheet, EveryWordMustOccurInTitleOrSubtitle)
{
    // The texts to search are already in lower case, so only the search words need folding.
    const QStringList haystacks = {u"kieswerk nord 20095 hamburg"_s, u"baustoffe süd 80331 münchen"_s,
                                   u"nordlicht gmbh 24103 kiel"_s};
    // Words are matched anywhere, so "nord" also finds "nordlicht". All words must be in the same
    // row: "nord" is in rows 0 and 2 and "münchen" in row 1, so both together find nothing. An
    // empty or blank search has no words and keeps every row.
    const std::pair<QString, QList<int>> cases[] = {
        {QString(), {0, 1, 2}}, {u"  KIESWERK    Hamburg  "_s, {0}},
        {u"nord"_s, {0, 2}},    {u"nord münchen"_s, {}},
        {u"   "_s, {0, 1, 2}},
    };
    for (const auto &[search, expected] : cases)
        EXPECT_EQ(RecordPickSheet::matching(search, haystacks), expected) << search.toStdString();
}
