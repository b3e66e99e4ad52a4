/*
 * Opens confirmation dialogs over a parent window and checks the yes or no that comes back from
 * both forms of ask(), the awaited task and the callback. A test asks, acts on the open dialog or
 * its parent, and then awaits the task or lets the event loop settle, since the answer is not
 * delivered inside the click.
 */
#include "core/widgets/confirm_dialog.h"
#include "widget_helpers.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "support/test_server.h"

using namespace widgettest;

namespace
{

TEST(ConfirmDialog, AnswersWithTheButtonPressed)
{
    struct Case {
        const char *action;
        bool expected;
    };
    // Only the confirming button gives true. The first two names are button captions, the last two
    // are told apart below.
    for (const Case &c :
         {Case{"Löschen", true}, Case{"Abbrechen", false}, Case{"Escape", false}, Case{"close", false}}) {
        SCOPED_TRACE(c.action);
        ParentWindow window;
        auto task = ConfirmDialog::ask(&window.widget, "Wirklich löschen?",
                                       "Diese Aktion kann nicht rückgängig gemacht werden.", "Löschen",
                                       "Abbrechen", ButtonRole::Destructive);
        auto *dialog = window.widget.findChild<ConfirmDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->title(), "Wirklich löschen?");
        EXPECT_EQ(dialog->text(), "Diese Aktion kann nicht rückgängig gemacht werden.");
        if (QString(c.action) == "Escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (QString(c.action) == "close") // its window closed, as the window manager does
            dialog->close();
        else
            click(button(dialog, c.action));
        EXPECT_EQ(testsupport::await(std::move(task)), c.expected);
        // The answer can arrive before the dialog is deleted, so the event loop runs once more
        // before the search for leftovers.
        settle();
        EXPECT_EQ(window.widget.findChild<ConfirmDialog *>(), nullptr);
    }
}

TEST(ConfirmDialog, CallbackFormAnswersOnceAfterTheDialogClosed)
{
    ParentWindow window;
    QList<bool> answers;
    // Starts as true so that a callback that never ran cannot pass the last check.
    bool dialogOpenAtAnswer = true;
    // The callback reads this pointer through a reference when the answer comes, after the
    // assignment. QPointer turns null if the dialog has been deleted by then.
    QPointer<ConfirmDialog> dialog =
        ConfirmDialog::ask(&window.widget, "Wirklich abmelden?", QString(), "Abmelden", "Abbrechen",
                           ButtonRole::Filled, [&](bool confirmed) {
                               answers.append(confirmed);
                               dialogOpenAtAnswer = dialog && dialog->isVisible();
                           });
    click(dialog->confirmButton());
    EXPECT_TRUE(answers.isEmpty()); // not inside the click
    settle();
    EXPECT_EQ(answers, QList<bool>{true});
    EXPECT_FALSE(dialogOpenAtAnswer);
}

TEST(ConfirmDialog, ParentGoneBeforeAnAnswerGivesFalse)
{
    auto window = std::make_unique<ParentWindow>();
    auto task = ConfirmDialog::ask(&window->widget, "Wirklich löschen?", QString(), "Löschen");
    // The dialog goes down with its parent while the task is still pending; the task has to finish
    // with false, not wait forever.
    window.reset();
    EXPECT_FALSE(testsupport::await(std::move(task)));
}

} // namespace
