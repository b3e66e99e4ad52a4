#pragma once
#include <functional>

#include <QString>

class PocketBaseService;
class QApplication;
class QMainWindow;
class QWidget;

inline const QString sessionExpiredNotice =
    QStringLiteral("Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.");

// The window's notice when the session's sign-in ends on its own: now, when it had expired at
// start, and each time it expires later (the router then leads to the sign-in page).
void connectSessionNotices(QWidget *window, PocketBaseService &session);

// Start-up after the toolkit: the self-test gate, the session, the services, the sign-in state and
// the window. Returns the process's exit code. `onWindow` sees the window right after it is shown.
int runApplication(QApplication &app, const std::function<void(QMainWindow *)> &onWindow = {});
