#pragma once
#include "core/theme/button_role.h"
#include "core/widgets/answer_once_dialog.h"

#include <QCoro/QCoroTask>
#include <functional>

class QLabel;
class QPushButton;

// A modal question with two answers. It opens with QDialog::open(), never with a blocking exec(); the answer
// arrives on the next turn of the event loop, after the dialog has closed, so whatever the answer
// starts may delete the dialog's parent. A dialog that is deleted before it is answered
// (its parent went away) answers false.
class ConfirmDialog : public AnswerOnceDialog
{
    Q_OBJECT
public:
    // confirmRole colours the confirm button: Destructive for a deletion or rejection.
    static QCoro::Task<bool> ask(QWidget *parent, QString title, QString text, QString confirmLabel,
                                 QString cancelLabel = QStringLiteral("Abbrechen"),
                                 ButtonRole confirmRole = ButtonRole::Filled);
    // The one question before a deletion: "Wirklich löschen?" with a destructive "Löschen" and
    // "Abbrechen". A page awaits it, then deletes through its cubit:
    //
    //     QPointer<Page> self(this);        // the page may go while the dialog is open
    //     const bool confirmed = co_await ConfirmDialog::askDelete(this);
    //     if (!confirmed || !self) co_return;
    static QCoro::Task<bool> askDelete(QWidget *parent, QString text = irreversible());
    // "Diese Aktion kann nicht rückgängig gemacht werden."
    static QString irreversible();
    // The callback form: onAnswer runs once with true for the confirm button, false otherwise.
    static ConfirmDialog *ask(QWidget *parent, const QString &title, const QString &text,
                              const QString &confirmLabel, const QString &cancelLabel, ButtonRole confirmRole,
                              std::function<void(bool)> onAnswer);

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;
    QString text() const;

private:
    ConfirmDialog(QWidget *parent, const QString &title, const QString &text, const QString &confirmLabel,
                  const QString &cancelLabel, ButtonRole confirmRole);

    QLabel *m_title;
    QLabel *m_text;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
