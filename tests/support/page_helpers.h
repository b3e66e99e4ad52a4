#pragma once
// Small helpers of page tests.
#include "core/widgets/confirm_dialog.h"
#include "support/wait.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>

namespace testsupport
{

// The shown dialog of that kind below root (anywhere when root is null), once one shows; null when
// none did.
template <class Dialog> Dialog *shownDialog(QWidget *root = nullptr)
{
    Dialog *found = nullptr;
    waitFor([root, &found] {
        const QList<QWidget *> widgets = root ? root->findChildren<QWidget *>() : QApplication::allWidgets();
        for (QWidget *widget : widgets)
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Waits for the open "Wirklich …?" dialog and answers it; false when none opened.
inline bool answerDialog(bool confirm)
{
    ConfirmDialog *dialog = shownDialog<ConfirmDialog>();
    if (!dialog)
        return false;
    (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    return true;
}

// Labels shown smaller than their text (cut on the right, or wrapped into fewer lines than it
// takes), and tabs out of their bar's sight.
inline QStringList cutLabels(QWidget *window)
{
    QStringList cut;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->width() <= 0)
            continue;
        const bool wraps = label->wordWrap();
        const int neededWidth = wraps ? 0 : label->minimumSizeHint().width();
        const int neededHeight =
            wraps ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
        if (neededWidth > label->width() + 1 || neededHeight > label->height() + 1)
            cut.append(QStringLiteral("\"%1\" (%2 x %3 px of %4 x %5)")
                           .arg(label->text().left(60))
                           .arg(label->width())
                           .arg(label->height())
                           .arg(neededWidth)
                           .arg(neededHeight));
    }
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (tabs->isVisibleTo(window) && tabs->count() > 0 &&
            tabs->tabRect(tabs->count() - 1).right() > tabs->width())
            cut.append(
                QStringLiteral("tab \"%1\" past the end of its bar").arg(tabs->tabText(tabs->count() - 1)));
    }
    return cut;
}

// A port on loopback that nobody listens on.
inline int unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace testsupport
