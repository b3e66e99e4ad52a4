// The offer detail state holder against the record server and its invoicing routes: conversions,
// transfers and partial and final invoices, a retry after a failed step giving one document and
// one record, one operation at a time, and the weighing receipts the service never sees.
#include "core/services/invoice_ninja_api_service.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "support/line_items.h"
#include "support/recording_proxy.h"
#include "support/seed.h"
#include "support/signed_in_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

// One office user whose state holder talks to the server through a recording proxy.
struct Desk {
    // Members are built in the order they stand: client needs proxy and user, the repositories
    // need client, and the holder needs the repositories. Moving one ahead of what it uses would
    // hand it something not yet built.
    SignedInClient user{u"dispatcher"_s};
    RecordingProxy proxy{QUrl(TestServer::shared().url())};
    pb::PbClient client{proxy.url(), user.store};
    std::shared_ptr<OfferRepository> offers = std::make_shared<OfferRepository>(client);
    std::shared_ptr<InvoiceNinjaApiService> api = std::make_shared<InvoiceNinjaApiService>(client);
    // Both invoicing repositories share one api object, which sends through client, so their calls
    // show up in the proxy's record.
    std::shared_ptr<OfferDetailCubit> cubit =
        std::make_shared<OfferDetailCubit>(offers, std::make_shared<ClientRepository>(client),
                                           std::make_shared<InvoiceNinjaDocumentRepository>(api),
                                           std::make_shared<InvoiceNinjaClientRepository>(api, client));
    ClientFormValues clientValues = [] {
        ClientFormValues values;
        values.name = u"Eva  Bauer"_s;
        values.city = u"Leipzig"_s;
        return values;
    }();
    // Written straight to the shared server, so it does not count among the desk's recorded
    // requests. Having a client per desk lets a test pick out its own records on a server that
    // other tests fill as well.
    QString clientId = idOf(TestServer::shared().createRecord(u"clients"_s, clientFormBody(clientValues)));

    // Closes the holder first, then gives open requests up to 15 seconds to finish. The members
    // are destroyed after this body, so client and proxy still exist while those requests end.
    ~Desk()
    {
        cubit->close();
        waitFor([this] { return client.pendingRequests() == 0; }, 15000);
    }

    // A document of the desk's client made from one booking; `adjust` changes its values first.
    OfferModel offer(DocumentType type, OfferStatus status,
                     const std::function<void(OfferValues &)> &adjust = nullptr)
    {
        // The net is 2 × 100 + 1 × 50 = 250, with the second line at a rate of 7. The source id is
        // the same for every desk, so a search by source has to name the client too.
        OfferValues values{.documentType = type,
                           .sourceType = OfferSourceType::containerBooking,
                           .sourceId = u"booking0000001"_s,
                           .client = clientId,
                           .title = unique(u"Auftrag"_s),
                           .status = status,
                           .voucherDate = QDate(2026, 12, 1),
                           .lineItems = {line(u"Container 7 m³"_s, 2, 100), line(u"Kies"_s, 1, 50, 7)}};
        // An empty std::function tests as false, so a call without `adjust` keeps the values
        // above.
        if (adjust)
            adjust(values);
        // The write bypasses the proxy, but the read after it goes through the desk's client and
        // is recorded. A test that expects no requests at all has to clear the proxy after calling
        // this.
        const QString id = idOf(TestServer::shared().createRecord(u"offers"_s, offerBody(values)));
        return await(offers->getById(id));
    }

    // Matches by prefix, in recorded order: ".../quotes" also finds a later ".../quotes/<id>".
    // Count the creating requests before a download, or put the id in the prefix.
    QList<RecordedRequest> requestsTo(const QByteArray &prefix) const
    {
        QList<RecordedRequest> found;
        for (const auto &request : proxy.requests())
            if (request.path.startsWith(prefix))
                found.append(request);
        return found;
    }
    // The record-server records of a filter, as the fixture administrator sees them.
    QJsonArray records(const QString &collection, const QString &filter) const
    {
        // The filter holds spaces, quotes and "&&", which would break the query string unless
        // encoded. Passing both values to one arg() call fills them in a single pass, so the
        // escapes in the filter are not taken for place markers. At most 200 records come back.
        const auto answer = TestServer::shared().admin(
            "GET", u"/api/collections/%1/records?perPage=200&filter=%2"_s.arg(
                       collection, QString::fromUtf8(QUrl::toPercentEncoding(filter))));
        // An answer without "items" gives an empty array, so a failed query shows up as a wrong
        // count in the caller.
        return answer.object().value(u"items"_s).toArray();
    }
    QList<OfferModel> storedOffers(const QString &filter) const
    {
        QList<OfferModel> found;
        for (const auto &record : records(u"offers"_s, filter))
            found.append(OfferModel::fromRecord(pb::RecordModel(record.toObject())));
        return found;
    }
    // Reads the record from the server on each call, so a test sees what was stored and not what
    // the holder has in memory.
    ClientModel storedClient() const
    {
        return ClientModel::fromRecord(
            pb::RecordModel(TestServer::shared().getRecord(u"clients"_s, clientId)));
    }
    // Refuses the next `times` requests that the predicate picks, as a failing server would.
    void refuse(std::function<bool(const RecordedRequest &)> picks, int times = 1)
    {
        // The handler is stored as a std::function, which may be copied. The shared pointer lets
        // every copy count down the same number.
        auto left = std::make_shared<int>(times);
        proxy.answerInstead(
            [picks, left](const RecordedRequest &request) -> std::optional<RecordingProxy::Answer> {
                // The count is tested first, so the predicate is no longer called once the
                // refusals are used up. That matters because the tests' predicates refer to local
                // variables that are destroyed before the desk is.
                if (*left > 0 && picks(request)) {
                    --*left;
                    // The message in this body is what the holder's error state has to show, so
                    // the tests compare against the same text.
                    return RecordingProxy::Answer{400, R"({"code":400,"message":"Testausfall.","data":{}})"};
                }
                // No answer of its own means the request goes on to the real server.
                return std::nullopt;
            });
    }
};

// The path is compared by its beginning, so a query string after the record id does not hide the
// write.
bool isWriteOf(const RecordedRequest &request, const QString &id)
{
    return request.method == "PATCH" &&
           request.path.startsWith(QByteArray("/api/collections/offers/records/" + id.toUtf8()));
}

// Gives an empty string for every state but the error one. A check for a text therefore also
// proves the state, and a failed assertion can print the reason.
QString errorOf(const OfferDetailState &state)
{
    const auto *error = std::get_if<OfferDetailError>(&state);
    return error ? error->message : QString();
}

} // namespace

// The refused step is the last one: by then the service has the invoice and the record server has
// its record. The second run has to find both again, and what ties the attempts together is the
// idempotency key, equal in both requests.
TEST(OfferDetailCubit, AConversionRetriedAfterAFailedStepGivesOneInvoice)
{
    Desk desk;
    const auto quotation = desk.offer(DocumentType::quotation, OfferStatus::accepted,
                                      [](OfferValues &v) { v.introduction = u"Hallo"_s; });
    desk.refuse([&](const RecordedRequest &r) { return isWriteOf(r, quotation.id); }); // status step

    await(desk.cubit->convertToInvoice(quotation));
    EXPECT_EQ(errorOf(desk.cubit->state()), u"Testausfall."_s);
    // A failed run has to release the holder too; otherwise the retry below would be ignored like
    // a second click.
    EXPECT_FALSE(desk.cubit->busy());
    await(desk.cubit->convertToInvoice(quotation));
    // Asserted and not just expected, because std::get on the next line throws when the variant
    // holds another state.
    ASSERT_TRUE(std::holds_alternative<OfferDetailSuccess>(desk.cubit->state()));
    EXPECT_EQ(std::get<OfferDetailSuccess>(desk.cubit->state()).message, u"Rechnung erstellt"_s);

    const auto creates = desk.requestsTo("/api/brantel/ninja/invoices");
    ASSERT_EQ(creates.size(), 2);
    const QByteArray key = creates[0].header("Idempotency-Key");
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(creates[1].header("Idempotency-Key"), key);
    EXPECT_EQ(creates[0].header("X-Requested-With"), "XMLHttpRequest");
    // Two requests arrived with this key and one document exists for it, so the route answered the
    // second with the first one's result.
    EXPECT_EQ(
        desk.records(u"ninja_documents"_s, u"idempotency_key = '%1'"_s.arg(QString::fromLatin1(key))).size(),
        1);

    // The introduction travels as public_notes and the title as custom_value1, which is why the
    // quotation was given an introduction above.
    const QJsonObject sent = QJsonDocument::fromJson(creates[0].body).object();
    EXPECT_EQ(sent.value(u"public_notes"_s), u"Hallo"_s);
    EXPECT_EQ(sent.value(u"custom_value1"_s), *quotation.title);
    EXPECT_EQ(sent.value(u"line_items"_s).toArray().size(), 2);

    const auto invoices = desk.storedOffers(
        u"source_id = 'booking0000001' && client = '%1' && document_type = 'invoice'"_s.arg(desk.clientId));
    ASSERT_EQ(invoices.size(), 1);
    const OfferModel &invoice = invoices.at(0);
    EXPECT_EQ(invoice.status, OfferStatus::open);
    // A converted invoice stands on its own. Partial and final invoices, by contrast, are stored
    // as children of their order.
    EXPECT_EQ(invoice.parentOffer, std::nullopt);
    EXPECT_EQ(invoice.introduction, u"Hallo"_s);
    ASSERT_TRUE(invoice.totalGross.has_value());
    EXPECT_DOUBLE_EQ(*invoice.totalGross, quotation.calculatedTotalGross());
    // The invoice is dated on the day of the conversion; the quotation's 2026-12-01 is not carried
    // over.
    EXPECT_EQ(invoice.voucherDate.date(), QDate::currentDate());
    EXPECT_EQ(await(desk.offers->getById(quotation.id)).status, OfferStatus::invoiced);

    // the client was made once in the service and its id kept
    EXPECT_EQ(desk.requestsTo("/api/brantel/ninja/clients").size(), 1);
    // The stored id is what lets the second attempt, and later documents, skip creating the client
    // again: one request was recorded for two runs.
    EXPECT_TRUE(desk.storedClient().invoiceNinjaClientId.has_value());
    const QJsonObject contact = QJsonDocument::fromJson(desk.requestsTo("/api/brantel/ninja/clients")[0].body)
                                    .object()
                                    .value(u"contacts"_s)
                                    .toArray()
                                    .at(0)
                                    .toObject();
    // The name was entered with two spaces between its parts, and the first part still comes out
    // clean of them.
    EXPECT_EQ(contact.value(u"first_name"_s), u"Eva"_s);
}

// As with the conversion, the write to the offer is refused after the service has made its
// document. An order confirmation is sent to the quotes route, and the retry must not leave a
// second one there.
TEST(OfferDetailCubit, ATransferRetriedAfterAFailedStepGivesOneDocument)
{
    Desk desk;
    // Without a title the request has to fall back on the name of the document type, checked below
    // as "Auftragsbestätigung".
    const auto draft = desk.offer(DocumentType::orderConfirmation, OfferStatus::draft,
                                  [](OfferValues &v) { v.title.reset(); });
    desk.refuse([&](const RecordedRequest &r) { return isWriteOf(r, draft.id); });

    await(desk.cubit->syncToInvoiceNinja(draft));
    EXPECT_EQ(errorOf(desk.cubit->state()), u"Testausfall."_s);
    // The same model is passed again, still without a service id, so the retry cannot learn from
    // it that a document exists.
    await(desk.cubit->syncToInvoiceNinja(draft));
    ASSERT_TRUE(std::holds_alternative<OfferDetailLoaded>(desk.cubit->state()))
        << errorOf(desk.cubit->state()).toStdString();

    const auto creates = desk.requestsTo("/api/brantel/ninja/quotes");
    ASSERT_EQ(creates.size(), 2);
    EXPECT_EQ(creates[1].header("Idempotency-Key"), creates[0].header("Idempotency-Key"));
    const QJsonObject sent = QJsonDocument::fromJson(creates[0].body).object();
    EXPECT_EQ(sent.value(u"custom_value1"_s), u"Auftragsbestätigung"_s);
    // The voucher date of the offer is sent in ISO form, unlike the conversion above, which dates
    // its invoice today.
    EXPECT_EQ(sent.value(u"date"_s), u"2026-12-01"_s);
    const auto stored = await(desk.offers->getById(draft.id));
    EXPECT_EQ(stored.status, OfferStatus::open);
    ASSERT_TRUE(stored.invoiceNinjaId.has_value());
    const QString key = QString::fromLatin1(creates[0].header("Idempotency-Key"));
    const auto documents = desk.records(u"ninja_documents"_s, u"idempotency_key = '%1'"_s.arg(key));
    ASSERT_EQ(documents.size(), 1);
    // The offer refers to the document by the id of its ninja_documents record, and the download
    // below uses that same id.
    EXPECT_EQ(idOf(documents.at(0).toObject()), *stored.invoiceNinjaId);

    // its PDF comes from the quotes' download
    await(desk.cubit->downloadPdf(*stored.invoiceNinjaId, stored.documentType));
    ASSERT_TRUE(std::holds_alternative<OfferDetailPdfReady>(desk.cubit->state()));
    EXPECT_TRUE(std::get<OfferDetailPdfReady>(desk.cubit->state()).bytes.startsWith("%PDF-"));
    // The id in the prefix keeps the two creating requests, which went to the bare quotes path,
    // out of this count.
    const auto downloads = desk.requestsTo("/api/brantel/ninja/quotes/" + stored.invoiceNinjaId->toUtf8());
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].header("Accept"), "application/pdf");
    EXPECT_EQ(downloads[0].header("Content-Type"), "application/json");

    // an id that is no service id never reaches a path
    desk.proxy.clear();
    await(desk.cubit->downloadPdf(u"../clients"_s, DocumentType::invoice));
    // The path would have left the invoices route through "..", so the id is refused before
    // anything is sent. The empty list below shows that no invoicing route was called.
    EXPECT_FALSE(errorOf(desk.cubit->state()).isEmpty());
    EXPECT_TRUE(desk.requestsTo("/api/brantel/ninja").isEmpty());
}

TEST(OfferDetailCubit, OneOperationAtATime)
{
    Desk desk;
    const auto quotation = desk.offer(DocumentType::quotation, OfferStatus::accepted);
    // Not awaited on purpose: the call has already marked the holder busy when it returns, and the
    // next call has to meet it in that state.
    auto first = desk.cubit->createDeliveryNote(quotation);
    EXPECT_TRUE(desk.cubit->busy());
    await(desk.cubit->createDeliveryNote(quotation)); // the double click: ignored
    await(std::move(first));
    EXPECT_FALSE(desk.cubit->busy());
    // Delivery notes go to the invoices route. A second run would show up here even if the key had
    // kept the service from making a second document.
    EXPECT_EQ(desk.requestsTo("/api/brantel/ninja/invoices").size(), 1);
    const auto notes =
        desk.storedOffers(u"client = '%1' && document_type = 'deliveryNote'"_s.arg(desk.clientId));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).introduction, std::nullopt);
    // A delivery note leaves its quotation as it was, whereas a conversion moves it to invoiced.
    EXPECT_EQ(await(desk.offers->getById(quotation.id)).status, OfferStatus::accepted); // unchanged
}

TEST(OfferDetailCubit, WeighingReceiptsNeverReachTheService)
{
    Desk desk;
    auto receipt = desk.offer(DocumentType::deliveryNote, OfferStatus::draft);
    // Set on the local copy alone, after the record was read. The refusal therefore has to come
    // from the model passed in, before any request.
    receipt.weighingCheckout = QJsonObject{{u"total_net"_s, 10}}; // as a billed weighing reads
    // Reading the receipt back was recorded, and the last check wants an empty list.
    desk.proxy.clear();
    int changes = 0;
    QObject::connect(desk.cubit.get(), &CubitBase::changed, [&changes] { ++changes; });
    await(desk.cubit->convertToInvoice(receipt));
    await(desk.cubit->syncToInvoiceNinja(receipt));
    await(desk.cubit->createDeliveryNote(receipt));
    EXPECT_EQ(errorOf(desk.cubit->state()), OfferDetailCubit::weighingRefusal);
    // Three refused calls give one signal: the first moves the holder to the error state, and the
    // other two would set an equal state.
    EXPECT_EQ(changes, 1); // no Loading before it, the same refusal again changes nothing
    EXPECT_TRUE(desk.proxy.requests().isEmpty());
}

// One order goes through its whole billing: a draft partial invoice, a repeat of it, a transferred
// one, a status change and the final invoice. Each step builds on the children the earlier ones
// stored, so their order matters.
TEST(OfferDetailCubit, PartialAndFinalInvoicesAreStoredUnderTheirOrder)
{
    Desk desk;
    const auto order = desk.offer(DocumentType::orderConfirmation, OfferStatus::accepted);
    // A quarter of an hour before midnight, so a conversion that moves the time forward would land
    // on the next day and fail the date check.
    const QDateTime date(QDate(2026, 11, 30), QTime(23, 45));

    // a draft without transfer: no request to the service
    const QList<LineItemModel> first{line(u"Anzahlung"_s, 1, 100, 19), line(u"Kies"_s, 1, 20, 7)};
    await(desk.cubit->createAbschlagsrechnung(1, first, u"erste Rate"_s, order, false, date));
    ASSERT_TRUE(std::holds_alternative<OfferDetailLoaded>(desk.cubit->state()))
        << errorOf(desk.cubit->state()).toStdString();
    auto loaded = std::get<OfferDetailLoaded>(desk.cubit->state());
    ASSERT_EQ(loaded.children.size(), 1);
    // A reference into `loaded`, which is assigned anew further down; it must not be used after
    // that.
    const auto &draft = loaded.children[0];
    EXPECT_EQ(draft.status, OfferStatus::draft);
    EXPECT_FALSE(draft.invoiceNinjaId.has_value());
    EXPECT_EQ(draft.abschlagNumber, 1);
    EXPECT_EQ(draft.title, u"1. Abschlagsrechnung"_s);
    EXPECT_EQ(draft.notes, u"erste Rate"_s);
    EXPECT_EQ(draft.sourceId, u"booking0000001"_s);
    EXPECT_EQ(draft.voucherDate.date(), QDate(2026, 11, 30));
    EXPECT_DOUBLE_EQ(*draft.totalNet, 120);
    // 100 at 19 gives 119 and 20 at 7 gives 21.4, together 140.4 on a net of 120.
    EXPECT_DOUBLE_EQ(*draft.totalGross, 119 + 21.4);
    // The invoice is still a draft and already counts as billed, so the remaining amount is the
    // order's gross less 140.4.
    EXPECT_DOUBLE_EQ(loaded.alreadyBilled, 119 + 21.4);
    EXPECT_DOUBLE_EQ(loaded.remaining, order.calculatedTotalGross() - (119 + 21.4));
    EXPECT_TRUE(desk.requestsTo("/api/brantel/ninja").isEmpty());

    // the same number again (a retry after the reload failed) takes the stored one
    await(desk.cubit->createAbschlagsrechnung(1, first, std::nullopt, order, false, date));
    EXPECT_EQ(std::get<OfferDetailLoaded>(desk.cubit->state()).children.size(), 1);

    // with transfer: created in the service first, stored as open
    const int next = OfferDetailCubit::nextAbschlagNumber(loaded.children);
    await(
        desk.cubit->createAbschlagsrechnung(next, {line(u"Rate"_s, 1, 50)}, std::nullopt, order, true, date));
    loaded = std::get<OfferDetailLoaded>(desk.cubit->state());
    ASSERT_EQ(loaded.children.size(), 2);
    // The number came from the children: with number 1 stored, the next is 2, and the title sent
    // to the service is built from it.
    EXPECT_EQ(loaded.children[1].abschlagNumber, 2);
    EXPECT_EQ(loaded.children[1].status, OfferStatus::open);
    EXPECT_TRUE(loaded.children[1].invoiceNinjaId.has_value());
    const auto sent = desk.requestsTo("/api/brantel/ninja/invoices");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object().value(u"custom_value1"_s),
              u"2. Abschlagsrechnung"_s);

    // a status change reads the children and amounts again
    await(desk.cubit->updateStatus(order.id, OfferStatus::open));
    // Taken as a fresh copy, since the state changed; std::get throws if the update ended in an
    // error.
    loaded = std::get<OfferDetailLoaded>(desk.cubit->state());
    EXPECT_EQ(loaded.offer.status, OfferStatus::open);
    EXPECT_EQ(loaded.children.size(), 2);

    // the final invoice, once
    const auto lines = OfferDetailCubit::schlussrechnungLines(order, loaded.children);
    EXPECT_EQ(lines.size(), 2 + 3); // 2 rates in the first, 1 in the second
    await(desk.cubit->createSchlussrechnung(lines, std::nullopt, order, false, date));
    ASSERT_TRUE(std::holds_alternative<OfferDetailSuccess>(desk.cubit->state()))
        << errorOf(desk.cubit->state()).toStdString();
    EXPECT_EQ(std::get<OfferDetailSuccess>(desk.cubit->state()).message, u"Schlussrechnung erstellt"_s);
    // The order becomes invoiced although the final invoice itself was kept as a draft and not
    // transferred.
    EXPECT_EQ(await(desk.offers->getById(order.id)).status, OfferStatus::invoiced);
    const auto children = await(desk.offers->getByParentOffer(order.id));
    ASSERT_EQ(children.size(), 3);
    const auto final = std::find_if(children.begin(), children.end(),
                                    [](const OfferModel &c) { return c.isSchlussrechnung; });
    // Stops the test before the iterator is dereferenced, should no child be marked as the final
    // one.
    ASSERT_NE(final, children.end());
    EXPECT_EQ(final->title, u"Schlussrechnung"_s);
    EXPECT_FALSE(final->abschlagNumber.has_value());
    EXPECT_EQ(final->status, OfferStatus::draft);

    // `order` still has the status it was read with, so the refusal has to come from the stored
    // children. The count of three shows that nothing was added.
    await(desk.cubit->createSchlussrechnung(lines, std::nullopt, order, false, date));
    EXPECT_EQ(errorOf(desk.cubit->state()), u"Für diesen Auftrag gibt es bereits eine Schlussrechnung."_s);
    EXPECT_EQ(await(desk.offers->getByParentOffer(order.id)).size(), 3);
}

// Three documents for one client: the first creates it in the service, the second sends nothing
// for it, and the third, after a change of city, updates it before the document goes out.
TEST(OfferDetailCubit, AClientChangedSinceItsTransferIsUpdatedFirst)
{
    Desk desk;
    const auto quotation = desk.offer(DocumentType::quotation, OfferStatus::draft);
    await(desk.cubit->syncToInvoiceNinja(quotation));
    ASSERT_TRUE(std::holds_alternative<OfferDetailLoaded>(desk.cubit->state()))
        << errorOf(desk.cubit->state()).toStdString();
    const QString serviceClient = desk.storedClient().invoiceNinjaClientId.value_or(QString());
    ASSERT_FALSE(serviceClient.isEmpty());

    // unchanged: nothing sent for the client
    desk.proxy.clear();
    // Read again because the transfer changed the stored offer; the copy above still describes it
    // as it was before.
    await(desk.cubit->convertToInvoice(await(desk.offers->getById(quotation.id))));
    EXPECT_TRUE(desk.requestsTo("/api/brantel/ninja/clients").isEmpty());

    // changed: the service's client is updated under its id before the document
    ClientFormValues moved = desk.clientValues;
    moved.city = u"Halle"_s;
    // Changed past the desk, directly on the server, so the holder has to notice the difference by
    // itself when it next sends a document.
    TestServer::shared().admin("PATCH", u"/api/collections/clients/records/"_s + desk.clientId,
                               clientFormBody(moved));
    desk.proxy.clear();
    await(desk.cubit->createDeliveryNote(quotation));
    const auto updates = desk.requestsTo("/api/brantel/ninja/clients");
    ASSERT_EQ(updates.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(updates[0].body).object();
    // The update goes to the same path as a creation, and the id in the body is what marks the
    // existing client.
    EXPECT_EQ(body.value(u"id"_s), serviceClient);
    EXPECT_EQ(body.value(u"city"_s), u"Halle"_s);
    // Collects paths in the order sent. Counting alone would not show that the client was updated
    // before the document.
    QList<QByteArray> order;
    for (const auto &request : desk.proxy.requests())
        if (request.path.startsWith("/api/brantel/ninja/"))
            order.append(request.path);
    EXPECT_EQ(order, (QList<QByteArray>{"/api/brantel/ninja/clients", "/api/brantel/ninja/invoices"}));
    EXPECT_EQ(desk.storedClient().invoiceNinjaClientId, serviceClient);
}
