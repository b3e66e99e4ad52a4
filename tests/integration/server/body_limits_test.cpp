// What a request body may weigh on the record server, whatever its framing: a body past its route's
// limit is refused as soon as the limit is passed (413), a chunked one included, which declares no
// length; nothing it carries is written, and the server does not hold the rest of it in memory.
#include "server_api.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using servertest::count;
using servertest::newId;
using servertest::records;
using testsupport::HttpResult;
using testsupport::TestServer;

class BodyLimits : public servertest::ServerTest
{
};

namespace
{

constexpr qint64 MB = 1024 * 1024;

// A JSON object that the route would take, made as large as wanted by blanks before its last brace.
struct Body {
    QByteArray head; // the object up to its last brace
    QByteArray tail = "}";
};

// One request whose body goes out piece by piece after the head, in HTTP/1.1 chunks or under a
// declared length, until the server answers or `total` bytes are out. (A client that sends the whole
// body before reading, as the network access manager does, may lose an early answer when the
// server closes the connection.)
struct Upload {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray reply;
    qint64 handed = 0; // bytes of the body given to the socket
    bool finished = false;
    bool chunked = true;

    // from: the loopback address it connects from (any of 127.0.0.0/8), or the system's choice
    Upload(const QUrl &url, const QString &path, const QString &token, const QByteArray &head,
           std::optional<qint64> length = std::nullopt, const QString &from = {})
        : chunked(!length)
    {
        if (!from.isEmpty()) {
            EXPECT_TRUE(socket->bind(QHostAddress(from), 0)) << from.toStdString();
        }
        socket->connectToHost(url.host(), quint16(url.port()));
        EXPECT_TRUE(socket->waitForConnected(5000));
        QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
                             "\r\nContent-Type: application/json\r\n";
        request += length ? "Content-Length: " + QByteArray::number(*length) + "\r\n"
                          : QByteArray("Transfer-Encoding: chunked\r\n");
        if (!token.isEmpty())
            request += "Authorization: " + token.toUtf8() + "\r\n";
        request += "\r\n";
        socket->write(request);
        piece(head);
    }

    void piece(const QByteArray &data)
    {
        socket->write(chunked ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n" : data);
        handed += data.size();
    }

    // Bytes of the body that really left (the socket keeps what the server has not taken yet).
    qint64 sent() const { return handed - socket->bytesToWrite(); }

    void take()
    {
        if (socket->isOpen())
            reply += socket->readAll();
    }

    // One step: read what came back, or give the socket the next piece while it has room.
    void step(qint64 total, const QByteArray &blanks, const QByteArray &tail)
    {
        socket->waitForReadyRead(20);
        take();
        if (!reply.isEmpty() || socket->state() != QAbstractSocket::ConnectedState) {
            finished = true;
            return;
        }
        if (handed >= total || socket->bytesToWrite() >= 2 * blanks.size())
            return;
        if (handed + blanks.size() + tail.size() >= total) {
            piece(blanks.left(total - handed - tail.size()));
            piece(tail);
            if (chunked)
                socket->write("0\r\n\r\n");
        } else {
            piece(blanks);
        }
    }

    // The status of the reply once its first line is in.
    int status()
    {
        QElapsedTimer clock;
        clock.start();
        while (!reply.contains("\r\n") && clock.elapsed() < 10000 &&
               socket->state() == QAbstractSocket::ConnectedState) {
            socket->waitForReadyRead(100);
            take();
        }
        const QList<QByteArray> words = reply.left(reply.indexOf("\r\n")).split(' ');
        return words.size() >= 2 ? words.at(1).toInt() : 0;
    }

    // Sends until the answer is in; false when the whole body went out first.
    bool run(qint64 total, const QByteArray &blanks, const QByteArray &tail)
    {
        QElapsedTimer clock;
        clock.start();
        while (!finished && handed < total && clock.elapsed() < 30000)
            step(total, blanks, tail);
        return finished || sent() < total;
    }
};

qint64 residentBytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').at(0).toLongLong() * 1024;
    return -1;
}

} // namespace

TEST_F(BodyLimits, BodiesPastTheirRoutesLimitAreRefusedAndNothingIsWritten)
{
    auto &server = TestServer::shared();
    const auto office = servertest::signInAs(server, u"dispatcher"_s);
    const QString marker = testsupport::unique(u"Marke"_s);
    const QString client = servertest::idOf(server.createRecord(u"clients"_s, {{u"name"_s, u"Eva Bauer"_s}}));
    const QString offer = newId();

    struct Case {
        const char *what;
        QString path;
        Body body;
        qint64 limit;
        int chunkedStatus; // the record API's own reader refuses a chunked body past the limit with 400
        std::function<int()> written;
    };
    const QList<Case> cases{
        {"a client for the invoicing service",
         u"/api/brantel/ninja/clients"_s,
         {"{\"name\":\"" + marker.toUtf8() + "\""},
         1 * MB,
         413,
         [&] { return count(server, u"ninja_clients"_s, u"data ~ '%1'"_s.arg(marker)); }},
        {"the offer builder's save",
         u"/api/brantel/offers/save"_s,
         {"{\"id\":\"" + offer.toUtf8() + "\",\"expectedRevision\":0,\"header\":{\"client\":\"" +
          client.toUtf8() + "\"},\"document\":{\"version\":1,\"rows\":[]},\"costings\":{}"},
         10 * MB + 64 * 1024,
         413,
         [&] { return count(server, u"offers"_s, u"id = '%1'"_s.arg(offer)); }},
        {"a batch",
         u"/api/batch"_s,
         {"{\"requests\":[{\"method\":\"POST\",\"url\":\"/api/collections/clients/"
          "records\",\"body\":{\"name\":\"" +
          marker.toUtf8() + "\"}}]"},
         16 * MB,
         413,
         [&] { return count(server, u"clients"_s, u"name = '%1'"_s.arg(marker)); }},
        {"a weighing action",
         u"/api/brantel/weighings/%1/action"_s.arg(newId()),
         {"{\"action\":\"cancel\""},
         1 * MB,
         413,
         [] { return 0; }},
        {"a code request",
         u"/api/collections/users/request-otp"_s,
         {"{\"email\":\"nobody@brantel.test\""},
         1024,
         413,
         [] { return 0; }},
        // the offers' three json fields of 5 MB each hold the most of any record
        {"a record of the record API",
         records(u"offers"_s),
         {"{\"title\":\"" + marker.toUtf8() + "\""},
         16 * MB,
         413,
         [&] { return count(server, u"offers"_s, u"title = '%1'"_s.arg(marker)); }},
        {"a client of the record API",
         records(u"clients"_s),
         {"{\"name\":\"" + marker.toUtf8() + "\""},
         1 * MB,
         413,
         [&] { return count(server, u"clients"_s, u"name = '%1'"_s.arg(marker)); }},
    };
    const QByteArray blanks(256 * 1024, ' ');
    for (const auto &c : cases) {
        // declared one byte past the limit: refused before it is read
        const qint64 declared = c.limit + 1;
        Upload upload(QUrl(server.url()), c.path, office.token, c.body.head, declared);
        EXPECT_TRUE(upload.run(declared, blanks, c.body.tail)) << c.what;
        EXPECT_EQ(upload.status(), 413) << c.what << ": " << upload.reply.left(300).constData();

        // chunked: refused once the limit is passed, long before the 30 MB more are out
        const qint64 total = c.limit + 30 * MB;
        Upload chunked(QUrl(server.url()), c.path, office.token, c.body.head);
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(chunked.run(total, blanks, c.body.tail)) << c.what;
        EXPECT_EQ(chunked.status(), c.chunkedStatus) << c.what << ": " << chunked.reply.left(300).constData();
        EXPECT_LT(chunked.sent(), total) << c.what;
        EXPECT_LT(clock.elapsed(), 15000) << c.what;
        EXPECT_EQ(c.written(), 0) << c.what;
    }
}

TEST_F(BodyLimits, ParallelChunkedBodiesDoNotFillTheServersMemory)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_GT(server.pid(), 0);
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const qint64 before = residentBytes(server.pid());
    ASSERT_GT(before, 0);

    // four bodies of 30 MB at once took the server from 0.4 to over 2.5 GB when it read them whole
    const qint64 total = 30 * MB;
    const QByteArray blanks(256 * 1024, ' ');
    std::vector<std::unique_ptr<Upload>> uploads;
    for (int i = 0; i < 4; ++i)
        uploads.push_back(std::make_unique<Upload>(QUrl(server.url()), u"/api/brantel/ninja/clients"_s,
                                                   user.token, "{\"name\":\"Bauer\""));
    QElapsedTimer clock;
    clock.start();
    qint64 peak = before;
    bool running = true;
    while (running && clock.elapsed() < 30000) {
        running = false;
        for (auto &upload : uploads) {
            if (upload->finished || upload->handed >= total)
                continue;
            running = true;
            upload->step(total, blanks, "}");
        }
        peak = qMax(peak, residentBytes(server.pid()));
    }
    for (auto &upload : uploads) {
        EXPECT_EQ(upload->status(), 413) << upload->reply.left(300).constData();
        EXPECT_LT(upload->sent(), total);
    }
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_LT(peak - before, 200 * MB) << "from " << before / MB << " MB to " << peak / MB << " MB";
}

TEST_F(BodyLimits, BodiesInFlightShareOneBudget)
{
    testsupport::PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto user = servertest::signInAs(server, u"dispatcher"_s);
    const QByteArray head =
        "{\"requests\":[{\"method\":\"POST\",\"url\":\"/api/collections/clients/records\","
        "\"body\":{\"name\":\"Budget\"}}]";
    // three batches of 16 MB from three addresses, each 15 MB of it arrived: each holds what
    // decoding that would take, two fit in the budget, and whichever would pass it is refused while
    // the others go on
    const QByteArray blanks(256 * 1024, ' ');
    const qint64 arrived = 15 * MB;
    std::vector<std::unique_ptr<Upload>> uploads;
    for (int i = 0; i < 3; ++i)
        uploads.push_back(std::make_unique<Upload>(QUrl(server.url()), u"/api/batch"_s, user.token, head,
                                                   16 * MB, u"127.0.0.%1"_s.arg(31 + i)));
    const auto step = [&] {
        int answered = 0;
        for (auto &u : uploads) {
            if (!u->finished && u->handed < arrived)
                u->step(16 * MB, blanks, "}");
            u->socket->waitForReadyRead(1);
            u->take();
            answered += u->reply.isEmpty() ? 0 : 1;
        }
        return answered;
    };
    const auto allArrived = [&] {
        for (auto &u : uploads)
            if (u->reply.isEmpty() && u->sent() < arrived)
                return false;
        return true;
    };
    ASSERT_TRUE(testsupport::waitFor([&] { return step() > 0 && allArrived(); }, 60000));
    EXPECT_EQ(step(), 1);
    for (auto &u : uploads) {
        if (u->reply.isEmpty())
            continue;
        EXPECT_EQ(u->status(), 503) << u->reply.left(300).constData();
        EXPECT_TRUE(u->reply.contains("Der Server ist ausgelastet. Bitte gleich erneut versuchen."))
            << u->reply.constData();
    }

    // once they end, the budget is free again: a whole batch of 16 MB goes through
    uploads.clear();
    ASSERT_TRUE(testsupport::waitFor([&] {
        Upload whole(QUrl(server.url()), u"/api/batch"_s, user.token, head, 16 * MB);
        whole.run(16 * MB, blanks, "}");
        return whole.status() == 200;
    }));
    EXPECT_EQ(count(server, u"clients"_s, u"name = 'Budget'"_s), 1);
}
