// The baseline: a bare Qt Widgets program that opens one window with one label.
#include "bench/first_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hallo"), &window));
    window.resize(1280, 800);
    window.show();
    reportFirstFrame(&window);
    return QApplication::exec();
}
