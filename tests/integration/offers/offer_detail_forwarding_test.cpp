// The offer detail state holder with the record server forwarding to the firm's invoicing service
// (the tests' own, on loopback): transferring an offer, turning it into an invoice and opening the
// invoice's PDF reach that service, and the PDF shown is the one it sent.
#include "core/services/invoice_ninja_api_service.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"
#include "features/offers/presentation/cubits/offer_detail_cubit.h"
#include "support/invoicing_service.h"
#include "support/line_items.h"
#include "support/signed_in_client.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

// Runs the whole chain with real forwarding: the holder talks to a record server of the test's
// own, which passes the calls on to a local service. The service is therefore asked directly what
// arrived, and the ids and bytes it gave out are compared with what the holder and the offers
// ended up with.
TEST(OfferDetailForwarding, TransferConversionAndPdfReachTheFirmsService)
{
    const QByteArray token = "firm-token-offer-5c1e";
    InvoicingService service(token);
    // The header and the run of 0xFF bytes are not valid UTF-8, so treating the file as text
    // anywhere on the way would change it.
    const QByteArray pdf =
        QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") + QByteArray(300, '\xFF') + "\n%%EOF\n";
    service.setPdf(pdf);
    // The service has to be up first, because its address and token go into the server's
    // environment at start.
    PrivateServer server({u"INVOICE_NINJA_URL="_s + service.url().toString(),
                          u"INVOICE_NINJA_TOKEN="_s + QString::fromLatin1(token)});
    ASSERT_TRUE(server.ok());
    SignedInClient user(u"dispatcher"_s, server);
    // A reference into `user`, which is declared before the repositories and the holder and so
    // outlives them.
    pb::PbClient &client = *user.client;
    auto offers = std::make_shared<OfferRepository>(client);
    auto api = std::make_shared<InvoiceNinjaApiService>(client);
    auto cubit =
        std::make_shared<OfferDetailCubit>(offers, std::make_shared<ClientRepository>(client),
                                           std::make_shared<InvoiceNinjaDocumentRepository>(api),
                                           std::make_shared<InvoiceNinjaClientRepository>(api, client));
    ClientFormValues clientValues;
    clientValues.name = u"Eva Bauer"_s;
    clientValues.city = u"Leipzig"_s;
    const QString clientId = idOf(server.createRecord(u"clients"_s, clientFormBody(clientValues)));
    // Created directly on the server and read back as the signed-in user. Both offers share one
    // client, which the client count below relies on.
    const auto offer = [&](OfferStatus status) {
        const OfferValues values{.documentType = DocumentType::quotation,
                                 .sourceType = OfferSourceType::containerBooking,
                                 .sourceId = u"booking0000001"_s,
                                 .client = clientId,
                                 .title = u"Baustelle Nord"_s,
                                 .status = status,
                                 .voucherDate = QDate(2026, 12, 1),
                                 .lineItems = {line(u"Container 7 m³"_s, 2, 100)}};
        return await(offers->getById(idOf(server.createRecord(u"offers"_s, offerBody(values)))));
    };

    const auto draft = offer(OfferStatus::draft);
    await(cubit->syncToInvoiceNinja(draft));
    ASSERT_TRUE(std::holds_alternative<OfferDetailLoaded>(cubit->state()));
    ASSERT_EQ(service.documents(u"quotes"_s).size(), 1);
    // The id kept in the offer is the one the service itself gave out, passed through unchanged.
    EXPECT_EQ(await(offers->getById(draft.id)).invoiceNinjaId,
              service.documents(u"quotes"_s).at(0).value(u"id"_s).toString());
    ASSERT_EQ(service.documents(u"clients"_s).size(), 1);

    // A second offer, so that the invoice does not build on the transferred quotation and the
    // client has a chance to be created twice.
    const auto accepted = offer(OfferStatus::accepted);
    await(cubit->convertToInvoice(accepted));
    ASSERT_TRUE(std::holds_alternative<OfferDetailSuccess>(cubit->state()));
    ASSERT_EQ(service.documents(u"invoices"_s).size(), 1);
    const QString invoiceId = service.documents(u"invoices"_s).at(0).value(u"id"_s).toString();
    EXPECT_EQ(service.documents(u"clients"_s).size(), 1) << "the client is made once";

    await(cubit->downloadPdf(invoiceId, DocumentType::invoice));
    ASSERT_TRUE(std::holds_alternative<OfferDetailPdfReady>(cubit->state()));
    // Compared byte for byte with what the service was given to send.
    EXPECT_EQ(std::get<OfferDetailPdfReady>(cubit->state()).bytes, pdf);
    // The token was given to the server's environment and not to the client side, so the server
    // has to add it to each forwarded request.
    for (const auto &request : service.requests())
        EXPECT_EQ(request.header("X-API-TOKEN"), token) << request.path.constData();

    // The service, the server and the client are still alive here, so requests under way can
    // finish before the locals are destroyed.
    cubit->close();
    waitFor([&] { return client.pendingRequests() == 0; }, 15000);
}
