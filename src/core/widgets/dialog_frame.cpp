/*
 * Supplies the common heading and button row of dialogs; the caller adds its content between them
 * and places the row in the column.
 */
#include "core/widgets/dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout *dialogColumn(QDialog *dialog, const QString &title)
{
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title);
    heading->setProperty("textStyle", "headlineSmall");
    column->addWidget(heading);
    return column;
}

// The button has no parent yet; it gets one when the caller adds the row to the dialog's layout.
DialogButtons dialogButtons(const QString &confirmText)
{
    return dialogButtons(new QPushButton(confirmText));
}

DialogButtons dialogButtons(QPushButton *confirm, ButtonRole role)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setProperty("variant", "text");
    setButtonRole(confirm, role);
    // Enter in the dialog triggers this button unless another auto-default button has the focus.
    confirm->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return {row, cancel, confirm};
}
