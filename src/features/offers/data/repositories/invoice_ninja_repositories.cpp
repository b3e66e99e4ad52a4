/*
 * Builds the JSON for clients and documents of the invoicing service, posts it and takes the
 * answer from the reply's data object. A client sync compares a hash of the JSON with the one kept
 * in the client record, so an unchanged client costs one read and no transfer. Documents need the
 * service's client id in their input, so the client has to exist there before a document is
 * created. The document type alone decides the route and the default title.
 */
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

const QString clientsCollection = u"clients"_s;

// The type is local to this source, so callers can catch it only as std::runtime_error or a base
// of it; what() holds the message as UTF-8.
class InvoicingReplyError : public std::runtime_error
{
public:
    explicit InvoicingReplyError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Absent and empty text count the same, so optional fields are left out of the JSON instead of
// being sent empty.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The custom_value1 of a document: absent, or the text to send.
std::optional<QString> titleValue(DocumentType type, const std::optional<QString> &title)
{
    switch (type) {
    // These two types share a route with quotation and invoice, so custom_value1 always goes out
    // with them. The default replaces only an absent title; an empty one is sent as it is.
    case DocumentType::orderConfirmation:
        return title.value_or(u"Auftragsbestätigung"_s);
    case DocumentType::deliveryNote:
        return title.value_or(u"Lieferschein"_s);
    case DocumentType::quotation:
    case DocumentType::invoice:
        break;
    }
    if (present(title))
        return title;
    return std::nullopt;
}

// The one place that maps a type to its route; createDocument and downloadPdf both depend on it,
// so a document is fetched from where it was created.
QString routeOf(DocumentType type)
{
    return type == DocumentType::quotation || type == DocumentType::orderConfirmation ? u"/quotes"_s
                                                                                      : u"/invoices"_s;
}

} // namespace

QJsonObject InvoiceNinjaClientModel::toInvoiceNinjaJson(const ClientModel &client)
{
    QJsonObject json;
    // A company without a company name falls back to the client's own name.
    json.insert(u"name"_s,
                client.isCompany && !client.companyName.isEmpty() ? client.companyName : client.name);
    json.insert(u"address1"_s,
                present(client.houseNumber) ? client.street + u' ' + *client.houseNumber : client.street);
    json.insert(u"city"_s, client.city);
    json.insert(u"postal_code"_s, client.postalCode);
    json.insert(u"country_id"_s, u"276"_s);
    if (present(client.vatId))
        json.insert(u"vat_number"_s, *client.vatId);

    // first name: every piece but the last; runs of white space count as one break
    static const QRegularExpression blanks(u"\\s+"_s);
    // "A B C" gives first name "A B" and last name "C"; a single word becomes the last name, and a
    // blank name leaves both empty.
    QStringList pieces = client.name.trimmed().split(blanks, Qt::SkipEmptyParts);
    const QString lastName = pieces.isEmpty() ? QString() : pieces.takeLast();
    QJsonObject contact{{u"first_name"_s, pieces.join(u' ')}, {u"last_name"_s, lastName}};
    if (!client.email.isEmpty())
        contact.insert(u"email"_s, client.email);
    if (!client.phone.isEmpty())
        contact.insert(u"phone"_s, client.phone);
    json.insert(u"contacts"_s, QJsonArray{contact});
    return json;
}

// QJsonObject keeps its keys sorted, so the order of the inserts does not affect the hash. Adding
// or changing a field in toInvoiceNinjaJson does: clients already transferred then no longer match
// their stored hash and are sent again at their next sync.
QString InvoiceNinjaClientModel::hashOf(const QJsonObject &clientJson)
{
    const QByteArray text = QJsonDocument(clientJson).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The client is taken by value because the coroutine still reads it after it has been suspended.
// The repository itself is not copied and has to outlive the task.
QCoro::Task<QString> InvoiceNinjaClientRepository::syncClient(ClientModel client) const
{
    const QJsonObject json = InvoiceNinjaClientModel::toInvoiceNinjaJson(client);
    const QString hash = InvoiceNinjaClientModel::hashOf(json);
    const QString known = client.invoiceNinjaClientId.value_or(QString());
    if (!known.isEmpty()) {
        // Checked before any request, so a malformed id stops the sync without touching either
        // side.
        if (!InvoiceNinjaApiService::isSafeId(known))
            throw InvoicingReplyError(u"Der Kunde hat eine ungültige ID im Rechnungsdienst."_s);
        pb::QueryOptions options;
        options.fields = u"invoice_ninja_client_hash"_s;
        // The hash comes from the stored record and not from the passed client; only that one
        // field is requested.
        const auto stored = co_await m_pb->collection(clientsCollection).getOne(client.id, options);
        if (stored.getString(u"invoice_ninja_client_hash"_s) == hash)
            co_return known;
        // changed since the last transfer: the service's copy is brought up to date first
        QJsonObject update = json;
        // The id goes into a copy after the hash was taken. Hashing it as well would make the
        // value differ from the one stored at creation, and each client would be sent a second
        // time.
        update.insert(u"id"_s, known);
        const QJsonObject reply = co_await m_api->post(u"/clients"_qs, update);
        Q_UNUSED(reply);
        const QJsonObject body{{u"invoice_ninja_client_hash"_s, hash}};
        // Written only once the post has succeeded: if the post throws, the old hash stays and the
        // next sync sends the client again.
        co_await m_pb->collection(clientsCollection).update(client.id, body);
        co_return known;
    }
    // the same client with the same content gives the same service client on a retry
    const QString key = u"client-"_s + client.id + u'-' + hash;
    // If the record update below fails, the client still has no known id, so the next sync comes
    // through here again with the same key as long as the content is unchanged.
    const QString id = co_await create(json, key);
    const QJsonObject body{{u"invoice_ninja_client_id"_s, id}, {u"invoice_ninja_client_hash"_s, hash}};
    // Id and hash are stored in one update, so the next sync finds a matching hash beside the id
    // and skips the transfer.
    co_await m_pb->collection(clientsCollection).update(client.id, body);
    co_return id;
}

QCoro::Task<QString> InvoiceNinjaClientRepository::createClient(ClientModel client) const
{
    const QJsonObject json = InvoiceNinjaClientModel::toInvoiceNinjaJson(client);
    // Sends no idempotency key and stores nothing in the client record, so unlike syncClient a
    // repeated call is not tied to the first one.
    const QString id = co_await create(json, {});
    co_return id;
}

QCoro::Task<QString> InvoiceNinjaClientRepository::create(QJsonObject json, QString key) const
{
    const QJsonObject reply = co_await m_api->post(u"/clients"_qs, json, key);
    const QJsonValue id = reply.value(u"data"_s).toObject().value(u"id"_s);
    // A missing data object, a missing id and a numeric id all end here, since each step of the
    // lookup yields an empty or undefined value instead of failing.
    if (!id.isString())
        throw InvoicingReplyError(u"Der Rechnungsdienst hat keine Kunden-ID geliefert."_s);
    co_return id.toString();
}

QString InvoiceNinjaDocumentRepository::idOf(const QJsonObject &document)
{
    return document.value(u"id"_s).toString();
}

QJsonObject InvoiceNinjaDocumentRepository::documentJson(DocumentType type,
                                                         const InvoiceNinjaDocumentInput &input)
{
    QJsonObject json;
    json.insert(u"client_id"_s, input.clientId);
    // An invalid date becomes an empty text.
    json.insert(u"date"_s, input.date.date().toString(Qt::ISODate)); // as held, no zone shift
    json.insert(u"line_items"_s, buildLineItems(input.lines));
    if (const auto title = titleValue(type, input.title))
        json.insert(u"custom_value1"_s, *title);
    if (present(input.introduction))
        json.insert(u"public_notes"_s, *input.introduction);
    if (present(input.remark))
        json.insert(u"private_notes"_s, *input.remark);
    return json;
}

QJsonArray InvoiceNinjaDocumentRepository::buildLineItems(const QList<LineItemModel> &lines)
{
    QJsonArray array;
    for (const auto &line : lines)
        array.append(line.toInvoiceNinjaJson());
    return array;
}

QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createDocument(DocumentType type,
                                                                        InvoiceNinjaDocumentInput input) const
{
    const QJsonObject body = documentJson(type, input);
    const QJsonObject reply = co_await m_api->post(routeOf(type), body, input.idempotencyKey);
    // A reply without a data object gives an empty object and no exception; callers notice it
    // through an empty idOf.
    co_return reply.value(u"data"_s).toObject();
}
QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createQuote(InvoiceNinjaDocumentInput in) const
{
    // Not a coroutine: it hands on the task of createDocument, which owns the moved input. The
    // other create methods work the same way.
    return createDocument(DocumentType::quotation, std::move(in));
}
QCoro::Task<QJsonObject>
InvoiceNinjaDocumentRepository::createOrderConfirmation(InvoiceNinjaDocumentInput in) const
{
    return createDocument(DocumentType::orderConfirmation, std::move(in));
}
QCoro::Task<QJsonObject> InvoiceNinjaDocumentRepository::createInvoice(InvoiceNinjaDocumentInput in) const
{
    return createDocument(DocumentType::invoice, std::move(in));
}
QCoro::Task<QJsonObject>
InvoiceNinjaDocumentRepository::createDeliveryNote(InvoiceNinjaDocumentInput in) const
{
    return createDocument(DocumentType::deliveryNote, std::move(in));
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadPdf(QString id, DocumentType type) const
{
    // Compares the route instead of the type, so an order confirmation is fetched as a quote and a
    // delivery note as an invoice.
    return routeOf(type) == u"/quotes"_s ? downloadQuotePdf(std::move(id))
                                         : downloadInvoicePdf(std::move(id));
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadInvoicePdf(QString id) const
{
    // checkedId runs during the call itself, before the id becomes part of the path and before a
    // task is returned.
    return m_api->getBytes(u"/invoices/"_s + InvoiceNinjaApiService::checkedId(id) + u"/download"_s);
}
QCoro::Task<QByteArray> InvoiceNinjaDocumentRepository::downloadQuotePdf(QString id) const
{
    return m_api->getBytes(u"/quotes/"_s + InvoiceNinjaApiService::checkedId(id) + u"/download"_s);
}
