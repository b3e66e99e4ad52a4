// The weighing receipt of 100 weighings, and one whole self-test run with every check passing
// against a fake scale and a loopback health route. Prints the medians. Run it from a Release build inside
// the keyring wrapper (the self-test uses the secure store).
#include "app/diagnostics/desktop_diagnostics.h"
#include "bench_support.h"
#include "features/weighing/services/weighing_receipt.h"
#include "support/fake_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace
{

// Each weighing gets one record and one line item, so the receipt grows with the count. The two
// totals further down are fixed numbers that fit 100 weighings only.
OfferModel receiptOf(int weighings)
{
    QJsonArray records;
    QJsonArray lines;
    for (int i = 0; i < weighings; ++i) {
        // Even indexes are intakes and odd ones sales, so both directions occur. Every record nets
        // 32.48 - 14.2 = 18.28 t, the quantity of its line item.
        records.append(QJsonObject{
            {u"material_name"_s, u"Bauschutt %1"_s.arg(i)},
            {u"direction"_s, i % 2 ? u"sale"_s : u"intake"_s},
            {u"eak_number"_s, u"17 01 07"_s},
            {u"construction_site"_s, u"Neubau Südvorstadt"_s},
            {u"weight_in"_s, 32.48},
            {u"weight_in_time"_s, u"2025-02-03T13:07:00Z"_s},
            {u"weight_out"_s, 14.2},
            {u"weight_out_time"_s, u"2025-02-03T13:31:00Z"_s},
            {u"net_weight"_s, 18.28},
            {u"notes"_s, u"Plane fehlt"_s},
        });
        lines.append(LineItemModel{u"Bauschutt %1"_s.arg(i), std::nullopt, 18.28, u"t"_s, 8.5, 19}.toJson());
    }
    // At 8.5 per tonne one weighing costs 18.28 * 8.5 = 155.38, so 100 of them make 15538 net and,
    // with 19 percent tax, 18490.22 gross.
    const QJsonObject map{
        {u"receipt_number"_s, u"WS-2025-000123"_s},
        {u"created_at"_s, u"2025-02-03T13:40:00Z"_s},
        {u"client_name"_s, u"Muster Bau GmbH"_s},
        {u"client_address"_s, u"Hauptstraße 1, 04109 Leipzig"_s},
        {u"number_plate"_s, u"L-AB 123"_s},
        {u"payment_method"_s, u"onAccount"_s},
        {u"payment_status"_s, u"unbilled"_s},
        {u"total_net"_s, 15538},
        {u"total_gross"_s, 18490.22},
        {u"line_items"_s, lines},
        {u"records"_s, records},
    };
    return OfferModel::fromWeighingReceipt(map, u"recabc123456789"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv, BenchApplication::Look::Plain);

    const OfferModel offer = receiptOf(100);
    WeighingReceipt::build(offer); // fonts registered, caches warm
    std::vector<double> receipt;
    qsizetype bytes = 0;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer clock;
        clock.start();
        bytes = WeighingReceipt::build(offer).size();
        receipt.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("receipt of 100 weighings: median %.1f ms (%lld bytes)\n", median(receipt),
                static_cast<long long>(bytes));

    testsupport::FakeScale scale;
    QTcpServer health;
    // No port is given, so the system picks a free one; serverPort() below reads it for the
    // address.
    health.listen(QHostAddress::LocalHost);
    QObject::connect(&health, &QTcpServer::newConnection, &health, [&health] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (auto *socket = health.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                // The path is not looked at: the health and the invoicing request get the same
                // 200. The body is not JSON, so the invoicing service comes out as "unknown",
                // which does not fail the check.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
    });
    DiagnosticsSettings settings = DiagnosticsSettings::fromBuild();
    // The address of the build is replaced by the local server; plain http passes the check only
    // because the host is 127.0.0.1.
    settings.serverUrl = QUrl(u"http://127.0.0.1:%1"_s.arg(health.serverPort()));
    QTemporaryDir dir;
    std::vector<double> runs;
    for (int round = 0; round < 5; ++round) {
        // The scale check reads twice, so each run needs two replies queued beforehand. The
        // weights 12,34 and 20,00 differ, as the check wants a direction that turns when they are
        // swapped.
        scale.enqueue(testsupport::FakeScale::reply(u"<0000 01 12,34 0,00 12,34t 0 0>\r\n"_s));
        scale.enqueue(testsupport::FakeScale::reply(u"<0000 01 20,00 0,00 20,00t 0 0>\r\n"_s));
        const QStringList arguments{u"brantel"_s,
                                    u"--diagnostics"_s,
                                    u"--diagnostics-output"_s,
                                    dir.filePath(u"report.json"_s),
                                    u"--scale-host"_s,
                                    scale.host(),
                                    u"--scale-port"_s,
                                    QString::number(scale.port()),
                                    u"--check-backend"_s};
        QElapsedTimer clock;
        clock.start();
        const auto code = runDesktopDiagnostics(arguments, settings);
        runs.push_back(double(clock.nsecsElapsed()) / 1e6);
        // An empty result also differs from 0, so a run that was never started ends here too and
        // prints -1.
        if (code != 0) {
            std::fprintf(stderr, "self-test failed (exit %d); see %s\n", code.value_or(-1),
                         qPrintable(dir.filePath(u"report.json"_s)));
            return 1;
        }
    }
    std::printf("self-test with every check passing: median %.0f ms\n", median(runs));
    printResultLine({{"receipt_ms", median(receipt), "<", 100}, {"self_test_ms", median(runs), "<", 3000}});
    return 0;
}
