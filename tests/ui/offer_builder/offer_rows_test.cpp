/*
 * Drives the offer row list and its dialogs through live widgets and compares the outcome in the
 * holder's document with what the cards and fields show. A Rows fixture signs a client in, builds
 * repository, holder and window, and joins the holder's changed signal to the list's rebuild, so a
 * change in the document reaches the cards. Tests built on it add rows through the holder, then
 * act by menu, key, mouse or dialog. Dialogs are awaited on opening and again on closing, because
 * the document is read after the dialog has handed its result over. Expected texts use the German
 * decimal comma.
 */
#include "core/storage/secure_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/segmented_button.h"
#include "features/offer_builder/presentation/cubits/offer_builder_cubit.h"
#include "features/offer_builder/presentation/widgets/offer_entry_dialog.h"
#include "features/offer_builder/presentation/widgets/offer_row_list.h"
#include "features/shared/data/models/client_model.h"
#include "support/page_helpers.h"
#include "support/screenshots.h"
#include "support/seed.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The amount and the sign are joined by a no-break space. Labels are compared character by
// character, so an ordinary space here would fail every comparison of an amount.
const QString euro = u"\u00a0€"_s;

// Fills a row with a fresh id, so two rows with the same text still stay distinct in the document
// and in the costings, which are keyed by id. The unit is fixed to Stk, and a field not set here,
// such as the tax rate, keeps the default of OfferEntry.
OfferEntry row(const QString &kind, const QString &text, double quantity = 1,
               std::optional<double> price = {}, bool optional = false)
{
    OfferEntry entry;
    entry.id = newOfferRowId();
    entry.kind = kind;
    entry.text = text;
    entry.unit = u"Stk"_s;
    entry.quantity = quantity;
    entry.price = price;
    entry.optional = optional;
    return entry;
}

OfferEntry position(const QString &text, double quantity, std::optional<double> price, bool optional = false)
{
    return row(offer_kind::position, text, quantity, price, optional);
}

// A section passes through with quantity 1 and no price.
OfferEntry section(const QString &text)
{
    return row(offer_kind::section, text);
}

// The builder's row list in a scrolling body, rebuilt on every change of the holder as the page does.
struct Rows {
    // Without an argument the fixture makes its own holder. With one, the list shows the holder
    // given, and the repository built here is not the one that holder works with.
    explicit Rows(std::shared_ptr<OfferBuilderCubit> holder = {})
        : user(u"dispatcher"_s), repository(std::make_shared<OfferBuilderRepository>(*user)),
          cubit(holder ? holder : std::make_shared<OfferBuilderCubit>(repository, store))
    {
        // The static local runs its initialiser once per process, on the first fixture. That
        // delays the theme until qApp exists and avoids applying it again for later fixtures.
        static const bool themed = [] {
            AppTheme::apply(*qApp);
            return true;
        }();
        Q_UNUSED(themed);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        list = new OfferRowList(cubit);
        scroll->setWidget(list);
        layout->addWidget(scroll);
        // The list is the context object of the connection, so Qt drops it when the list is
        // destroyed. A holder that outlives this window then no longer calls into it.
        QObject::connect(cubit.get(), &CubitBase::changed, list, &OfferRowList::rebuild);
        window.resize(1280, 800);
        window.show();
        // Keyboard focus is only reported in an active window. Without this wait the tests that
        // check hasFocus() on a grip or a line edit would time out.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Winds down in a fixed order while the members still exist: close open dialogs, let pending
    // events run, wait for the holder's writes, then for the client's outstanding requests. Tests
    // may therefore end with a dialog open. The result of the last wait is not checked, so running
    // into its limit does not fail the test.
    ~Rows()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                widget->close();
        settle();
        await(cubit->closeWhenWritten());
        waitFor([this] { return user->pendingRequests() == 0; }, 15000);
    }

    // Appends the rows one by one, so a second call adds to those already there: one row and then
    // two more make three. The entries keep the ids they were made with, which lets a test look up
    // costings through its own copy.
    std::shared_ptr<OfferBuilderCubit> holder(QList<OfferEntry> rows)
    {
        for (const auto &entry : rows)
            cubit->add(entry);
        return cubit;
    }
    // The index is the present place in the list. After a move the same index gives another card,
    // so a test that follows one row must hold on to the pointer.
    OfferRowCard *card(int index) const { return list->cards().at(index); }
    // Reads the document and not the cards. Tests that also care about the display compare the
    // labels separately.
    QStringList texts() const
    {
        QStringList result;
        for (const auto &entry : cubit->document().rows)
            result.append(entry.text);
        return result;
    }

    void shoot(const QString &name, QWidget *dialog = nullptr)
    {
        testsupport::shoot(window, u"offer_rows_"_s + name, dialog);
    }

    // The order of these members matters. The repository is built from the user, and the holder
    // from repository and store, so those come first. Destruction runs backwards, which takes the
    // window and its list down before the fixture lets go of the holder and the client.
    SignedInClient user;
    InMemorySecureStore store;
    std::shared_ptr<OfferBuilderRepository> repository;
    std::shared_ptr<OfferBuilderCubit> cubit;
    QWidget window;
    OfferRowList *list = nullptr;
};

// Polls until no visible dialog of type D is left. A dialog that is hidden but not yet deleted
// counts as gone. Returns false when the wait runs out.
template <class D> bool dialogGone()
{
    return waitFor([] {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *dialog = qobject_cast<D *>(widget); dialog && dialog->isVisible())
                return false;
        return true;
    });
}

// Finds a button by its exact caption. Visibility is judged relative to the window, so a button
// inside a hidden part is passed over. The result is null when nothing matches, and callers click
// it directly, so a changed caption must be changed in the tests too.
QPushButton *buttonOf(QWidget *root, const QString &text)
{
    for (auto *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(root->window()))
            return button;
    return nullptr;
}

// The entries of the row's menu as it pops up.
QStringList menuOf(OfferRowCard *card)
{
    QMenu *menu = card->menuButton()->menu();
    // Emitting the signal by hand runs what is attached to the menu's opening without putting a
    // popup on the screen, where it would grab mouse and keyboard.
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (QAction *action : menu->actions())
        entries.append(action->text());
    return entries;
}

void pick(OfferRowCard *card, const QString &entry)
{
    QMenu *menu = card->menuButton()->menu();
    Q_EMIT menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (action->text() == entry) {
            // Returns straight after the trigger, because the action may change the rows and with
            // them the menu whose actions are being walked.
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no menu entry " << entry.toStdString();
}

// Sets the value in one go, without key events and without needing the focus. Tests about what may
// be typed send keys instead.
void setText(TextFormField *field, const QString &text)
{
    field->setValue(text);
}

// Delivers the event synchronously to the widget given, wherever the real pointer is. The buttons
// argument is the state after the event: left for press and move, none for release.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A long press on the row's grip, then a drop at the vertical middle of the card given.
void drag(OfferRowCard *moved, OfferRowCard *onto, int offset)
{
    settle(); // the cards stand where the last move put them
    OfferRowGrip *grip = moved->grip();
    const QPoint start = grip->rect().center();
    sendMouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Dragging starts some time after the press, so the wait keeps the event loop running until
    // the grip reports it. A move sent earlier would not yet belong to a drag. A failed assertion
    // leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(waitFor([grip] { return grip->isDragging(); }));
    // The grip receives the whole gesture, so the drop point is converted from the target card to
    // the screen and back into the grip's own coordinates. The offset shifts it from the card's
    // middle: 4 lands just below, -4 just above.
    const QPoint target =
        grip->mapFromGlobal(onto->mapToGlobal(QPoint(onto->width() / 2, onto->height() / 2 + offset)));
    sendMouse(grip, QEvent::MouseMove, target, Qt::LeftButton);
    sendMouse(grip, QEvent::MouseButtonRelease, target, Qt::NoButton);
}

// Follows an offer from empty to its first row. A new row lives in the dialog until it is
// accepted, so cancelling leaves the document empty, and a refused entry keeps the dialog open for
// correction.
TEST(OfferRowsTest, EmptyOfferPromptsForTheCatalogueAndNewRowsJoinOnlyWhenSaved)
{
    Rows rows;
    ASSERT_TRUE(rows.list->emptyPrompt()->isVisible());
    EXPECT_FALSE(rows.list->profitSummary()->isVisible()) << "no costings, no summary";
    int asked = 0;
    // The prompt button only emits a request, so the count of signals is what can be checked here.
    QObject::connect(rows.list, &OfferRowList::catalogueRequested, [&asked] { ++asked; });
    buttonOf(rows.list, u"Bausteine oder Vorlage wählen"_s)->click();
    EXPECT_EQ(asked, 1);
    rows.shoot(u"empty"_s);

    // A new position opens blank with its defaults; cancelling leaves the offer as it was.
    buttonOf(rows.list, u"Freie Position"_s)->click();
    auto *dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Position bearbeiten"_s);
    EXPECT_EQ(dialog->quantityField()->text(), u"1,0"_s);
    EXPECT_EQ(dialog->unitField()->text(), u"Stk"_s);
    EXPECT_EQ(dialog->priceField()->text(), QString());
    EXPECT_EQ(dialog->taxField()->text(), u"19,0"_s);
    EXPECT_EQ(dialog->markupField()->text(), u"0,0"_s);
    EXPECT_FALSE(dialog->costingPanel()->isExpanded());
    setText(dialog->textField(), u"Container 7 m³ stellen"_s);
    dialog->cancelButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    EXPECT_TRUE(rows.cubit->document().rows.isEmpty());

    // A section shows only its wording, which must not be blank.
    buttonOf(rows.list, u"Abschnitt"_s)->click();
    dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Abschnitt"_s);
    EXPECT_EQ(dialog->quantityField(), nullptr);
    // Blanks alone count as no text. The later accepted wording shows the same trimming: the two
    // spaces on either side of Erdarbeiten are not stored.
    setText(dialog->textField(), u"   "_s);
    dialog->acceptButton()->click();
    EXPECT_EQ(dialog->textField()->errorText(), u"Text fehlt"_s);
    rows.shoot(u"refused"_s, dialog);
    setText(dialog->textField(), u"  Erdarbeiten  "_s);
    dialog->acceptButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    ASSERT_EQ(rows.cubit->document().rows.size(), 1);
    const OfferEntry added = rows.cubit->document().rows.first();
    EXPECT_EQ(added.kind, offer_kind::section);
    EXPECT_EQ(added.text, u"Erdarbeiten"_s);
    EXPECT_FALSE(added.price.has_value()) << "a section stays unpriced";
    EXPECT_FALSE(rows.list->emptyPrompt()->isVisible());
    // A section with no positions after it still shows a subtotal, of zero.
    EXPECT_EQ(rows.card(0)->subtotalLabel()->text(), u"Zwischensumme 0,00"_s + euro);
}

// A single row has no move entries. With three, the first can only go down, the last only up and
// the middle one both ways.
TEST(OfferRowsTest, MenuOffersOnlyTheMovesThatFitAndRemovesAtOnce)
{
    Rows rows;
    rows.holder({position(u"Eins"_s, 1, 10)});
    EXPECT_EQ(menuOf(rows.card(0)), (QStringList{u"Bearbeiten"_s, u"Entfernen"_s}));
    rows.holder({position(u"Zwei"_s, 1, 20), position(u"Drei"_s, 1, 30)});
    EXPECT_EQ(menuOf(rows.card(0)), (QStringList{u"Bearbeiten"_s, u"Nach unten"_s, u"Entfernen"_s}));
    EXPECT_EQ(menuOf(rows.card(1)),
              (QStringList{u"Bearbeiten"_s, u"Nach oben"_s, u"Nach unten"_s, u"Entfernen"_s}));
    EXPECT_EQ(menuOf(rows.card(2)), (QStringList{u"Bearbeiten"_s, u"Nach oben"_s, u"Entfernen"_s}));

    // Moving the last of Eins, Zwei, Drei up swaps it with its neighbour, giving Eins, Drei, Zwei.
    pick(rows.card(2), u"Nach oben"_s);
    EXPECT_EQ(rows.texts(), (QStringList{u"Eins"_s, u"Drei"_s, u"Zwei"_s}));
    EXPECT_EQ(rows.card(1)->textLabel()->text(), u"Drei"_s) << "the cards follow the document";

    const QString removed = rows.cubit->document().rows.at(0).id;
    rows.cubit->costings().insert(removed, OfferCost{5, 10});
    // Holds the card of Drei before the removal. Finding the same pointer at index 0 afterwards
    // shows that a rebuild reuses cards instead of making new ones, which is what lets focus and
    // half-typed text survive a change.
    OfferRowCard *kept = rows.card(1);
    pick(rows.card(0), u"Entfernen"_s);
    EXPECT_EQ(rows.texts(), (QStringList{u"Drei"_s, u"Zwei"_s}));
    EXPECT_FALSE(rows.cubit->costings().contains(removed)) << "the costing goes with its row";
    EXPECT_EQ(rows.card(0), kept) << "the other rows keep their cards";

    pick(rows.card(0), u"Bearbeiten"_s);
    auto *dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->textField()->text(), u"Drei"_s);
}

// Runs the same two moves through three inputs and expects the same order from each: A, B, C
// becomes B, A, C and then B, C, A. The section B takes part like a position.
TEST(OfferRowsTest, MenuKeyboardAndDragMoveRowsAlike)
{
    struct Case {
        const char *name;
        std::function<void(Rows &)> moveFirstDown;
        std::function<void(Rows &)> moveLastUp;
    };
    const auto keyOn = [](Rows &rows, int index, Qt::Key key) {
        // The card is fetched once, before the key is sent. After the move its index belongs to a
        // neighbour, so looking it up again would check the focus of the wrong row.
        OfferRowCard *card = rows.card(index);
        card->grip()->setFocus();
        ASSERT_TRUE(waitFor([card] { return card->grip()->hasFocus(); }));
        QTest::keyClick(card->grip(), key, Qt::AltModifier);
        EXPECT_TRUE(card->grip()->hasFocus()) << "the focus moves with the row";
    };
    const Case cases[] = {
        {"menu", [](Rows &rows) { pick(rows.card(0), u"Nach unten"_s); },
         [](Rows &rows) { pick(rows.card(2), u"Nach oben"_s); }},
        {"keyboard", [&](Rows &rows) { keyOn(rows, 0, Qt::Key_Down); },
         [&](Rows &rows) { keyOn(rows, 2, Qt::Key_Up); }},
        {"drag", [](Rows &rows) { drag(rows.card(0), rows.card(1), 4); },
         [](Rows &rows) { drag(rows.card(2), rows.card(1), -4); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        rows.holder({position(u"A"_s, 1, 1), section(u"B"_s), position(u"C"_s, 1, 3)});
        c.moveFirstDown(rows);
        EXPECT_EQ(rows.texts(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
        c.moveLastUp(rows);
        EXPECT_EQ(rows.texts(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
        // Collects the labels in card order, which proves that the cards on screen were moved and
        // not only the document.
        QStringList shown;
        for (auto *card : rows.list->cards())
            shown.append(card->textLabel()->text());
        EXPECT_EQ(shown, rows.texts());
    }

    // A drop on the row's own place changes nothing; Escape ends a drag without a move.
    Rows rows;
    rows.holder({position(u"A"_s, 1, 1), position(u"B"_s, 1, 2)});
    // The counter is read after the rows are added. Comparing it at the end catches a drop that
    // leaves the order as it was but still counts as an edit.
    const int edits = rows.cubit->editCounter();
    drag(rows.card(0), rows.card(0), 0);
    OfferRowGrip *grip = rows.card(1)->grip();
    sendMouse(grip, QEvent::MouseButtonPress, grip->rect().center(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([grip] { return grip->isDragging(); }));
    QTest::keyClick(grip, Qt::Key_Escape);
    // The release comes after Escape, close to the top edge of the first card. If the drag were
    // still running, this would carry B above A, so an unchanged order shows that it had ended.
    sendMouse(grip, QEvent::MouseButtonRelease, grip->mapFromGlobal(rows.card(0)->mapToGlobal(QPoint(4, 2))),
              Qt::NoButton);
    EXPECT_EQ(rows.texts(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(rows.cubit->editCounter(), edits);
}

// Typing is filtered key by key, and what remains goes to the document at once. A comma and a
// point both work as the decimal sign, and the text stays as typed.
TEST(OfferRowsTest, QuantityFieldTakesADecimalCommaAndRefusesTheRest)
{
    struct Case {
        const char *typed;
        QString shown;
        double quantity;
    };
    // Keys that do not fit are dropped, not rounded or reported: the fourth decimal of 1,2345 is
    // refused and leaves 1,234, the letter in 3a and the minus in -4 vanish, and an empty field
    // means quantity 0.
    const Case cases[] = {
        {"2,5", u"2,5"_s, 2.5}, {"2.5", u"2.5"_s, 2.5}, {"1,2345", u"1,234"_s, 1.234},
        {"3a", u"3"_s, 3},      {"-4", u"4"_s, 4},      {"", u""_s, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Rows rows;
        OfferEntry measured = position(u"Fläche"_s, 6, 10);
        // One area of 2 by 3 matches the quantity of 6, so the row starts out as a consistently
        // measured one.
        measured.measurements = {OfferMeasurement{2, 3, std::nullopt}};
        rows.holder({measured});
        QLineEdit *edit = rows.card(0)->quantityField()->lineEdit();
        EXPECT_EQ(edit->text(), u"6"_s);
        edit->setFocus();
        ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); }));
        edit->selectAll();
        // Deleting the selection is already an edit. For the case with nothing to type it is the
        // whole test.
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Real key events are needed, because setting the text of a QLineEdit from code bypasses
        // its validator.
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.shown);
        const OfferEntry now = rows.cubit->document().rows.first();
        EXPECT_DOUBLE_EQ(now.quantity, c.quantity);
        EXPECT_TRUE(now.measurements.isEmpty()) << "a typed quantity drops the measured areas";
    }
}

// Guards the typing user: a rebuild must not replace the text under the cursor, while a field
// without focus has to follow the document.
TEST(OfferRowsTest, QuantityChangedElsewhereRewritesTheFieldOnlyWithoutFocus)
{
    Rows rows;
    rows.holder({position(u"Miete"_s, 1, 10), position(u"Anfahrt"_s, 1, 50)});
    QLineEdit *edit = rows.card(0)->quantityField()->lineEdit();
    edit->setFocus();
    ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); }));
    // Puts the cursor behind the 1, so the comma is appended. The text "1," still reads as 1, and
    // rewriting it to "1" would make it impossible to go on to a decimal.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, u","_s);
    EXPECT_EQ(edit->text(), u"1,"_s) << "a text that reads as the quantity stays";
    rows.cubit->update(rows.cubit->document().rows.first().copyWith({.quantity = 7}));
    EXPECT_EQ(edit->text(), u"1,"_s) << "the typed text stays while the field has the focus";

    // Giving the focus to the other row releases the first field, so the next change of the
    // document may write to it.
    rows.card(1)->quantityField()->lineEdit()->setFocus();
    ASSERT_TRUE(waitFor([edit] { return !edit->hasFocus(); }));
    rows.cubit->update(rows.cubit->document().rows.first().copyWith({.quantity = 12.25}));
    EXPECT_EQ(edit->text(), u"12,25"_s);
    // The net amount follows the same change: 12.25 times the price of 10 is 122.50.
    EXPECT_EQ(rows.card(0)->netLabel()->text(), u"122,50"_s + euro);
}

TEST(OfferRowsTest, SubtotalsAndCostingLeaveOptionalRowsOut)
{
    Rows rows;
    const OfferEntry before = position(u"Vor dem ersten Abschnitt"_s, 1, 99);
    const OfferEntry costed = position(u"Aushub"_s, 2, 10.25);
    const OfferEntry onRequest = position(u"Bei Bedarf Mehrmenge"_s, 1, 5, true);
    const OfferEntry unpriced = position(u"Entsorgung"_s, 3, std::nullopt);
    rows.holder({before, section(u"Erdarbeiten"_s), costed, onRequest, unpriced, section(u"Leer"_s),
                 section(u"Zuletzt"_s)});
    EXPECT_EQ(rows.card(1)->subtotalLabel()->text(), u"Zwischensumme 20,50"_s + euro);
    EXPECT_EQ(rows.card(5)->subtotalLabel()->text(), u"Zwischensumme 0,00"_s + euro);
    EXPECT_EQ(rows.card(6)->subtotalLabel()->text(), u"Zwischensumme 0,00"_s + euro);
    EXPECT_EQ(rows.card(2)->priceLabel()->text(), u"Stk × 10,25"_s + euro);
    EXPECT_EQ(rows.card(4)->priceLabel()->text(), u"Stk × Preis fehlt"_s);
    EXPECT_EQ(rows.card(4)->netLabel()->text(), u"0,00"_s + euro);
    EXPECT_EQ(rows.card(3)->netLabel()->text(), u"5,00"_s + euro) << "an optional row shows its own amount";
    EXPECT_TRUE(rows.card(3)->optionalLabel()->isVisible());
    EXPECT_FALSE(rows.card(2)->optionalLabel()->isVisible());
    EXPECT_DOUBLE_EQ(rows.cubit->document().net(), 119.5);

    struct Case {
        const char *name;
        QList<QString> costedRows;
        QString subtitle, costs, gainTitle, gain;
    };
    // Three positions are included, as the optional one does not count. At a cost of 8 a unit, the
    // first case costs 2 × 8 = 16 and gains 20.50 - 16 = 4.50. With all three costed, 1 + 2 + 3
    // units cost 48 and leave 119.50 - 48 = 71.50, and the title changes to the estimated profit.
    // The markup of 50 does not enter these sums.
    const Case cases[] = {
        {"one of three",
         {costed.id, onRequest.id},
         u"1 von 3 Positionen kalkuliert"_s,
         u"16,00"_s + euro,
         u"Gewinn der kalkulierten Positionen"_s,
         u"4,50"_s + euro},
        {"only the optional row",
         {onRequest.id},
         u"0 von 3 Positionen kalkuliert"_s,
         u"0,00"_s + euro,
         u"Gewinn der kalkulierten Positionen"_s,
         u"0,00"_s + euro},
        {"every included row",
         {before.id, costed.id, unpriced.id},
         u"3 von 3 Positionen kalkuliert"_s,
         u"48,00"_s + euro,
         u"Geschätzter Gewinn"_s,
         u"71,50"_s + euro},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the costings of the last one are cleared first.
        rows.cubit->costings().clear();
        for (const auto &id : c.costedRows)
            rows.cubit->costings().insert(id, OfferCost{8, 50});
        // The costings were written straight into the map, so the holder is told to announce the
        // change before the summary is read.
        rows.cubit->notify();
        ExpansionTile *summary = rows.list->profitSummary();
        ASSERT_TRUE(summary->isVisible());
        EXPECT_EQ(summary->subtitle(), c.subtitle);
        // Comparing addresses picks out the first case, which works because c is a reference into
        // the array. The panel is opened just below and must still be open in the later cases,
        // after a further rebuild.
        EXPECT_EQ(summary->isExpanded(), &c != &cases[0]) << "closed at first, then as the user left it";
        summary->setExpanded(true);
        EXPECT_EQ(rows.list->costsLabel()->text(), c.costs);
        EXPECT_EQ(rows.list->profitLabel()->text(), c.gain);
        bool titled = false;
        for (auto *label : summary->findChildren<QLabel *>())
            titled = titled || (label->text() == c.gainTitle && label->isVisible());
        EXPECT_TRUE(titled);
    }
    rows.shoot(u"sections"_s);
}

// With no included position, none of none is costed. That counts as complete, so the title is the
// estimated profit and not that of the costed positions.
TEST(OfferRowsTest, OptionalRowsOnlyAlsoMakeAnEstimatedProfitOfNothing)
{
    Rows rows;
    const OfferEntry onRequest = position(u"Nur bei Bedarf"_s, 1, 40, true);
    rows.holder({onRequest});
    rows.cubit->costings().insert(onRequest.id, OfferCost{30, 0});
    rows.cubit->notify();
    EXPECT_EQ(rows.list->profitSummary()->subtitle(), u"0 von 0 Positionen kalkuliert"_s);
    bool estimated = false;
    // The panel is left closed here, so the label is looked for by its text without asking whether
    // it is visible.
    for (auto *label : rows.list->profitSummary()->findChildren<QLabel *>())
        estimated = estimated || label->text() == u"Geschätzter Gewinn"_s;
    EXPECT_TRUE(estimated);
}

// Each case spoils one field of a valid row, expects the message at that field and an open dialog,
// then cancels and checks that the row is untouched. That is why one fixture can serve all cases.
TEST(OfferRowsTest, EntryDialogChecksItsFields)
{
    struct Case {
        const char *field;
        QString text;
        QString error;
    };
    // The number 1.234,5 is refused because a point is not taken as a thousands separator. A tax
    // rate above 100 has its own message, and an empty tax rate is an error.
    const Case cases[] = {
        {"quantity", u"0"_s, u"Gültige Zahl eingeben"_s},
        {"quantity", u"-1"_s, u"Gültige Zahl eingeben"_s},
        {"quantity", u"1.234,5"_s, u"Gültige Zahl eingeben"_s},
        {"unit", u"  "_s, u"Einheit fehlt"_s},
        {"price", u"abc"_s, u"Gültige Zahl eingeben"_s},
        {"price", u"-2"_s, u"Gültige Zahl eingeben"_s},
        {"tax", u"101"_s, u"Max. 100"_s},
        {"tax", u""_s, u"Gültige Zahl eingeben"_s},
        {"unit_cost", u"-1"_s, u"Gültige Zahl eingeben"_s},
        {"markup", u"x"_s, u"Gültige Zahl eingeben"_s},
    };
    Rows rows;
    const OfferEntry original = position(u"Radlader mit Fahrer"_s, 8, 95);
    rows.holder({original});
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text.toStdString());
        rows.list->edit(original.id);
        auto *dialog = shownDialog<OfferEntryDialog>();
        ASSERT_TRUE(dialog);
        TextFormField *field = nullptr;
        for (auto *candidate : dialog->findChildren<TextFormField *>())
            if (candidate->key() == QString::fromLatin1(c.field))
                field = candidate;
        ASSERT_TRUE(field);
        // The panel is opened for all cases because its two fields, unit cost and markup, are only
        // checked while it is open.
        dialog->costingPanel()->setExpanded(true);
        setText(field, c.text);
        dialog->acceptButton()->click();
        EXPECT_EQ(field->errorText(), c.error);
        EXPECT_TRUE(dialog->isVisible());
        dialog->cancelButton()->click();
        ASSERT_TRUE(dialogGone<OfferEntryDialog>());
        settle();
        EXPECT_EQ(rows.cubit->document().rows.first(), original);
    }

    // A closed costing panel is not checked.
    rows.list->edit(original.id);
    auto *dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    // A negative unit cost is refused in the cases above. Here the panel stays closed, so the
    // dialog accepts and closes.
    setText(dialog->unitCostField(), u"-5"_s);
    dialog->acceptButton()->click();
    EXPECT_TRUE(dialogGone<OfferEntryDialog>());
}

// Takes one row through four rounds of the dialog, each starting from what the last one left:
// cancelled, saved with cost and price, cleared, and costed again.
TEST(OfferRowsTest, EntryDialogKeepsTheCostingAndThePrice)
{
    Rows rows;
    const OfferEntry original = position(u"Minibagger"_s, 2, 80);
    rows.holder({original});
    rows.cubit->costings().insert(original.id, OfferCost{50, 10});

    // Cancelling after edits changes neither the row nor its costing.
    rows.list->edit(original.id);
    auto *dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->unitCostField()->text(), u"50,0"_s);
    EXPECT_EQ(dialog->markupField()->text(), u"10,0"_s);
    EXPECT_EQ(dialog->priceField()->text(), u"80,0"_s);
    setText(dialog->unitCostField(), u"1"_s);
    setText(dialog->priceField(), u"1"_s);
    dialog->cancelButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    EXPECT_EQ(rows.cubit->document().rows.first(), original);
    EXPECT_EQ(rows.cubit->costings().value(original.id), (OfferCost{50, 10}));

    // Cost and markup make the price; both and the on-request mark are kept.
    rows.list->edit(original.id);
    dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    dialog->costingPanel()->setExpanded(true);
    setText(dialog->unitCostField(), u"10"_s);
    setText(dialog->markupField(), u"25"_s);
    // The suggestion is the unit cost raised by the markup: 10 plus 25 percent is 12.50. It is
    // only written to the price field, where it can be changed before saving.
    dialog->suggestButton()->click();
    EXPECT_EQ(dialog->priceField()->text(), u"12,50"_s);
    setText(dialog->markupField(), u"abc"_s);
    setText(dialog->priceField(), u"7"_s);
    dialog->suggestButton()->click();
    EXPECT_EQ(dialog->priceField()->text(), u"7"_s) << "no suggestion from an unreadable markup";
    // Restores a readable markup, since the panel is open and the dialog would refuse to accept
    // the other text.
    setText(dialog->markupField(), u"25"_s);
    dialog->onRequestField()->setValue(true);
    setText(dialog->quantityField(), u"2,5"_s);
    setText(dialog->taxField(), u"7"_s);
    setText(dialog->textField(), u"  Minibagger 1,8 t  "_s);
    dialog->acceptButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    OfferEntry saved = rows.cubit->document().rows.first();
    EXPECT_EQ(saved.id, original.id);
    EXPECT_EQ(saved.text, u"Minibagger 1,8 t"_s);
    EXPECT_DOUBLE_EQ(saved.quantity, 2.5);
    // The price typed after the suggestion wins: 7 is saved, although the stored cost of 10 and
    // markup of 25 would suggest 12.50.
    EXPECT_EQ(saved.price, std::optional<double>(7));
    EXPECT_DOUBLE_EQ(saved.taxRate, 7);
    EXPECT_TRUE(saved.optional);
    EXPECT_EQ(rows.cubit->costings().value(original.id), (OfferCost{10, 25}));
    EXPECT_TRUE(rows.card(0)->optionalLabel()->isVisible());

    // An empty unit cost removes the costing; a cleared price leaves the row unpriced. A markup left
    // empty in the closed panel reads as 0.
    rows.list->edit(original.id);
    dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    setText(dialog->unitCostField(), QString());
    // A price of blanks reads as no price, which is different from a price of 0.
    setText(dialog->priceField(), u"  "_s);
    dialog->acceptButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    saved = rows.cubit->document().rows.first();
    EXPECT_FALSE(saved.price.has_value());
    EXPECT_FALSE(rows.cubit->costings().contains(original.id));
    EXPECT_FALSE(rows.cubit->document().errors().isEmpty()) << "an unpriced position may not be issued";
    EXPECT_EQ(rows.card(0)->priceLabel()->text(), u"Stk × Preis fehlt"_s);

    rows.list->edit(original.id);
    dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    setText(dialog->unitCostField(), u"4"_s);
    setText(dialog->markupField(), QString());
    dialog->acceptButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    EXPECT_EQ(rows.cubit->costings().value(original.id), (OfferCost{4, 0}));
}

// Measures a quantity, carries it over into the entry dialog and saves it. Then a quantity typed
// by hand must make the stored measurements disappear, as they no longer explain the number.
TEST(OfferRowsTest, MeasurementDialogComputesTheQuantity)
{
    struct Line {
        QString length, width, depth;
    };
    struct Case {
        const char *name;
        QString unit;
        bool volume;
        QList<Line> lines;
        QString quantity, resultUnit;
        bool kept; // the measurements stay with the row
    };
    // The areas add up, 2 × 3 + 1.5 × 2 = 9, and the volume is 2 × 3 × 0.25 = 1.5. The result
    // brings its own unit, replacing Stk by m² and cbm by m³. A length of 1.23456 is rounded to
    // 1,235, unlike typing in the row, where further decimals are refused. The measurements are
    // kept despite the rounding.
    const Case cases[] = {
        {"two areas", u"Stk"_s, false, {{u"2"_s, u"3"_s, {}}, {u"1,5"_s, u"2"_s, {}}}, u"9"_s, u"m²"_s, true},
        {"a volume", u"cbm"_s, true, {{u"2"_s, u"3"_s, u"0.25"_s}}, u"1,5"_s, u"m³"_s, true},
        {"three decimals", u"m²"_s, false, {{u"1,23456"_s, u"1"_s, {}}}, u"1,235"_s, u"m²"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        OfferEntry entry = position(u"Pflaster"_s, 1, 30);
        entry.unit = c.unit;
        rows.holder({entry});
        rows.list->edit(entry.id);
        auto *dialog = shownDialog<OfferEntryDialog>();
        ASSERT_TRUE(dialog);
        dialog->measureButton()->click();
        auto *measure = shownDialog<MeasurementDialog>();
        ASSERT_TRUE(measure);
        EXPECT_EQ(measure->isVolume(), c.volume) << "the mode follows the unit";
        EXPECT_EQ(measure->lineCount(), 1);
        EXPECT_EQ(measure->removeButtonOf(0), nullptr) << "the only line stays";
        // Starts at 1 because the dialog opens with one line already there.
        for (qsizetype i = 1; i < c.lines.size(); ++i)
            measure->addButton()->click();
        ASSERT_EQ(measure->lineCount(), c.lines.size());
        for (int i = 0; i < measure->lineCount(); ++i) {
            const auto fields = measure->fieldsOf(i);
            setText(fields.at(0), c.lines.at(i).length);
            setText(fields.at(1), c.lines.at(i).width);
            // The depth field exists in both modes and is only hidden for areas, so it can be set
            // in either case. For an area it receives an empty text.
            setText(fields.at(2), c.lines.at(i).depth);
            EXPECT_EQ(fields.at(2)->isVisible(), c.volume);
        }
        measure->acceptButton()->click();
        ASSERT_TRUE(dialogGone<MeasurementDialog>());
        EXPECT_EQ(dialog->quantityField()->text(), c.quantity);
        EXPECT_EQ(dialog->unitField()->text(), c.resultUnit);
        dialog->acceptButton()->click();
        ASSERT_TRUE(dialogGone<OfferEntryDialog>());
        const OfferEntry saved = rows.cubit->document().rows.first();
        EXPECT_EQ(saved.measurements.size(), c.kept ? c.lines.size() : 0);
        EXPECT_EQ(rows.card(0)->measurementsLabel()->text(),
                  u"%1 gespeicherte Messfläche(n)"_s.arg(saved.measurements.size()));

        // A quantity typed over the measured one drops the measurements.
        rows.list->edit(entry.id);
        dialog = shownDialog<OfferEntryDialog>();
        ASSERT_TRUE(dialog);
        // The value 2 differs from the measured result in each case, so it is a real change of the
        // quantity.
        setText(dialog->quantityField(), u"2"_s);
        dialog->acceptButton()->click();
        ASSERT_TRUE(dialogGone<OfferEntryDialog>());
        EXPECT_TRUE(rows.cubit->document().rows.first().measurements.isEmpty());
        EXPECT_FALSE(rows.card(0)->measurementsLabel()->isVisible());
    }
}

TEST(OfferRowsTest, MeasurementDialogChecksLinesAndDropsTheDepthOfAnArea)
{
    QWidget parent;
    // Two levels keep three outcomes apart: empty outside means the callback has not run, empty
    // inside means the dialog was cancelled, and a list means it was accepted.
    std::optional<std::optional<QList<OfferMeasurement>>> answer;
    const QList<OfferMeasurement> given{{4, 5, 0.5}, {1, 1, 0.2}};
    auto *dialog = measureOfferQuantity(&parent, given, u"m3"_s, [&answer](auto result) { answer = result; });
    ASSERT_TRUE(dialog->isVolume());
    EXPECT_EQ(dialog->fieldsOf(0).at(2)->text(), u"0,5"_s);
    ASSERT_NE(dialog->removeButtonOf(1), nullptr);
    EXPECT_EQ(dialog->removeButtonOf(1)->toolTip(), u"Fläche entfernen"_s);
    // With two lines either may be removed. Once a single one is left its remove button is gone,
    // so the dialog cannot end up without a line.
    dialog->removeButtonOf(1)->click();
    EXPECT_EQ(dialog->lineCount(), 1);
    EXPECT_EQ(dialog->removeButtonOf(0), nullptr);

    // A width of 0 and an unreadable depth get the same message, both at once. The dialog does not
    // answer while a line is wrong.
    setText(dialog->fieldsOf(0).at(1), u"0"_s);
    setText(dialog->fieldsOf(0).at(2), u"abc"_s);
    dialog->acceptButton()->click();
    EXPECT_EQ(dialog->fieldsOf(0).at(1)->errorText(), u"Größer als 0"_s);
    EXPECT_EQ(dialog->fieldsOf(0).at(2)->errorText(), u"Größer als 0"_s);
    EXPECT_FALSE(answer.has_value());

    // In area mode the depth is neither checked nor kept.
    setText(dialog->fieldsOf(0).at(1), u"2,5"_s);
    // The depth field still holds the unreadable text. Accepting works all the same, and the
    // answer has no depth: 4 by 2.5.
    dialog->setVolume(false);
    dialog->acceptButton()->click();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, (QList<OfferMeasurement>{{4, 2.5, std::nullopt}}));

    // Cleared so that the next check can only pass if the cancelled dialog calls back itself.
    answer.reset();
    dialog = measureOfferQuantity(&parent, {}, u"Stk"_s, [&answer](auto result) { answer = result; });
    EXPECT_FALSE(dialog->isVolume());
    dialog->cancelButton()->click();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value()) << "cancelling gives no list";
    // Lets the closed dialogs finish while the parent and the answer, which the callbacks hold by
    // reference, are still alive.
    settle();
}

// Needs two holders on the same offer. The writer stores one row, adds a second that is not
// flushed and closes. The second holder then opens the offer locked, showing the stored row alone,
// and restoring the kept copy brings back both.
TEST(OfferRowsTest, LockedEditorShowsRowsReadOnly)
{
    // A stored draft with unsaved edits kept on this workstation: the next opening is locked until
    // the kept copy is restored or discarded.
    Rows writer;
    ClientFormValues client;
    // The client is created on a shared test server, so its name must not clash with those of
    // other runs.
    client.name = unique(u"Kunde"_s);
    const QString clientId = seed<ClientModel>(TestServer::shared(), u"clients"_s, clientFormBody(client)).id;
    writer.cubit->setHeader(&OfferHeaderValues::client, clientId);
    writer.holder({position(u"Gespeichert"_s, 1, 10)});
    // The flush stores the first row and gives the offer the id it is opened by later. The row
    // added after it is what makes the kept copy differ from the stored offer.
    await(writer.cubit->flush());
    ASSERT_FALSE(writer.cubit->isDirty()) << writer.cubit->errorText().value_or(QString()).toStdString();
    writer.holder({position(u"Noch eine Zeile mit einem sehr langen Text, der über mehrere Zeilen läuft und "
                            u"nach der dritten Zeile abgeschnitten wird, damit die Karte nicht beliebig hoch "
                            u"wird, auch wenn jemand einen ganzen Absatz in die Beschreibung schreibt, mit "
                            u"Anfahrt, Aufbau, Abbau und Reinigung der Baustelle."_s,
                            1, 10)});
    const QString offerId = writer.cubit->id();
    await(writer.cubit->closeWhenWritten());

    // Uses the writer's repository and store, because the kept copy has to be found there. The
    // writer is declared first and so outlives both this holder and its view.
    auto holder = std::make_shared<OfferBuilderCubit>(writer.repository, writer.store);
    await(holder->initialize(offerId));
    ASSERT_TRUE(holder->locked()) << holder->errorText().value_or(QString()).toStdString();
    Rows view(holder);
    // The holder was loaded before this list was connected to its signal, so the list is brought
    // up to date by hand.
    view.list->rebuild();
    ASSERT_EQ(view.list->cards().size(), 1);
    OfferRowCard *card = view.list->cards().first();
    EXPECT_FALSE(card->grip()->isVisible());
    EXPECT_FALSE(card->menuButton()->isVisible());
    EXPECT_FALSE(card->quantityField()->isEnabled());
    // Hiding the menu button is not enough: a choice made directly on the card must be turned down
    // as well.
    EXPECT_FALSE(card->choose(u"Entfernen"_s));
    EXPECT_FALSE(view.list->newRowButtons()->isVisible());
    QTest::mouseClick(card->textLabel(), Qt::LeftButton, {}, card->textLabel()->rect().center());
    // Gives a dialog the chance to appear. Checking right after the click could pass merely
    // because it was too early.
    settle();
    for (QWidget *widget : QApplication::allWidgets())
        EXPECT_FALSE(qobject_cast<OfferEntryDialog *>(widget) && widget->isVisible())
            << "no editing while locked";

    await(holder->restoreRecovery());
    ASSERT_FALSE(holder->locked());
    view.list->rebuild();
    ASSERT_EQ(view.list->cards().size(), 2);
    // The lock is lifted on the existing card, which shows its grip, menu and enabled quantity
    // field again without being replaced.
    EXPECT_EQ(view.list->cards().first(), card) << "the row keeps its card";
    EXPECT_TRUE(card->grip()->isVisible());
    EXPECT_TRUE(card->menuButton()->isVisible());
    EXPECT_TRUE(card->quantityField()->isEnabled());
    EXPECT_TRUE(view.list->newRowButtons()->isVisible());
    view.shoot(u"long_texts"_s);
}

// A click on the wording is a second way to edit, beside the menu. It must open the existing row,
// not a new one: after saving, the document still holds a single row, with the changed text.
TEST(OfferRowsTest, TapOnTheTextOpensTheRow)
{
    Rows rows;
    rows.holder({section(u"Abbruch"_s)});
    QLabel *text = rows.card(0)->textLabel();
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    auto *dialog = shownDialog<OfferEntryDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Abschnitt"_s);
    EXPECT_FALSE(dialog->isNew());
    setText(dialog->textField(), u"Abbruch und Entsorgung"_s);
    dialog->acceptButton()->click();
    ASSERT_TRUE(dialogGone<OfferEntryDialog>());
    EXPECT_EQ(rows.texts(), QStringList{u"Abbruch und Entsorgung"_s});
    EXPECT_EQ(rows.card(0)->textLabel()->text(), u"Abbruch und Entsorgung"_s);
}

} // namespace
