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

// Starts what start-up can do before the toolkit exists, on a thread of its own while the toolkit
// starts: the system's font configuration (read from its files and caches, several milliseconds
// that the first frame otherwise waited for). Called first in main.
void beginStartUp();

// Start-up after the toolkit: the self-test gate, the session, the services, the sign-in state and
// the window. Returns the process's exit code. `onWindow` sees the window right after it is shown.
int runApplication(QApplication &app, const std::function<void(QMainWindow *)> &onWindow = {});
