/*
 * Loads and saves the builder's offers, catalogue entries and PDFs over the PocketBase client, as
 * coroutines that turn record replies into models. Plain records go through collections, while
 * saving, finalizing and reconciling an offer go through routes under routeBase. Both PDF fetches
 * run through download on a network manager of their own. loadCatalogue starts all its reads at
 * once and gathers them in a shared CatalogueRun, which holds back the first failure until the
 * last read has ended.
 */
#include "features/offer_builder/data/offer_builder_repository.h"

#include "core/pocketbase/filter.h"
#include "features/shared/data/models/offer_model.h"
#include "features/shared/data/models/signed_in_user.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <exception>
#include <memory>
#include <vector>

#include <QCoro/QCoroNetworkReply>

using namespace Qt::StringLiterals;

namespace
{

const QString routeBase = u"/api/brantel/offers/"_s;
const QString invalidId = u"Das Angebot hat keine gültige ID."_s;

// An id goes into a route's path only when it cannot change the path.
QString routePath(const QString &id, const QString &action)
{
    // Called inside coroutines, so the FormatError reaches the caller when it awaits the task, and
    // no request has been sent by then.
    if (!pb::isWellFormedId(id))
        throw FormatError(invalidId);
    return routeBase + pb::PbClient::encodePathSegment(id) + u'/' + action;
}

// The default is Undefined, which stays distinct from an explicit JSON null; reconcile posts with
// it.
pb::SendOptions post(QJsonValue body = QJsonValue::Undefined)
{
    pb::SendOptions options;
    options.method = "POST";
    options.body = body;
    return options;
}

BuilderOfferModel offerOf(const QJsonValue &reply)
{
    return BuilderOfferModel::fromRecord(pb::RecordModel(reply.toObject()));
}

// Let go through the event loop: a reply resumes its coroutine from its own signal.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// One request on a client of its own: a time limit, no redirects (the requests carry a token),
// the answer's bytes for 2xx and a ClientException for anything else.
QCoro::Task<QByteArray> download(QByteArray method, QUrl url, QByteArray body,
                                 QList<QPair<QByteArray, QByteArray>> headers,
                                 std::chrono::milliseconds limit)
{
    // Owned by the coroutine until it returns or throws; the reply goes with it as its child, so
    // its data must be read before then.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limit.count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network->sendCustomRequest(request, method, body); // a child of the manager
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer came. With a limit of 30000 ms a cancelled transfer is
    // reported as 30 seconds; other errors keep Qt's own text.
    if (status == 0) {
        // the time limit ends a transfer the same way as an abort
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        const QString reason = timedOut
                                   ? u"Keine Antwort innerhalb von %1 Sekunden"_s.arg(limit.count() / 1000.0)
                                   : reply->errorString();
        throw pb::ClientException(url, false, 0, {}, reason);
    }
    QByteArray bytes = reply->readAll();
    // Since redirects are not followed, a 302 ends here as well. An error body that is no JSON
    // object is passed on as an empty one.
    if (status < 200 || status > 299)
        throw pb::ClientException(url, false, status, QJsonDocument::fromJson(bytes).object(), std::nullopt);
    co_return bytes;
}

// Shared by all reads of one loadCatalogue call: each read fills its own list, and firstFailure
// keeps the failure that arrived first.
struct CatalogueRun {
    OfferCatalogue lists;
    std::exception_ptr firstFailure;
};

template <class Model>
QCoro::Task<> readInto(std::shared_ptr<CatalogueRun> run, QCoro::Task<QList<Model>> read,
                       QList<Model> OfferCatalogue::*into)
{
    // No read failure leaves this coroutine. That lets loadCatalogue await every task in turn,
    // where a throw would end its loop with other reads still running.
    try {
        auto models = co_await std::move(read);
        run->lists.*into = std::move(models);
    } catch (...) {
        if (!run->firstFailure)
            run->firstFailure = std::current_exception();
    }
}

// Name and options are copies held by the coroutine, because readList, which calls it, returns
// before the answer arrives. The client is only pointed to and must outlive the read.
template <class Model>
QCoro::Task<QList<Model>> listOf(pb::PbClient *client, QString name, pb::QueryOptions options)
{
    const auto records = co_await client->collection(name).getFullList(options, 500);
    co_return pb::modelsOf<Model>(records);
}

template <class Model>
QCoro::Task<> readList(pb::PbClient *client, std::shared_ptr<CatalogueRun> run, QString name,
                       pb::QueryOptions options, QList<Model> OfferCatalogue::*into)
{
    // No coroutine itself: a QCoro task runs from its call up to the first suspension, so listOf
    // is already under way when readInto takes it over.
    return readInto(std::move(run), listOf<Model>(client, std::move(name), std::move(options)), into);
}

} // namespace

QString OfferBuilderRepository::signedInUserId() const
{
    return SignedInUser::of(pb()).id;
}

QString OfferBuilderRepository::signedInRole() const
{
    return SignedInUser::of(pb()).role;
}

QCoro::Task<BuilderOfferModel> OfferBuilderRepository::get(QString id) const
{
    if (!pb::isWellFormedId(id)) // an empty id would read the list instead
        throw FormatError(invalidId);
    const auto record = co_await pb().collection(u"offers"_s).getOne(id);
    co_return BuilderOfferModel::fromRecord(record);
}

QCoro::Task<QJsonObject> OfferBuilderRepository::getCosts(QString id) const
{
    pb::QueryOptions options;
    options.filter = pb::filter(u"offer = {:id}"_s, {{u"id"_s, id}});
    const auto records = co_await pb().collection(u"offer_costings"_s).getFullList(options);
    if (records.isEmpty())
        co_return QJsonObject();
    co_return records.first().getObject(u"data"_s);
}

QCoro::Task<OfferCatalogue> OfferBuilderRepository::loadCatalogue() const
{
    auto run = std::make_shared<CatalogueRun>();
    pb::QueryOptions favourites;
    favourites.filter = pb::filter(u"user = {:user}"_s, {{u"user"_s, signedInUserId()}});
    pb::QueryOptions activeArticles;
    activeArticles.filter = u"is_active = true"_s;
    pb::QueryOptions blocks;
    blocks.sort = u"sort_order"_s;
    pb::QueryOptions activeTemplates;
    activeTemplates.filter = u"active = true"_s;
    std::vector<QCoro::Task<>> running; // all on their way before the first is awaited
    running.push_back(readList(&pb(), run, u"clients"_s, {}, &OfferCatalogue::clients));
    running.push_back(readList(&pb(), run, u"construction_sites"_s, {}, &OfferCatalogue::sites));
    running.push_back(readList(&pb(), run, u"articles"_s, activeArticles, &OfferCatalogue::articles));
    running.push_back(readList(&pb(), run, u"offer_blocks"_s, blocks, &OfferCatalogue::blocks));
    running.push_back(
        readList(&pb(), run, u"offer_templates"_s, activeTemplates, &OfferCatalogue::templates));
    running.push_back(readInto(run, m_references.getOfficeStaff(), &OfferCatalogue::colleagues));
    running.push_back(readList(&pb(), run, u"offer_favourites"_s, favourites, &OfferCatalogue::favourites));
    // The order of awaiting does not decide which failure is raised; readInto recorded that on
    // arrival.
    for (auto &task : running)
        co_await std::move(task);
    if (run->firstFailure)
        std::rethrow_exception(run->firstFailure);
    // Reached only when no read failed, so loaded is never true for a partly filled catalogue.
    OfferCatalogue catalogue = run->lists;
    catalogue.loaded = true;
    co_return catalogue;
}

QCoro::Task<BuilderOfferModel> OfferBuilderRepository::save(QJsonObject body) const
{
    const auto reply = co_await pb().send(routeBase + u"save"_s, post(body));
    co_return offerOf(reply);
}

QCoro::Task<BuilderOfferModel> OfferBuilderRepository::finalize(QString id, int expectedRevision) const
{
    const QString path = routePath(id, u"finalize"_s);
    const QJsonObject body{{u"expectedRevision"_s, expectedRevision}};
    const auto reply = co_await pb().send(path, post(body));
    co_return offerOf(reply);
}

QCoro::Task<BuilderOfferModel> OfferBuilderRepository::reconcile(QString id) const
{
    const QString path = routePath(id, u"reconcile"_s);
    const auto reply = co_await pb().send(path, post());
    co_return offerOf(reply);
}

QCoro::Task<QByteArray> OfferBuilderRepository::preview(QString id) const
{
    const QUrl url = pb().buildUrl(routePath(id, u"preview"_s));
    // This request bypasses pb().send, so the token and content type are set by hand.
    QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", pb().authStore().token().toUtf8()},
                                                 {"Content-Type", "application/json"}};
    const QByteArray method = "POST";
    const QByteArray body = "{}";
    auto bytes = co_await download(method, url, body, headers, m_limit);
    co_return bytes;
}

QCoro::Task<QByteArray> OfferBuilderRepository::issuedPdf(BuilderOfferModel offer) const
{
    // Checked first, so an offer without a PDF asks for no file token.
    if (!offer.issued())
        throw FormatError(u"Das Angebot hat noch kein ausgestelltes PDF."_s);
    const QString token = co_await pb().getFileToken();
    // fileUrl takes a record, and the model keeps none, so a small one is rebuilt from the id and
    // collection fields that fromRecord saved.
    const pb::RecordModel filedUnder(QJsonObject{{u"id"_s, offer.id},
                                                 {u"collectionId"_s, offer.collectionId},
                                                 {u"collectionName"_s, offer.collectionName}});
    const QUrl url = pb().fileUrl(filedUnder, offer.issuedPdf, token);
    // The file token in the URL stands in for the Authorization header that preview sends.
    const QByteArray method = "GET";
    auto bytes =
        co_await download(method, url, QByteArray(), QList<QPair<QByteArray, QByteArray>>(), m_limit);
    co_return bytes;
}

QCoro::Task<OfferTemplateModel> OfferBuilderRepository::saveTemplate(QJsonObject body) const
{
    const auto record = co_await pb().collection(u"offer_templates"_s).create(body);
    co_return OfferTemplateModel::fromRecord(record);
}

QCoro::Task<> OfferBuilderRepository::toggleFavourite(QString source,
                                                      QList<OfferFavouriteModel> favourites) const
{
    for (const auto &favourite : favourites) {
        // Works from the list the caller passes, not from a fresh read. Ending after the first
        // match keeps the removal from being followed by a create; with two entries for one
        // source, one call removes one.
        if (favourite.source == source) {
            co_await pb().collection(u"offer_favourites"_s).remove(favourite.id);
            co_return;
        }
    }
    const QJsonObject body = offerFavouriteBody({signedInUserId(), source});
    co_await pb().collection(u"offer_favourites"_s).create(body);
}

QCoro::Task<OfferBlockModel> OfferBuilderRepository::saveBlock(QString id, QJsonObject body) const
{
    const auto blocks = pb().collection(u"offer_blocks"_s);
    // An empty id means a block not stored yet. The update sends just the keys in body, and
    // PocketBase leaves the others as they are, which offerBlockDeactivationBody depends on.
    if (id.isEmpty()) {
        const auto created = co_await blocks.create(body);
        co_return OfferBlockModel::fromRecord(created);
    }
    const auto updated = co_await blocks.update(id, body);
    co_return OfferBlockModel::fromRecord(updated);
}
