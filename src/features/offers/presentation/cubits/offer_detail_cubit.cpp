/*
 * Runs the actions on one offer: loading, status changes, transfer to the invoicing service,
 * follow-up documents, PDF download and deletion. Apart from issuedPdf, an action claims the busy
 * flag with begin() and passes a step coroutine to run(), which turns its result or failure into
 * the closing state. Steps that create a document at the service take an idempotency key from
 * m_keys before the request and drop it after the local records are written. A repeat after a
 * failure therefore sends the same key and picks up what the first attempt left.
 */
#include "features/offers/presentation/cubits/offer_detail_cubit.h"

#include "core/services/invoice_ninja_api_service.h"
#include "features/clients/data/repositories/client_repository.h"
#include "features/offer_builder/data/offer_builder_repository.h"
#include "features/offers/data/repositories/invoice_ninja_client_repository.h"
#include "features/offers/data/repositories/invoice_ninja_document_repository.h"
#include "features/offers/data/repositories/offer_repository.h"

#include <QJsonArray>
#include <QMap>
#include <QUuid>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{

// These names form the first half of a slot in m_keys. They must differ from each other, or an
// invoice and a delivery note of the same offer would share a key.
const QString convertOperation = u"invoice"_s;
const QString deliveryOperation = u"delivery"_s;
const QString transferOperation = u"transfer"_s;
const QString partialOperation = u"partial"_s;
const QString finalOperation = u"final"_s;

// A failure of a step of an operation, with a German text for the user.
class DetailStepError : public std::runtime_error
{
public:
    explicit DetailStepError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Clears the flag however the operation ends.
struct BusyFlag {
    bool &flag;
    explicit BusyFlag(bool &f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;
};

// The id of a document the service made; it goes into paths later, so it must be one of its ids.
QString serviceIdOf(const QJsonObject &document)
{
    const QString id = InvoiceNinjaDocumentRepository::idOf(document);
    // Stops before anything is stored under a malformed id. The operation's key is still held at
    // this point, so a repeat sends the same one.
    if (!InvoiceNinjaApiService::isSafeId(id))
        throw DetailStepError(u"Der Rechnungsdienst hat keine gültige Beleg-ID geliefert."_s);
    return id;
}

// What the service is sent for a document made from the offer.
InvoiceNinjaDocumentInput inputOf(const OfferModel &offer, const QString &clientId, const QDateTime &date,
                                  bool withTexts)
{
    // The idempotency key stays unset here; the calling step adds it, as it depends on the
    // operation.
    InvoiceNinjaDocumentInput input;
    input.clientId = clientId;
    input.lines = offer.lineItems;
    input.date = date;
    input.title = offer.title;
    if (withTexts) {
        input.introduction = offer.introduction;
        input.remark = offer.remark;
    }
    return input;
}

// The record of an invoice or delivery note made from the source; an invoice keeps its texts.
OfferValues derivedRecord(const OfferModel &source, DocumentType type, const QString &serviceId)
{
    const bool invoice = type == DocumentType::invoice;
    // No parent offer is set, so the new record doesn't count among the partial invoices of its
    // source. The totals are calculated from the source, not copied from a stored sum.
    return {.invoiceNinjaId = serviceId,
            .documentType = type,
            .sourceType = source.sourceType,
            .sourceId = source.sourceId,
            .client = source.client,
            .constructionSite = source.constructionSite,
            .title = source.title,
            .introduction = invoice ? source.introduction : std::nullopt,
            .remark = invoice ? source.remark : std::nullopt,
            .status = OfferStatus::open,
            .voucherDate = QDate::currentDate(),
            .totalNet = source.calculatedTotalNet(),
            .totalGross = source.calculatedTotalGross(),
            .lineItems = source.lineItems,
            .notes = invoice ? source.notes : std::nullopt};
}

QString rateText(double rate)
{
    // German decimal comma and no trailing zeros: 7.5 becomes "7,5" and 19 stays "19".
    return QLocale(QLocale::German).toString(rate, 'g', 6);
}

} // namespace

OfferDetailCubit::OfferDetailCubit(std::shared_ptr<OfferRepository> offers,
                                   std::shared_ptr<ClientRepository> clients,
                                   std::shared_ptr<InvoiceNinjaDocumentRepository> documents,
                                   std::shared_ptr<InvoiceNinjaClientRepository> ninjaClients,
                                   std::shared_ptr<OfferBuilderRepository> builder)
    : Cubit<OfferDetailState>(OfferDetailInitial{}), m_offers(std::move(offers)),
      m_clients(std::move(clients)), m_documents(std::move(documents)),
      m_ninjaClients(std::move(ninjaClients)), m_builder(std::move(builder))
{
}

bool OfferDetailCubit::mayEditOffers() const
{
    // Without the builder's repository the role is empty, so editing is denied.
    const QString role = m_builder ? m_builder->signedInRole() : QString();
    return role == u"admin"_s || role == u"dispatcher"_s;
}

QCoro::Task<QByteArray> OfferDetailCubit::issuedPdf(QString id)
{
    // Keeps the cubit alive while the awaits below are pending. This method leaves the busy flag
    // and the state alone, so it can run beside another action, and its failures go to the
    // awaiting caller.
    const auto self = shared_from_this();
    if (!m_builder)
        throw std::logic_error("issuedPdf without the builder's repository");
    const auto builder = m_builder;
    auto record = co_await builder->get(std::move(id));
    auto pdf = co_await builder->issuedPdf(std::move(record));
    co_return pdf;
}

bool OfferDetailCubit::hasPartialInvoices(const OfferModel &offer)
{
    // A quotation qualifies only while its status is accepted. Once it's set to invoiced, load no
    // longer fetches its partial invoices; an order confirmation qualifies in every status.
    return (offer.documentType == DocumentType::quotation && offer.status == OfferStatus::accepted) ||
           offer.documentType == DocumentType::orderConfirmation;
}

int OfferDetailCubit::nextAbschlagNumber(const QList<OfferModel> &children)
{
    // Counts on from the highest number, not from the list size, so a gap isn't refilled: 1, 2 and
    // 4 give 5. A child without a number counts as 0, and an empty list gives 1.
    int highest = 0;
    for (const auto &child : children)
        highest = std::max(highest, child.abschlagNumber.value_or(0));
    return highest + 1;
}

bool OfferDetailCubit::canCreateSchlussrechnung(const QList<OfferModel> &children)
{
    // True for an empty list as well: a final invoice needs no partial invoice before it.
    return std::none_of(children.begin(), children.end(),
                        [](const OfferModel &child) { return child.isSchlussrechnung; });
}

QList<LineItemModel> OfferDetailCubit::schlussrechnungDeductions(const QList<OfferModel> &children)
{
    // Turns what was already billed into negative lines, split by tax rate so that the tax is
    // deducted at the rate it was charged. Partial invoice 2 with 2 × 100 at 19 % and 1 × 50 at 7
    // % gives -50 at 7 % and then -200 at 19 %.
    QList<LineItemModel> deductions;
    for (const auto &child : children) {
        // A final invoice isn't an instalment, so it's never deducted.
        if (child.isSchlussrechnung)
            continue;
        const QString name = u"Abzüglich %1. Abschlag"_s.arg(child.abschlagNumber.value_or(0));
        auto deduction = [&](const QString &lineName, double net, double rate) {
            LineItemModel line;
            line.name = lineName;
            line.quantity = 1;
            line.unitName = u"Pauschale"_s;
            line.unitPriceNet = -net;
            line.taxRate = rate;
            deductions.append(line);
        };
        // Without lines there is no rate to group by, so the child's whole net total is deducted
        // at 19 %.
        if (child.lineItems.isEmpty()) {
            deduction(name, child.calculatedTotalNet(), 19);
            continue;
        }
        QMap<double, double> netByRate; // ascending rate
        for (const auto &line : child.lineItems)
            netByRate[line.taxRate] += line.quantity * line.unitPriceNet;
        // The rate goes into the name only when one partial invoice yields several lines, which
        // would otherwise read the same.
        const bool several = netByRate.size() > 1;
        for (auto it = netByRate.cbegin(); it != netByRate.cend(); ++it)
            deduction(several ? u"%1 (%2 % MwSt.)"_s.arg(name, rateText(it.key())) : name, it.value(),
                      it.key());
    }
    return deductions;
}

QList<LineItemModel> OfferDetailCubit::schlussrechnungLines(const OfferModel &parent,
                                                            const QList<OfferModel> &children)
{
    QList<LineItemModel> lines;
    for (const auto &line : parent.lineItems)
        lines.append(line.copyWith());
    // Comes after the order's own lines, so the list sums to what is still open: 1000 net ordered
    // and 300 billed leave 700.
    lines.append(schlussrechnungDeductions(children));
    return lines;
}

QString OfferDetailCubit::keyFor(const QString &operation, const QString &offerId)
{
    // The first call for a slot such as "invoice/abc" creates a random key, and later calls return
    // the same one until forgetKey. The keys live in this cubit's memory and are lost with it.
    const QString slot = operation + u'/' + offerId;
    auto it = m_keys.find(slot);
    if (it == m_keys.end())
        it = m_keys.insert(slot, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return it.value();
}

void OfferDetailCubit::forgetKey(const QString &operation, const QString &offerId)
{
    // Call this only after the operation's records are written. The next keyFor for the slot makes
    // a new key, which asks the service for a new document.
    m_keys.remove(operation + u'/' + offerId);
}

QCoro::Task<> OfferDetailCubit::run(QCoro::Task<OfferDetailState> operation)
{
    // The step works on members of this cubit, so it has to outlive the awaits even if its owner
    // lets go of it meanwhile.
    const auto self = shared_from_this();
    OfferDetailState last;
    try {
        // QCoro tasks start when they are called, so the step may already be under way or finished
        // here. What it threw surfaces at this co_await.
        auto state = co_await operation;
        last = std::move(state);
    } catch (const std::exception &) {
        // The text has to be taken inside the handler, where the current exception is still
        // available. The state itself is set further down, in one place for success and failure.
        last = OfferDetailError{refusalText(std::current_exception())};
    }
    m_busy = false; // before the last state, so its listeners may start the next operation
    setState(std::move(last));
}

bool OfferDetailCubit::begin()
{
    // An action that arrives while another runs is dropped without a state change. Check and set
    // have no co_await between them, so two actions on the same thread can't both pass.
    if (m_busy)
        return false;
    // Set before the loading state goes out, so a listener reacting to it can't start a second
    // action.
    m_busy = true;
    setState(OfferDetailLoading{});
    return true;
}

bool OfferDetailCubit::refuseWeighing(const OfferModel &offer)
{
    // While busy the caller must stop too, but without an error state, which would cover the state
    // of the running action.
    if (m_busy)
        return true;
    if (!isWeighingReceipt(offer))
        return false;
    setState(OfferDetailError{weighingRefusal});
    return true;
}

QCoro::Task<OfferDetailState> OfferDetailCubit::load(QString id)
{
    const auto offer = co_await m_offers->getById(id);
    // Such an offer is shown without children; billed and remaining amount are both 0.
    if (!hasPartialInvoices(offer)) {
        OfferDetailState loaded = OfferDetailLoaded{offer, {}, 0, 0};
        co_return loaded;
    }
    const auto children = co_await m_offers->getByParentOffer(id);
    // Gross sum over the children, a final invoice included. An order of 1190 with children of 238
    // and 357 has 595 billed and 595 left.
    double billed = 0;
    for (const auto &child : children)
        billed += child.calculatedTotalGross();
    OfferDetailState loaded =
        OfferDetailLoaded{offer, children, billed, offer.calculatedTotalGross() - billed};
    co_return loaded;
}

QCoro::Task<QString> OfferDetailCubit::serviceClientId(QString clientId)
{
    const auto client = co_await m_clients->getById(clientId);
    // Documents at the service need its own client id, not ours, so the steps that create one sync
    // the client first.
    const QString id = co_await m_ninjaClients->syncClient(client);
    co_return id;
}

QCoro::Task<OfferModel> OfferDetailCubit::recordFor(QString serviceId, QJsonObject body)
{
    // An earlier attempt may have stored the record and failed afterwards. In that case the stored
    // one is returned and body is ignored, so no second record appears for the same document.
    const auto existing = co_await m_offers->findByInvoiceNinjaId(serviceId);
    if (existing)
        co_return *existing;
    const auto created = co_await m_offers->create(body);
    co_return created;
}

QCoro::Task<> OfferDetailCubit::loadOffer(QString id)
{
    if (!begin())
        co_return;
    co_await run(load(id));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::statusStep(QString id, OfferStatus status)
{
    const QJsonObject change = offerStatusChange(status);
    co_await m_offers->update(id, change);
    // Reloads the offer so that the shown state comes from the server, with children and sums
    // worked out again.
    const auto state = co_await load(id);
    co_return state;
}

QCoro::Task<> OfferDetailCubit::updateStatus(QString id, OfferStatus status)
{
    if (!begin())
        co_return;
    co_await run(statusStep(id, status));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::transferStep(OfferModel offer)
{
    const QString clientId = co_await serviceClientId(offer.client);
    // Uses the offer's own voucher date, as the offer itself is transferred; convertStep and
    // deliveryStep make new documents and use the current time.
    InvoiceNinjaDocumentInput input = inputOf(offer, clientId, offer.voucherDate, true);
    input.idempotencyKey = keyFor(transferOperation, offer.id);
    const auto document = co_await m_documents->createDocument(offer.documentType, input);
    const QString serviceId = serviceIdOf(document);
    const QJsonObject change = offerTransferChange(serviceId);
    // If this write fails, the key is kept and a repeated transfer sends it again. It's dropped
    // only once the offer carries the service id.
    co_await m_offers->update(offer.id, change);
    forgetKey(transferOperation, offer.id);
    const auto state = co_await load(offer.id);
    co_return state;
}

QCoro::Task<> OfferDetailCubit::syncToInvoiceNinja(OfferModel offer)
{
    // The order matters: refuseWeighing must come before begin. A refusal after begin would leave
    // the busy flag set, with no run() to clear it, and block the actions that follow.
    if (refuseWeighing(offer) || !begin())
        co_return;
    co_await run(transferStep(std::move(offer)));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::convertStep(OfferModel offer)
{
    const QString clientId = co_await serviceClientId(offer.client);
    InvoiceNinjaDocumentInput input = inputOf(offer, clientId, QDateTime::currentDateTime(), true);
    input.idempotencyKey = keyFor(convertOperation, offer.id);
    const auto document = co_await m_documents->createInvoice(input);
    const QString serviceId = serviceIdOf(document);
    const QJsonObject body = offerBody(derivedRecord(offer, DocumentType::invoice, serviceId));
    // The invoice record is stored before the offer is marked as invoiced, so that status never
    // stands without its record. If the status write fails, a repeat with the same key and the
    // same service id finds the record here and goes on to the status.
    co_await recordFor(serviceId, body);
    const QJsonObject change = offerStatusChange(OfferStatus::invoiced);
    co_await m_offers->update(offer.id, change);
    forgetKey(convertOperation, offer.id);
    OfferDetailState done = OfferDetailSuccess{u"Rechnung erstellt"_s};
    co_return done;
}

QCoro::Task<> OfferDetailCubit::convertToInvoice(OfferModel offer)
{
    if (refuseWeighing(offer) || !begin())
        co_return;
    co_await run(convertStep(std::move(offer)));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::deliveryStep(OfferModel offer)
{
    const QString clientId = co_await serviceClientId(offer.client);
    // Sent without introduction and remark, in line with derivedRecord, which leaves them out of a
    // delivery note too.
    InvoiceNinjaDocumentInput input = inputOf(offer, clientId, QDateTime::currentDateTime(), false);
    input.idempotencyKey = keyFor(deliveryOperation, offer.id);
    const auto document = co_await m_documents->createDeliveryNote(input);
    const QString serviceId = serviceIdOf(document);
    const QJsonObject body = offerBody(derivedRecord(offer, DocumentType::deliveryNote, serviceId));
    // Unlike in convertStep, the source offer isn't updated, so its status stays as it was and it
    // can still be invoiced.
    co_await recordFor(serviceId, body);
    forgetKey(deliveryOperation, offer.id);
    OfferDetailState done = OfferDetailSuccess{u"Lieferschein erstellt"_s};
    co_return done;
}

QCoro::Task<> OfferDetailCubit::createDeliveryNote(OfferModel offer)
{
    if (refuseWeighing(offer) || !begin())
        co_return;
    co_await run(deliveryStep(std::move(offer)));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::pdfStep(QString documentId, DocumentType type)
{
    // The id becomes part of a request path, so a malformed one is refused before the download.
    if (!InvoiceNinjaApiService::isSafeId(documentId))
        throw DetailStepError(u"Dieser Beleg hat keine gültige ID im Rechnungsdienst."_s);
    const auto bytes = co_await m_documents->downloadPdf(documentId, type);
    OfferDetailState ready = OfferDetailPdfReady{bytes};
    co_return ready;
}

QCoro::Task<> OfferDetailCubit::downloadPdf(QString documentId, DocumentType type)
{
    if (!begin())
        co_return;
    co_await run(pdfStep(std::move(documentId), type));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::deleteStep(QString id)
{
    co_await m_offers->remove(id);
    OfferDetailState done = OfferDetailSuccess{u"Angebot gelöscht"_s};
    co_return done;
}

QCoro::Task<> OfferDetailCubit::deleteOffer(QString id)
{
    // Has just an id and no model for refuseWeighing. The repository refuses weighing receipts
    // from the stored record, and run() shows that refusal as an error state.
    if (!begin())
        co_return;
    co_await run(deleteStep(std::move(id)));
}

QCoro::Task<OfferModel> OfferDetailCubit::billingRecord(BillingRequest request)
{
    // Points into request, which lives in the coroutine frame, so it stays valid across the
    // awaits. A request with a number is a partial invoice, one without is the final invoice.
    const OfferModel &parent = request.parent;
    const QString title =
        request.number ? u"%1. Abschlagsrechnung"_s.arg(*request.number) : u"Schlussrechnung"_s;
    const QString operation = request.number ? partialOperation : finalOperation;
    // Gives each partial invoice its own key: parent "abc" with number 2 uses "partial/abc#2", the
    // final invoice "final/abc". partialStep and finalStep build the same slots to forget them, so
    // a change here must be made there as well.
    const QString slot = request.number ? parent.id + u'#' + QString::number(*request.number) : parent.id;

    // Stays empty without a transfer; the record is then stored as a draft with no service id.
    std::optional<QString> serviceId;
    if (request.transfer) {
        const QString clientId = co_await serviceClientId(parent.client);
        InvoiceNinjaDocumentInput input;
        input.clientId = clientId;
        input.lines = request.lines;
        input.date = request.date;
        input.title = title;
        input.idempotencyKey = keyFor(operation, slot);
        const auto document = co_await m_documents->createInvoice(input);
        serviceId = serviceIdOf(document);
        // A repeat after a failed create or a lost answer may find the record already stored; it's
        // returned as it is.
        const auto existing = co_await m_offers->findByInvoiceNinjaId(*serviceId);
        if (existing)
            co_return *existing;
    } else if (request.number) {
        // Without a service id, parent and number identify the partial invoice. The final invoice
        // needs no such lookup here, because finalStep checks the children before it calls this
        // method.
        const auto existing = co_await m_offers->findPartialInvoice(parent.id, *request.number);
        if (existing)
            co_return *existing;
    }

    const OfferValues record{.invoiceNinjaId = serviceId,
                             .documentType = DocumentType::invoice,
                             .sourceType = parent.sourceType,
                             .sourceId = parent.sourceId,
                             .client = parent.client,
                             .constructionSite = parent.constructionSite,
                             .title = title,
                             .status = request.transfer ? OfferStatus::open : OfferStatus::draft,
                             // its day as the user gave it, no time-zone shift
                             .voucherDate = request.date.date(),
                             .totalNet = line_items::netSum(request.lines),
                             .totalGross = line_items::grossSum(request.lines),
                             .lineItems = request.lines,
                             .parentOffer = parent.id,
                             .abschlagNumber = request.number,
                             .isSchlussrechnung = !request.number,
                             .notes = request.notes};
    const QJsonObject body = offerBody(record);
    const auto created = co_await m_offers->create(body);
    co_return created;
}

QCoro::Task<OfferDetailState> OfferDetailCubit::partialStep(BillingRequest request)
{
    // Copied first, because request is moved away below while the id is still needed for the slot
    // and the reload.
    const QString parentId = request.parent.id;
    const QString slot = parentId + u'#' + QString::number(request.number.value_or(0));
    co_await billingRecord(std::move(request));
    // Reached only when the record exists. After a failure the key stays, and a repeat with the
    // same number uses it again.
    forgetKey(partialOperation, slot);
    const auto state = co_await load(parentId);
    co_return state;
}

QCoro::Task<> OfferDetailCubit::createAbschlagsrechnung(int number, QList<LineItemModel> lines,
                                                        std::optional<QString> notes, OfferModel parent,
                                                        bool transfer, QDateTime date)
{
    if (!begin())
        co_return;
    BillingRequest request{std::move(lines), std::move(notes), std::move(parent), transfer, date, number};
    co_await run(partialStep(std::move(request)));
}

QCoro::Task<OfferDetailState> OfferDetailCubit::finalStep(BillingRequest request)
{
    const QString parentId = request.parent.id;
    // Read anew from the server, so a final invoice created elsewhere since the last load is
    // noticed.
    const auto children = co_await m_offers->getByParentOffer(parentId);
    const bool finalExists = !canCreateSchlussrechnung(children);
    // a final invoice left by our own unfinished attempt is taken up again; any other refuses
    const bool resuming = m_keys.contains(finalOperation + u'/' + parentId);
    if (finalExists && !resuming)
        throw DetailStepError(u"Für diesen Auftrag gibt es bereits eine Schlussrechnung."_s);
    keyFor(finalOperation, parentId); // marks the attempt as ours until it succeeds
    // If the first attempt stored the invoice but failed at the status write, the second finds it,
    // skips this call and only repeats the status write.
    if (!finalExists)
        co_await billingRecord(std::move(request));
    const QJsonObject change = offerStatusChange(OfferStatus::invoiced);
    co_await m_offers->update(parentId, change);
    // Ends the right to resume: from now on, another attempt that finds the final invoice is
    // refused above.
    forgetKey(finalOperation, parentId);
    OfferDetailState done = OfferDetailSuccess{u"Schlussrechnung erstellt"_s};
    co_return done;
}

QCoro::Task<> OfferDetailCubit::createSchlussrechnung(QList<LineItemModel> lines,
                                                      std::optional<QString> notes, OfferModel parent,
                                                      bool transfer, QDateTime date)
{
    if (!begin())
        co_return;
    // The empty last member, the number, is what marks this request as the final invoice.
    BillingRequest request{std::move(lines), std::move(notes), std::move(parent), transfer, date, {}};
    co_await run(finalStep(std::move(request)));
}
