/*
 * Builds a small modal dialog around one text field and returns at once; the result comes through
 * callbacks. Confirming runs the text through accept, and only an accepted value is stored and
 * closes the dialog. Once it has finished, the stored value is passed to onAnswer.
 */
#include "features/weighing/presentation/widgets/ask_text_dialog.h"

#include "core/widgets/form/text_form_field.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

void askText(QWidget *parent, const QString &title, const QString &label, const QString &initial,
             const QString &cancelText, const QString &confirmText,
             std::function<std::optional<QString>(const QString &)> accept,
             std::function<void(QString)> onAnswer, Qt::InputMethodHints hints)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"dialogTitle"_s);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    auto *field = new TextFormField(u"answer"_s, TextFieldOptions{.label = label, .inputHints = hints});
    field->setValue(initial);
    layout->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = stepparts::button(cancelText, {}, "text");
    auto *confirm = stepparts::button(confirmText, {}, "filled");
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Shared by the confirm and finished handlers. It stays empty on cancel, while an accepted
    // empty text still counts as an answer.
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, accept, answer] {
        // What is stored is the value accept returns, not the raw text, so accept may also tidy
        // it, for example by trimming blanks.
        if (const auto accepted = accept(field->text())) {
            *answer = *accepted;
            dialog->accept();
        }
    });
    // Enter presses the confirm button and so passes the same check.
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, confirm, &QPushButton::click);
    // Runs on cancel too, where no answer is set. The parent is the context of this connection and
    // must not be null. The timer takes copies, so onAnswer needs nothing of the dialog.
    QObject::connect(dialog, &QDialog::finished, parent, [answer, onAnswer](int) {
        if (*answer)
            QTimer::singleShot(0, [onAnswer, value = **answer] { onAnswer(value); });
    });
    dialog->open();
    field->lineEdit()->setFocus();
    field->lineEdit()->end(false); // the answer goes on where the given text ends
}
