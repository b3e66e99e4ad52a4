#pragma once
// Small helpers of page tests.
#include "core/widgets/confirm_dialog.h"
#include "support/wait.h"

#include <QApplication>
#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>

namespace testsupport
{

// Waits for the open "Wirklich …?" dialog and answers it; false when none opened.
inline bool answerDialog(bool confirm)
{
    ConfirmDialog *dialog = nullptr;
    if (!waitFor([&dialog] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *d = qobject_cast<ConfirmDialog *>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }))
        return false;
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    return true;
}

// A port on loopback that nobody listens on.
inline int unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace testsupport
