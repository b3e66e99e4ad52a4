// The program's start-up, reporting the first painted frame of the window on stdout and quitting.
// Started by startup_bench, which times it against bare_window_first_frame.
#include "app/startup.h"
#include "bench/first_frame.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    beginStartUp();
    QApplication app(argc, argv);
    return runApplication(app, [](QMainWindow *window) { reportFirstFrame(window); });
}
