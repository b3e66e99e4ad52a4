// Many large bodies at once, as an attacker sends them, against a server of the test's own: its
// peak memory grows by less than 500 MB for every kind of flood, every request is answered (or its
// connection closed), and afterwards the server answers a valid request as before. Each flood is
// bounded in count and time and goes to loopback only.
#include "server_api.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

class BodyFloods : public servertest::ServerTest
{
};

namespace
{

constexpr qint64 MB = 1024 * 1024;

qint64 statusValue(qint64 pid, const QByteArray &key)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(key + ':')))
            return line.mid(key.size() + 1).trimmed().split(' ').at(0).toLongLong() * 1024;
    return -1;
}

// A JSON body of `size` bytes: `head`, then "0," until the size, then `tail`.
QByteArray numbers(const QByteArray &head, qint64 size, const QByteArray &tail)
{
    QByteArray body = head;
    body.reserve(size);
    while (body.size() + 2 + tail.size() + 1 < size)
        body += "0,";
    body += "0" + tail;
    return body;
}

struct Flood {
    const char *what;
    QString path;
    bool signedIn;
    QByteArray body;
    int count;
    int atOnce;
};

// Sends `count` copies of the body, `atOnce` at a time, each under its declared length, and
// counts the answers by status (0: the connection closed without one).
std::map<int, int> send(const testsupport::TestServer &server, const QString &token, const Flood &flood)
{
    const QUrl url(server.url());
    QByteArray head =
        "POST " + flood.path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
        "Connection: close\r\nContent-Length: " + QByteArray::number(flood.body.size()) + "\r\n";
    if (flood.signedIn)
        head += "Authorization: " + token.toUtf8() + "\r\n";
    head += "\r\n";
    struct Call {
        std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
        QByteArray reply;
        bool done = false;
    };
    std::map<int, int> statuses;
    int started = 0;
    std::vector<std::unique_ptr<Call>> running;
    QElapsedTimer clock;
    clock.start();
    while ((started < flood.count || !running.empty()) && clock.elapsed() < 90000) {
        while (started < flood.count && int(running.size()) < flood.atOnce) {
            auto call = std::make_unique<Call>();
            call->socket->connectToHost(url.host(), quint16(url.port()));
            call->socket->write(head + flood.body);
            running.push_back(std::move(call));
            ++started;
        }
        for (auto &call : running) {
            call->socket->waitForReadyRead(1);
            call->reply += call->socket->readAll();
            if (call->reply.contains("\r\n") || call->socket->state() == QAbstractSocket::UnconnectedState) {
                const QList<QByteArray> words = call->reply.left(call->reply.indexOf("\r\n")).split(' ');
                ++statuses[words.size() >= 2 ? words.at(1).toInt() : 0];
                call->done = true;
            }
        }
        std::erase_if(running, [](const std::unique_ptr<Call> &call) { return call->done; });
    }
    EXPECT_TRUE(running.empty()) << flood.what << ": " << running.size() << " requests unanswered after 90 s";
    return statuses;
}

void expectHolds(const Flood &flood)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_GT(server.pid(), 0);
    const auto user = servertest::signInAs(server, u"driver"_s);
    const qint64 before = statusValue(server.pid(), "VmRSS");
    ASSERT_GT(before, 0);

    const auto statuses = send(server, user.token, flood);
    const qint64 peak = statusValue(server.pid(), "VmHWM");
    QString seen;
    for (const auto &[status, n] : statuses)
        seen += u"%1×%2 "_s.arg(n).arg(status);
    std::printf("%s: %d × %lld KB, peak memory from %lld MB to %lld MB (+%lld MB); answers %s\n", flood.what,
                flood.count, qint64(flood.body.size() / 1024), before / MB, peak / MB, (peak - before) / MB,
                qPrintable(seen));
    EXPECT_LT(peak - before, 500 * MB)
        << flood.what << ": from " << before / MB << " MB to " << peak / MB << " MB";
    EXPECT_EQ(statuses.count(200), 0u) << flood.what << " " << seen.toStdString();

    // the server goes on as before
    const auto client = servertest::call(server, "POST", servertest::records(u"clients"_s),
                                         QJsonObject{{u"name"_s, u"Nach der Flut"_s}}, user.token);
    EXPECT_EQ(client.status, 200) << flood.what << ": " << client.body.toStdString();
}

} // namespace

TEST_F(BodyFloods, CodeSignInsOf64KbFromNobody)
{
    expectHolds({"sign-in codes", u"/api/collections/users/auth-with-otp"_s, false,
                 numbers("{\"otpId\":\"abcdefghijklmno\",\"password\":[", 64 * 1024, "]}"), 800, 200});
}

TEST_F(BodyFloods, WeighingActionsOf1Mb)
{
    expectHolds({"weighing actions", u"/api/brantel/weighings/abcdefghijklmno/action"_s, true,
                 numbers("{\"action\":\"cancel\",\"reason\":[", 1 * MB, "]}"), 100, 100});
}

TEST_F(BodyFloods, BatchesOf16Mb)
{
    expectHolds({"batches of numbers", u"/api/batch"_s, true,
                 numbers("{\"requests\":[{\"method\":\"POST\",\"url\":\"/api/collections/clients/records\","
                         "\"body\":{\"name\":\"Flut\",\"notes\":[",
                         16 * MB, "]}}]}"),
                 8, 8});
    // as large, but one long text: within the value limit, held back by the budget alone
    expectHolds({"batches of one text", u"/api/batch"_s, true,
                 "{\"requests\":[{\"method\":\"POST\",\"url\":\"/api/collections/clients/records\","
                 "\"body\":{\"name\":\"" +
                     QByteArray(16 * MB - 200, 'x') + "\"}}]}",
                 8, 8});
}

TEST_F(BodyFloods, RecordWritesOf16MbFromAnySignedInUser)
{
    expectHolds({"record writes", servertest::records(u"offers"_s), true,
                 numbers("{\"title\":\"Flut\",\"line_items_json\":[", 16 * MB - 1, "]}"), 8, 8});
    expectHolds({"record writes of one text", servertest::records(u"offers"_s), true,
                 "{\"title\":\"Flut\",\"offer_document\":\"" + QByteArray(16 * MB - 200, 'x') + "\"}", 8, 8});
}
