/*
 * Reads and writes offer records on PocketBase and hands them out as OfferModel values. The reads
 * start from the same query options, which expand the relations, and add filter and order as
 * needed. The two single-record lookups pass an expression with named placeholders to firstWhere,
 * so their values enter the filter as parameters and not by string joining. update and remove go
 * through getById first, because the stored record decides whether the change may go out.
 */
#include "features/offers/data/repositories/offer_repository.h"

#include "core/pocketbase/filter.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace
{
const QString offersCollection = u"offers"_s;
const QString expandRelations = u"client,construction_site"_s;

pb::QueryOptions expanded()
{
    pb::QueryOptions options;
    options.expand = expandRelations;
    return options;
}
} // namespace

QCoro::Task<QList<OfferModel>> OfferRepository::getAll() const
{
    pb::QueryOptions options = expanded();
    options.sort = u"-voucher_date"_s;
    // Skips the server's count of matching records, which a full list doesn't need.
    options.skipTotal = true;
    return pb::fullListOf<OfferModel>(pb(), offersCollection, options);
}

QCoro::Task<OfferModel> OfferRepository::getById(QString id) const
{
    // Thrown inside a coroutine, so the caller sees it at co_await and not at the call. update and
    // remove rely on it for an empty id too.
    if (id.isEmpty())
        throw std::invalid_argument("Angebot ohne ID kann nicht geladen werden.");
    const auto record = co_await pb().collection(offersCollection).getOne(id, expanded());
    co_return OfferModel::fromRecord(record);
}

QCoro::Task<QList<OfferModel>> OfferRepository::getByParentOffer(QString parentId) const
{
    // An empty id would match every record without a parent; a trailing backslash cannot be
    // written as a filter literal. Neither can name a stored order.
    if (parentId.isEmpty() || parentId.endsWith(u'\\'))
        co_return QList<OfferModel>{};
    pb::QueryOptions options = expanded();
    options.filter = pb::filter(u"parent_offer = {:parent}"_s, {{u"parent"_s, parentId}});
    options.sort = u"abschlag_number"_s;
    options.skipTotal = true;
    const auto records = co_await pb().collection(offersCollection).getFullList(options);
    co_return pb::modelsOf<OfferModel>(records);
}

QCoro::Task<std::optional<OfferModel>> OfferRepository::firstWhere(QString expression,
                                                                   pb::FilterParams params) const
{
    pb::QueryOptions options = expanded();
    options.filter = pb::filter(expression, params);
    // Oldest first: if several records match, the earliest created one is returned.
    options.sort = u"created"_s;
    options.skipTotal = true;
    // Page 1 with one item per page is enough, since the callers want one record or none.
    const auto page = co_await pb().collection(offersCollection).getList(1, 1, options);
    if (page.items.isEmpty())
        co_return std::nullopt;
    co_return OfferModel::fromRecord(page.items.first());
}

QCoro::Task<std::optional<OfferModel>> OfferRepository::findByInvoiceNinjaId(QString invoiceNinjaId) const
{
    // As in getByParentOffer: an empty id would match offers that carry no service id, so the
    // lookup ends here without a request.
    if (invoiceNinjaId.isEmpty() || invoiceNinjaId.endsWith(u'\\'))
        co_return std::nullopt;
    pb::FilterParams params{{u"id"_s, invoiceNinjaId}};
    auto found = co_await firstWhere(u"invoice_ninja_id = {:id}"_s, std::move(params));
    co_return found;
}

QCoro::Task<std::optional<OfferModel>> OfferRepository::findPartialInvoice(QString parentId, int number) const
{
    if (parentId.isEmpty() || parentId.endsWith(u'\\'))
        co_return std::nullopt;
    pb::FilterParams params{{u"parent"_s, parentId}, {u"number"_s, number}};
    auto found =
        co_await firstWhere(u"parent_offer = {:parent} && abschlag_number = {:number}"_s, std::move(params));
    co_return found;
}

QCoro::Task<OfferModel> OfferRepository::create(QJsonObject body) const
{
    return createModel<OfferModel>(offersCollection, std::move(body), expanded());
}

QCoro::Task<OfferModel> OfferRepository::update(QString id, QJsonObject body) const
{
    // the server's copy decides, not the caller's
    const auto current = co_await getById(id);
    // A refusal leaves the record untouched, as the write comes after this check. An empty id or a
    // failed read ends the update even earlier, in getById.
    if (current.weighingCheckout)
        throw FormatError(u"Gespeicherte Wiegescheine können nicht verändert werden."_s);
    co_return co_await updateModel<OfferModel>(offersCollection, id, std::move(body), expanded());
}

QCoro::Task<> OfferRepository::remove(QString id) const
{
    const auto current = co_await getById(id);
    if (current.weighingCheckout)
        throw FormatError(u"Gespeicherte Wiegescheine können nicht gelöscht werden."_s);
    co_await pb().collection(offersCollection).remove(id);
}

SignedInUser OfferRepository::signedInUser() const
{
    return SignedInUser::of(pb());
}
