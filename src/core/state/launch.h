#pragma once
// Fire-and-forget work. A task nobody awaits would swallow its exception; launch() starts it and
// hands the exception it ends with to one handler, so a failure is seen (and fails a test).
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>

using LaunchFailureHandler = std::function<void(std::exception_ptr)>;

// The task runs on after launch() returns; its outcome reaches nobody but the handler.
void launch(QCoro::Task<> &&task);

// Replaces the handler and gives back the one before it. An empty handler restores the default,
// which writes a warning with the exception's text. Exceptions of this program carry no token,
// code or password in their text, so the warning carries none either.
LaunchFailureHandler setLaunchFailureHandler(LaunchFailureHandler handler);

// The text of a launched task's exception ("unbekannter Fehler" for one that is no std::exception).
QString launchFailureText(std::exception_ptr failure);
