// The demo's tile host: generated tiles on 127.0.0.1:8091 (the default tile host of the build),
// or on the port given as the first argument.
#include "tile_server.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUInt()) : quint16(8091);
    testsupport::TileServer server(port);
    if (!server.isListening()) {
        std::fprintf(stderr, "brantel-tile-server: port %u on 127.0.0.1 is not free\n", unsigned(port));
        return 1;
    }
    std::printf("tiles on %s/{z}/{x}/{y}.png\n", qPrintable(server.url().toString()));
    std::fflush(stdout);
    return app.exec();
}
