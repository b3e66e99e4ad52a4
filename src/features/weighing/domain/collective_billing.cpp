/*
 * Picks the receipts for a collective bill and estimates its amount. Nothing is kept between
 * calls: the selection is a set of record ids that tick and untick take and return changed. One
 * receipt can cover several weighings, so both go through receiptRecordIds and move all its
 * records together.
 */
#include "features/weighing/domain/collective_billing.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace billing
{

QStringList receiptRecordIds(const WeighingRecordModel &record)
{
    const auto receipt = record.receipt();
    QStringList ids = receipt ? receipt->recordIds : QStringList();
    // A record without a receipt, or with one that lists no records, stands for itself, so the
    // result is never empty.
    if (ids.isEmpty())
        ids.append(record.id);
    return ids;
}

QList<ClientEntry> clientsOf(const QList<WeighingRecordModel> &records)
{
    QList<ClientEntry> entries;
    for (const auto &record : records) {
        if (!record.client)
            continue;
        const QString label = record.expandedClient ? record.expandedClient->displayName() : u"-"_s;
        // A linear search keeps the clients in the order they first appear.
        const auto known = std::find_if(entries.begin(), entries.end(),
                                        [&record](const ClientEntry &e) { return e.id == *record.client; });
        if (known == entries.end())
            entries.append({*record.client, label});
        else
            known->label = label; // the last receipt's name
    }
    return entries;
}

QList<WeighingRecordModel> visibleReceipts(const QList<WeighingRecordModel> &records,
                                           const std::optional<QString> &client, QDate first, QDate last)
{
    QList<WeighingRecordModel> shown;
    for (const auto &record : records) {
        // Two absent clients compare equal, so passing no client shows the receipts without one,
        // not those of all clients.
        if (record.client != client || !record.weightInTime)
            continue;
        // Compared as local days, both ends included: equal first and last give one day.
        const QDate day = record.weightInTime->toLocalTime().date();
        if (day >= first && day <= last)
            shown.append(record);
    }
    return shown;
}

QSet<QString> tick(QSet<QString> selection, const QList<WeighingRecordModel> &records,
                   const WeighingRecordModel &receipt, const std::optional<QString> &client)
{
    for (const QString &id : receiptRecordIds(receipt)) {
        // Ids that are not in the list, or belong to another client, are left out of the
        // selection.
        const bool billable = std::any_of(records.begin(), records.end(), [&](const WeighingRecordModel &r) {
            return r.id == id && r.client == client;
        });
        if (billable)
            selection.insert(id);
    }
    return selection;
}

QSet<QString> untick(QSet<QString> selection, const WeighingRecordModel &receipt)
{
    // Removes without looking at the list, so ids that have since left it go too.
    for (const QString &id : receiptRecordIds(receipt))
        selection.remove(id);
    return selection;
}

double estimatedGross(const QList<WeighingRecordModel> &records, const QSet<QString> &selection)
{
    double sum = 0;
    for (const auto &record : records)
        if (selection.contains(record.id) && record.priceSnapshot) {
            const auto &line = *record.priceSnapshot;
            // The tax rate is in percent: 2 units at 50 net with 19 percent give 2 * 50 * 1.19 =
            // 119. The sum is not rounded.
            sum += line.quantity * line.unitPriceNet * (1 + line.taxRate / 100);
        }
    return sum;
}

} // namespace billing
