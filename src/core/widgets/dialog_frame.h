#pragma once
#include "core/theme/button_role.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The dialog's column: its title as the window's title and as the heading on top.
QVBoxLayout *dialogColumn(QDialog *dialog, const QString &title);

// The row under a dialog's content: "Abbrechen" as a text button and the confirming button,
// filled and the default, at the right. The caller connects them.
struct DialogButtons {
    QHBoxLayout *row;
    QPushButton *cancel;
    QPushButton *confirm;
};
DialogButtons dialogButtons(const QString &confirmText);
// The same row around a confirming button of the caller's (a BusyButton, say), in the role's look
// (an approval is green).
DialogButtons dialogButtons(QPushButton *confirm, ButtonRole role = ButtonRole::Filled);
