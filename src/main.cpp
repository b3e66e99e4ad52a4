/*
 * Prints requested program information and ends before any QApplication exists; otherwise prepares
 * the start and runs the application.
 */
#include "app/program_options.h"
#include "app/startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto information = programInformation(argc, argv)) {
        std::fputs(information->c_str(), stdout);
        return 0;
    }
    beginStartUp();
    QApplication app(argc, argv);
    return runApplication(app);
}
