// A "&" in the text of a shared button, chip, segment, dialog answer or form label is drawn as
// written, and takes no Alt shortcut.
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/segmented_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/segmented_button.h"
#include "support/drawn_text.h"
#include "widget_helpers.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace widgettest;

namespace
{

// Qt reads a single "&" in a button's text as the mark of a shortcut and does not draw it. With a
// space behind it the shortcut would be Alt+Space, so this text shows both effects at once.
const QString kWritten = u"Müller & Söhne"_s;

struct Case {
    const char *name;
    // Builds the widget in the window; returns the one that shows the text.
    std::function<QWidget *(QWidget *window, QVBoxLayout *column)> make;
};

QWidget *placed(QVBoxLayout *column, QWidget *widget)
{
    column->addWidget(widget);
    return widget;
}

} // namespace

// Each case builds one widget in a fresh window and compares what is painted, not just what is
// stored. That catches a widget that escapes its text when built but not when it is changed later.
TEST(LiteralText, AnAmpersandIsDrawnAsWrittenAndGrabsNoShortcut)
{
    AppTheme::apply(*qApp); // buttons drawn through the style sheet
    const Case cases[] = {
        {"filter chip", [](QWidget *, QVBoxLayout *c) { return placed(c, new FilterChip(kWritten)); }},
        {"segment",
         [](QWidget *, QVBoxLayout *c) {
             auto *segments = new SegmentedButton;
             c->addWidget(segments);
             return segments->addSegment(u"inventory"_s, kWritten);
         }},
        {"floating button",
         [](QWidget *window, QVBoxLayout *) { return new ExtendedFab(u"add"_s, kWritten, window); }},
        {"renamed floating button",
         [](QWidget *window, QVBoxLayout *) {
             auto *fab = new ExtendedFab(u"add"_s, u"Neu"_s, window);
             // Sets the text after construction, so the setter has to treat the "&" as the
             // constructor does.
             fab->setLabel(kWritten);
             return fab;
         }},
        {"busy button after its work",
         [](QWidget *, QVBoxLayout *c) {
             auto *busy = new BusyButton(kWritten);
             c->addWidget(busy);
             // Going busy and back must bring the label back in the form that draws correctly,
             // neither losing the "&" nor doubling it.
             busy->setBusy(true);
             busy->setBusy(false);
             return busy;
         }},
        {"app bar text action",
         [](QWidget *, QVBoxLayout *c) {
             auto *bar = new AppBar(u"Waage"_s);
             c->addWidget(bar);
             return bar->addTextAction(u"receipt"_s, kWritten, {});
         }},
        {"form segment",
         [](QWidget *, QVBoxLayout *c) {
             auto *field = new SegmentedFormField(u"kind"_s, {{1, kWritten}, {2, u"Andere"_s}});
             c->addWidget(field);
             return field->buttons().at(0);
         }},
        {"form label (it has a buddy)",
         [](QWidget *, QVBoxLayout *c) {
             auto *field = new TextFormField(u"name"_s, {.label = kWritten});
             c->addWidget(field);
             // The field's own label and the accessible name must stay as written; any escaping
             // belongs in the QLabel alone, where the buddy makes "&" a shortcut mark.
             EXPECT_EQ(field->label(), kWritten);
             EXPECT_EQ(field->lineEdit()->accessibleName(), kWritten);
             return field->findChild<QLabel *>();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        QWidget *shown = c.make(&window, column);
        column->addStretch();
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
        // Stops before the pointer is used, as a lookup like findChild returns null when it finds
        // nothing.
        ASSERT_NE(shown, nullptr);
        if (shown->graphicsEffect()) // its shadow paints the button through a pixmap
            shown->graphicsEffect()->setEnabled(false);
        // Text may be painted in several runs, so they are joined before comparing.
        EXPECT_EQ(testsupport::drawnTexts(shown).join(QString()), kWritten);
        // The form label is no button and ends with the drawing check; the others must also be
        // free of a mnemonic and give screen readers the text as written.
        if (auto *button = qobject_cast<QAbstractButton *>(shown)) {
            EXPECT_EQ(testsupport::shownMnemonicText(button->text()), kWritten);
            EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << "no Alt+Space for \"& \"";
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), kWritten);
        }
    }
}

TEST(LiteralText, ADialogsAnswersAreDrawnAsWritten)
{
    AppTheme::apply(*qApp); // buttons drawn through the style sheet
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    auto *dialog = ConfirmDialog::ask(&parent, u"Speichern?"_s, QString(), u"Speichern & Angebot"_s,
                                      u"Zurück & Verwerfen"_s, ButtonRole::Filled, [](bool) {});
    // The buttons are painted only once the dialog is on screen, as their final state depends on
    // its layout.
    ASSERT_TRUE(testsupport::waitFor([&] { return dialog->isVisible(); }));
    settle();
    EXPECT_EQ(testsupport::drawnTexts(dialog->confirmButton()).join(QString()), u"Speichern & Angebot"_s);
    EXPECT_EQ(testsupport::drawnTexts(dialog->cancelButton()).join(QString()), u"Zurück & Verwerfen"_s);
    // Answers the dialog and lets the events run while the parent window still exists, since both
    // leave scope right after.
    dialog->cancelButton()->click();
    settle();
}
