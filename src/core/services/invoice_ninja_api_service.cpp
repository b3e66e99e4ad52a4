#include "core/services/invoice_ninja_api_service.h"

#include <stdexcept>

InvoiceNinjaApiService::InvoiceNinjaApiService(pb::PbClient &pb) : m_pb(&pb) {}

QCoro::Task<QJsonObject> InvoiceNinjaApiService::post(QString, QJsonObject, QString) const
{
    throw std::runtime_error("Der Rechnungsdienst ist nicht angebunden.");
    co_return {};
}

QCoro::Task<QByteArray> InvoiceNinjaApiService::getBytes(QString) const
{
    throw std::runtime_error("Der Rechnungsdienst ist nicht angebunden.");
    co_return {};
}

bool InvoiceNinjaApiService::isSafeId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            return false;
    return true;
}
