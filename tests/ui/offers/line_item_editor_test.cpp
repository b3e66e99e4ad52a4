/*
 * Drives the line item editor with clicks, keys and mouse events inside a shown window, then
 * checks both the list it reports and what its cards display. A change makes a round trip: the
 * editor emits linesChanged, Host counts it, stores the list and hands it back through setLines,
 * and the cards show the result. The tests compare `host.lines` with the widgets to see that both
 * ends agree. Cards are looked up by index again after a change instead of being kept, since the
 * same index can then stand for another line.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/drag_grip.h"
#include "core/widgets/form/text_form_field.h"
#include "features/offers/presentation/widgets/line_item_editor.h"
#include "support/line_items.h"
#include "support/screenshots.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <string_view>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// The editor as a host embeds it: the host keeps the list and hands every change back.
struct Host {
    Host()
    {
        // The static initialiser runs once per process, so the theme is applied by the first Host
        // and shared by the later ones. It needs a QApplication, which must exist before a Host is
        // built.
        static const bool themed = [] {
            AppTheme::apply(*qApp);
            return true;
        }();
        Q_UNUSED(themed);
        auto *layout = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        editor = new LineItemEditor;
        scroll->setWidget(editor);
        layout->addWidget(scroll);
        // Closes the loop synchronously: by the time a click or key call returns, `lines` already
        // holds the new list and the editor has been given it back. Without the setLines call the
        // cards would not be tested against a host that owns the data.
        QObject::connect(editor, &LineItemEditor::linesChanged, editor,
                         [this](const QList<LineItemModel> &next) {
                             ++changes;
                             lines = next;
                             editor->setLines(lines);
                         });
        window.resize(1280, 800);
        window.show();
        // Keyboard focus exists only in the active window, so the focus and Alt+arrow checks
        // depend on this activation having succeeded.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void give(const QList<LineItemModel> &given)
    {
        lines = given;
        editor->setLines(lines);
        settle();
    }
    LineItemCard *card(int i) const { return editor->cards().at(i); }

    void shoot(const QString &name) { testsupport::shoot(window, u"line_item_editor_"_s + name); }

    QWidget window;
    LineItemEditor *editor = nullptr;
    QList<LineItemModel> lines;
    int changes = 0;
};

// Types into the field as a user does: clears it, then the keys.
void type(TextFormField *field, const QString &text)
{
    // The text arrives key by key, so the editor also sees the stages in between. Typing "12,5"
    // passes through an empty field, "1", "12" and "12," before the final value, and the host may
    // get a new list at each stage.
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // `buttons` is the state after the event, so a release passes NoButton while a move with the
    // button held passes LeftButton. sendEvent delivers directly to the widget, even if `pos` lies
    // outside it, as it does at the end of a drag.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Drags a card by its grip to a point `offset` pixels below the vertical centre of `onto`; a
// negative offset lies above it. The grip gets all three events, as it would while holding the
// mouse, so the target is converted into the grip's coordinates. A failed ASSERT leaves this
// helper but not the calling test.
void drag(LineItemCard *moved, QWidget *onto, int offset)
{
    settle();
    DragGrip *grip = moved->grip();
    sendMouse(grip, QEvent::MouseButtonPress, grip->rect().center(), Qt::LeftButton);
    // The press alone need not start the drag at once. Moving before the grip reports dragging
    // could be lost, and the order would stay as it was.
    ASSERT_TRUE(waitFor([grip] { return grip->isDragging(); }));
    const QPoint target =
        grip->mapFromGlobal(onto->mapToGlobal(QPoint(onto->width() / 2, onto->height() / 2 + offset)));
    sendMouse(grip, QEvent::MouseMove, target, Qt::LeftButton);
    sendMouse(grip, QEvent::MouseButtonRelease, target, Qt::NoButton);
}

QStringList names(const QList<LineItemModel> &lines)
{
    QStringList result;
    for (const auto &l : lines)
        result.append(l.name);
    return result;
}

} // namespace

TEST(LineItemEditorTest, EmptyEditorAndANewFreeLine)
{
    Host host;
    EXPECT_TRUE(host.editor->emptyCard()->isVisible());
    EXPECT_FALSE(host.editor->totalsCard()->isVisible());
    bool saysEmpty = false;
    for (QLabel *label : host.editor->emptyCard()->findChildren<QLabel *>())
        saysEmpty = saysEmpty || label->text() == u"Keine Positionen vorhanden"_s;
    EXPECT_TRUE(saysEmpty);
    host.shoot(u"empty"_s);

    host.editor->freeLineButton()->click();
    ASSERT_EQ(host.lines.size(), 1);
    EXPECT_EQ(host.lines.first(), (LineItemModel{QString(), std::nullopt, 1, u"Stk"_s, 0, 19}));
    LineItemCard *card = host.card(0);
    EXPECT_EQ(card->quantityField()->text(), u"1.0"_s);
    EXPECT_EQ(card->unitField()->text(), u"Stk"_s);
    EXPECT_EQ(card->priceField()->text(), u"0.00"_s);
    EXPECT_EQ(card->totalLabel()->text(), u"0.00 €"_s);
    EXPECT_FALSE(host.editor->emptyCard()->isVisible());
    EXPECT_TRUE(host.editor->totalsCard()->isVisible());
}

TEST(LineItemEditorTest, TypedNumbersTakeCommaOrPointAndUnreadableTextChangesNothing)
{
    Host host;
    host.give({line(u"Bagger"_s, 2, 100, 19, u"Stunde"_s)});
    EXPECT_EQ(host.editor->netLabel()->text(), u"200.00 €"_s);
    EXPECT_EQ(host.editor->grossLabel()->text(), u"238.00 €"_s);

    const struct {
        const char *field;
        QString typed;
        double quantity;
        double price;
    } cases[] = {
        {"quantity", u"1,5"_s, 1.5, 100},  {"quantity", u"2.5"_s, 2.5, 100},
        {"quantity", u"abc"_s, 2.5, 100},  {"price", u"12,5"_s, 2.5, 12.5},
        {"price", u"13.25"_s, 2.5, 13.25}, {"price", u"13.255"_s, 2.5, 13.25},
    };
    // The rows build on one another, so each one names both values as they stand after it. "abc"
    // leaves the 2.5 of the row before, and the price rows keep that quantity. "13.255" stays at
    // 13.25, the value reached before the third decimal.
    for (const auto &c : cases) {
        LineItemCard *card = host.card(0);
        type(std::string_view(c.field) == "quantity" ? card->quantityField() : card->priceField(), c.typed);
        EXPECT_DOUBLE_EQ(host.lines.first().quantity, c.quantity) << c.field << " " << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(host.lines.first().unitPriceNet, c.price) << c.field << " " << c.typed.toStdString();
    }
    // Also guards the price limit of two decimals: a price of 13.255 would give 2.5 × 13.255 =
    // 33.1375 and show 33.14.
    EXPECT_EQ(host.card(0)->totalLabel()->text(), u"33.13 €"_s) << "2.5 × 13.25 = 33.125";

    type(host.card(0)->nameField(), u"Minibagger"_s);
    type(host.card(0)->unitField(), u"h"_s);
    EXPECT_EQ(host.lines.first(), line(u"Minibagger"_s, 2.5, 13.25, 19, u"h"_s));
    EXPECT_EQ(host.card(0)->quantityField()->text(), u"2.5"_s) << "typed text stays";
}

TEST(LineItemEditorTest, CardsShowTheirLineAfterDeleteAndMove)
{
    Host host;
    host.give({line(u"A"_s, 1, 10, 19, u"Stk"_s), line(u"B"_s, 2.5, 20, 19, u"m³"_s),
               line(u"C"_s, 3, 30, 19, u"t"_s)});

    // The remaining lines differ in every field but the tax rate, so a card still showing the
    // deleted line's text is noticed. B moves to index 0 with 2.5 × 20 = 50.00.
    host.card(0)->deleteButton()->click();
    ASSERT_EQ(host.editor->cards().size(), 2);
    EXPECT_EQ(host.card(0)->nameField()->text(), u"B"_s);
    EXPECT_EQ(host.card(0)->quantityField()->text(), u"2.5"_s);
    EXPECT_EQ(host.card(0)->unitField()->text(), u"m³"_s);
    EXPECT_EQ(host.card(0)->priceField()->text(), u"20.00"_s);
    EXPECT_EQ(host.card(0)->totalLabel()->text(), u"50.00 €"_s);

    // Keyboard: Alt+Down from inside the first card moves its line down.
    host.card(0)->nameField()->lineEdit()->setFocus();
    QTest::keyClick(host.card(0)->nameField()->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(names(host.lines), (QStringList{u"C"_s, u"B"_s}));
    EXPECT_EQ(host.card(0)->nameField()->text(), u"C"_s);
    EXPECT_EQ(host.card(1)->unitField()->text(), u"m³"_s);
    EXPECT_TRUE(host.card(1)->grip()->hasFocus()) << "focus follows the moved line";
    QTest::keyClick(host.card(1)->grip(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(names(host.lines), (QStringList{u"B"_s, u"C"_s}));

    // Dragging: the first behind the last, then the last back to the front.
    host.give({line(u"A"_s, 1, 10, 19, u"Stk"_s), line(u"B"_s, 2, 20, 19, u"Stk"_s),
               line(u"C"_s, 3, 30, 19, u"Stk"_s)});
    // Half the height plus 2 puts the pointer 2 pixels below the last card's lower edge, so the
    // line lands behind it. The second drag mirrors this, 2 pixels above the first card's upper
    // edge.
    drag(host.card(0), host.card(2), host.card(2)->height() / 2 + 2);
    EXPECT_EQ(names(host.lines), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    drag(host.card(2), host.card(0), -host.card(0)->height() / 2 - 2);
    EXPECT_EQ(names(host.lines), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(host.card(0)->priceField()->text(), u"10.00"_s);
    host.shoot(u"lines"_s);
}

TEST(LineItemEditorTest, AnArticleBecomesALineAndTheSheetCloses)
{
    Host host;
    ArticleModel article;
    article.name = u"Containerstellung mit sehr langem Namen für die Anzeige im Blatt"_s;
    article.description = u"inkl. Anfahrt"_s;
    article.unitName = u"Pauschale"_s;
    article.unitPriceNet = 89.5;
    article.taxRate = 7;
    article.category = ArticleCategory::sonstiges;
    host.editor->setArticles({article});

    host.editor->articleButton()->click();
    ArticlePickSheet *sheet = host.editor->articleSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return sheet->isVisible(); }));
    ASSERT_EQ(sheet->list()->count(), 1);
    EXPECT_TRUE(sheet->list()->item(0)->text().contains(u"89.50 € / Pauschale"_s));
    sheet->pick(0);
    ASSERT_TRUE(waitFor([&host] { return host.editor->articleSheet() == nullptr; }));
    ASSERT_EQ(host.lines.size(), 1);
    EXPECT_EQ(host.lines.first(),
              (LineItemModel{article.name, u"inkl. Anfahrt"_s, 1, u"Pauschale"_s, 89.5, 7}));
    // One pick must report one change. A second emission, for instance caused by the host handing
    // the list back, would raise the count.
    EXPECT_EQ(host.changes, 1);
}
