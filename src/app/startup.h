#pragma once
#include <functional>

class QApplication;
class QMainWindow;

// Start-up after the toolkit: the self-test gate, the session, the services, the sign-in state and
// the window. Returns the process's exit code. `onWindow` sees the window right after it is shown.
int runApplication(QApplication &app, const std::function<void(QMainWindow *)> &onWindow = {});
