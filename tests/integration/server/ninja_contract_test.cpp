// The forwarded invoicing routes against the invoicing service's own published API description,
// served by a validating mock server (Prism, with --errors): the program's client, quotation,
// order confirmation, invoice and delivery-note bodies and the PDF downloads go through the record
// server to the service's own paths with the firm's token, and the description finds nothing
// wrong with them but its own known gaps (below).
#include "core/services/invoice_ninja_api_service.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "server_api.h"
#include "support/line_items.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"
#include "support/wait.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::PrivateServer;
using testsupport::RecordedRequest;
using testsupport::RecordingProxy;

class NinjaContract : public servertest::ServerTest
{
};

namespace
{

const QByteArray firmToken = "contract-token-41d2";

QString description()
{
    return QFileInfo(testsupport::repoRoot() + u"/../shared/reference/invoice-ninja-v5-openapi.yaml"_s)
        .absoluteFilePath();
}

// The mock server on a free loopback port, until the object goes.
class Prism
{
public:
    Prism()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(testsupport::repoRoot() + u"/tools/node_modules/.bin/prism"_s,
                        {u"mock"_s, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(m_port),
                         u"--errors"_s, description()});
    }
    ~Prism()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The description is large: reading it takes the mock server some seconds.
    bool waitListening()
    {
        return testsupport::waitFor(
                   [this] {
                       m_output += m_process.readAll();
                       return m_output.contains("Prism is listening") ||
                              m_process.state() == QProcess::NotRunning;
                   },
                   90000) &&
               m_output.contains("Prism is listening");
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(m_port)); }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_output;
};

struct Violation {
    QString where; // the request's part, say "body.country_id" or "" for the request as a whole
    QString code;
};

// What the mock server finds wrong with a request as the record server sent it: the request's own
// violations (its answers' violations are the description's own examples against its schemas).
QList<Violation> violationsOf(const QUrl &prism, const RecordedRequest &sent)
{
    QNetworkRequest request(QUrl(prism.toString() + QString::fromUtf8(sent.path)));
    for (const auto &[name, value] : sent.headers) {
        const QByteArray lower = name.toLower();
        if (lower != "host" && lower != "content-length" && lower != "connection" &&
            lower != "accept-encoding")
            request.setRawHeader(name, value);
    }
    std::unique_ptr<QNetworkReply> reply(
        testsupport::fixtureManager()->sendCustomRequest(request, sent.method, sent.body));
    testsupport::waitFor([&] { return reply->isFinished(); }, 30000);
    QList<Violation> found;
    const auto list = QJsonDocument::fromJson(reply->rawHeader("sl-violations")).array();
    for (const auto &entry : list) {
        const QJsonArray location = entry.toObject().value(u"location"_s).toArray();
        if (location.first().toString() != u"request"_s)
            continue;
        QStringList where;
        for (qsizetype i = 1; i < location.size(); ++i)
            where.append(location.at(i).toVariant().toString());
        const QJsonValue code = entry.toObject().value(u"code"_s);
        found.append({where.join(u'.'), code.isString() ? code.toString() : QString::number(code.toInt())});
    }
    return found;
}

QString described(const QList<Violation> &violations)
{
    QStringList out;
    for (const auto &v : violations)
        out.append(v.where + u'=' + v.code);
    return out.join(u", "_s);
}

} // namespace

TEST_F(NinjaContract, TheProgramsRequestsPassTheServicesPublishedDescription)
{
    // The description lies beside the checkout, not in it: a clone without it skips the test.
    if (!QFileInfo::exists(description()))
        GTEST_SKIP() << "the invoicing service's published description is not at "
                     << description().toStdString();
    Prism prism;
    ASSERT_TRUE(prism.waitListening()) << prism.output().constData();
    // The first quote gets an answer that says nothing, so that its retry asks for the key's mark,
    // and finds none. Those two answers are played here, as the mock's would stop the retry; the
    // requests themselves are checked against the description all the same.
    RecordingProxy recorder(prism.url());
    bool first = true;
    recorder.answerInstead([&first](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
        if (request.method == "POST" && request.path == "/api/v1/quotes" && std::exchange(first, false))
            return RecordingProxy::Answer{500, R"({"message":"Server Error"})"};
        if (request.method == "GET" && request.path.startsWith("/api/v1/quotes?filter="))
            return RecordingProxy::Answer{200, R"({"data":[]})"};
        return std::nullopt;
    });
    PrivateServer server({u"INVOICE_NINJA_URL="_s + recorder.url().toString(),
                          u"INVOICE_NINJA_TOKEN="_s + QString::fromLatin1(firmToken)});
    ASSERT_TRUE(server.ok());
    testsupport::SignedInClient user(u"dispatcher"_s, server);
    auto api = std::make_shared<InvoiceNinjaApiService>(*user.client);
    const InvoiceNinjaClientRepository clients(api, *user.client);
    const InvoiceNinjaDocumentRepository documents(api);
    // The mock answers with its description's examples, which its own schemas refuse (--errors
    // makes that a 500), so every call fails for the program; what counts is what was sent.
    const auto send = [](auto task) {
        try {
            testsupport::await(std::move(task));
        } catch (const std::exception &) {
        }
    };

    ClientModel client;
    client.name = u"Eva Bauer"_s;
    client.isCompany = true;
    client.companyName = u"Bauer Bau GmbH"_s;
    client.street = u"Hauptstraße"_s;
    client.houseNumber = u"7"_s;
    client.postalCode = u"04109"_s;
    client.city = u"Leipzig"_s;
    client.email = u"eva@bauer.example"_s;
    client.phone = u"0341 12345"_s;
    client.vatId = u"DE123456789"_s;
    send(clients.createClient(client));
    QJsonObject update = InvoiceNinjaClientModel::toInvoiceNinjaJson(client);
    update.insert(u"id"_s, u"Opnel5aKBz"_s);
    servertest::call(server, "POST", u"/api/brantel/ninja/clients"_s, update, user.store->token());

    const QList<DocumentType> types{DocumentType::quotation, DocumentType::orderConfirmation,
                                    DocumentType::invoice, DocumentType::deliveryNote};
    for (const DocumentType type : types) {
        const InvoiceNinjaDocumentInput input{.clientId = u"Opnel5aKBz"_s,
                                              .lines = {testsupport::line(u"Container 7 m³"_s, 2, 100),
                                                        testsupport::line(u"Abzug"_s, 1, -50.25, 7)},
                                              .date = QDateTime(QDate(2026, 12, 16), QTime(9, 0)),
                                              .title = u"Baustelle Nord"_s,
                                              .introduction = u"Wie besprochen"_s,
                                              .remark = u"Zahlbar in 14 Tagen"_s,
                                              .idempotencyKey = testsupport::unique(u"key"_s)};
        send(documents.createDocument(type, input));
        if (type == DocumentType::quotation)
            send(documents.createDocument(type, input)); // the retry of the answer that said nothing
    }
    send(documents.downloadPdf(u"D2J234DFA"_s, DocumentType::quotation));
    send(documents.downloadPdf(u"D2J234DFA"_s, DocumentType::invoice));

    struct Expected {
        QByteArray method;
        QByteArray path; // a prefix for the search
        QString gaps;    // the description's known gaps that the request meets
    };
    // Gaps of the description, not of the program: it types country_id as a number, where the
    // service takes the numeric code as text too; and it describes no request body for quotes, so
    // any body there is "no supported content type" (415). Invoices it describes, and their bodies
    // pass whole.
    const QString countryAsText = u"body.country_id=type"_s;
    const QString noBodyDescribed = u"=415"_s;
    const QList<Expected> expected{
        {"POST", "/api/v1/clients", countryAsText},
        {"PUT", "/api/v1/clients/Opnel5aKBz", countryAsText},
        {"POST", "/api/v1/quotes", noBodyDescribed},
        {"GET", "/api/v1/quotes?filter=brantel-", {}},
        {"POST", "/api/v1/quotes", noBodyDescribed},
        {"POST", "/api/v1/quotes", noBodyDescribed},
        {"POST", "/api/v1/invoices", {}},
        {"POST", "/api/v1/invoices", {}},
        // the description has the download only as the deprecated action route {id}/{action}, and
        // answering JSON: the mock answers a request for a PDF with 406
        {"GET", "/api/v1/quotes/D2J234DFA/download", {}},
        {"GET", "/api/v1/invoices/D2J234DFA/download", {}},
    };
    const auto sent = recorder.requests();
    ASSERT_EQ(sent.size(), expected.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const auto &request = sent.at(i);
        const std::string what = QByteArray(request.method + ' ' + request.path).toStdString();
        EXPECT_EQ(request.method, expected.at(i).method) << what;
        EXPECT_TRUE(request.path.startsWith(expected.at(i).path)) << what;
        EXPECT_EQ(request.header("X-API-TOKEN"), firmToken) << what;
        EXPECT_EQ(request.header("X-Requested-With"), "XMLHttpRequest") << what;
        EXPECT_EQ(request.header("Content-Type"), "application/json") << what;
        EXPECT_EQ(described(violationsOf(prism.url(), request)), expected.at(i).gaps) << what;
    }
    // the retry carried the mark it searched for
    const QByteArray mark =
        QUrl::fromPercentEncoding(sent.at(3).path.mid(sent.at(3).path.indexOf('=') + 1)).toUtf8();
    EXPECT_EQ(QJsonDocument::fromJson(sent.at(4).body).object().value(u"custom_value4"_s).toString().toUtf8(),
              mark);
}
