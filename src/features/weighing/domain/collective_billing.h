#pragma once
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The receipts waiting for a collective billing and what the billing picks among them.
namespace billing
{

struct ClientEntry {
    QString id;
    QString label;
    bool operator==(const ClientEntry &) const = default;
};

// The weighings one receipt covers: the ids the receipt names, or the record alone.
QStringList receiptRecordIds(const WeighingRecordModel &record);
// One entry per client, in the order of each client's first receipt; labelled with the display
// name of that client's last receipt in the list ("-" when that one carries no client).
QList<ClientEntry> clientsOf(const QList<WeighingRecordModel> &records);
// The receipts of the client (none: those without client) weighed in from the local day first to
// the local day last, both included; in the list's order.
QList<WeighingRecordModel> visibleReceipts(const QList<WeighingRecordModel> &records,
                                           const std::optional<QString> &client, QDate first, QDate last);
// Ticking a receipt selects every weighing it covers that is a receipt of the client.
QSet<QString> tick(QSet<QString> selection, const QList<WeighingRecordModel> &records,
                   const WeighingRecordModel &receipt, const std::optional<QString> &client);
QSet<QString> untick(QSet<QString> selection, const WeighingRecordModel &receipt);
// The selected receipts' quantity × net unit price × (1 + VAT), unrounded.
double estimatedGross(const QList<WeighingRecordModel> &records, const QSet<QString> &selection);

} // namespace billing
