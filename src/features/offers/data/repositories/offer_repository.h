#pragma once
#include "core/pocketbase/filter.h"
#include "core/pocketbase/repository_base.h"
#include "features/shared/data/models/offer_model.h"
#include "features/shared/data/models/signed_in_user.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

// Data access on offers. Keeps the session's record-server client; no work at construction and
// no cache. Every read and write except delete expands client and construction site. Failures of
// the client reach the caller unchanged.
class OfferRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Newest voucher date first.
    QCoro::Task<QList<OfferModel>> getAll() const;
    // An empty id fails without a request.
    QCoro::Task<OfferModel> getById(QString id) const;
    // The partial and final invoices of an order, by abschlag_number ascending.
    QCoro::Task<QList<OfferModel>> getByParentOffer(QString parentId) const;
    // The record that names this document of the invoicing service, if any.
    QCoro::Task<std::optional<OfferModel>> findByInvoiceNinjaId(QString invoiceNinjaId) const;
    // The partial invoice of that order with that number, if any.
    QCoro::Task<std::optional<OfferModel>> findPartialInvoice(QString parentId, int number) const;
    QCoro::Task<OfferModel> create(QJsonObject body) const;
    // Both read the stored record first and refuse a weighing receipt with a FormatError,
    // before any write goes out.
    QCoro::Task<OfferModel> update(QString id, QJsonObject body) const;
    QCoro::Task<> remove(QString id) const;
    // The signed-in user's id and role; both empty while nobody is signed in.
    SignedInUser signedInUser() const;

private:
    QCoro::Task<std::optional<OfferModel>> firstWhere(QString expression, pb::FilterParams params) const;
};
