#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    beginStartUp();
    QApplication app(argc, argv);
    return runApplication(app);
}
