// The demo's truck scale on 127.0.0.1 (port 1234 unless given): answers every request with a
// stable reading of 12,34 t, as a working scale does.
#include "support/fake_scale.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(QString::fromLocal8Bit(argv[1]).toUInt()) : 1234;
    try {
        testsupport::FakeScale scale(testsupport::FakeScale::reply(testsupport::FakeScale::sampleReply()),
                                     nullptr, port);
        std::printf("fake scale on 127.0.0.1:%d\n", scale.port());
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
