#pragma once
#include "core/state/cubit.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class WeighingRepository;

// What the collective billing shows in every state: the receipts read, the client and period
// chosen, the ticked weighings and the key of their billing.
struct WeighingBillingChoice {
    QList<WeighingRecordModel> records; // newest first
    std::optional<QString> clientId;
    QDate first;
    QDate last;
    QSet<QString> selection;
    std::optional<QString> key;
    QString error; // the last failure; cleared when a billing starts
    bool operator==(const WeighingBillingChoice &) const = default;
};

struct WeighingBillingLoading {
    WeighingBillingChoice choice;
    bool operator==(const WeighingBillingLoading &) const = default;
};
struct WeighingBillingReady {
    WeighingBillingChoice choice;
    bool operator==(const WeighingBillingReady &) const = default;
};
struct WeighingBillingSending {
    WeighingBillingChoice choice;
    bool operator==(const WeighingBillingSending &) const = default;
};
// The offer draft is stored; the receipts are read again right after.
struct WeighingBillingBilled {
    WeighingBillingChoice choice;
    bool operator==(const WeighingBillingBilled &) const = default;
};

using WeighingBillingState =
    std::variant<WeighingBillingLoading, WeighingBillingReady, WeighingBillingSending, WeighingBillingBilled>;

// "Sammelabrechnung": the stored receipts of one client and period, ticked and billed together in
// one offer draft. One billing key belongs to one selection: a retry after a failure sends the
// same key with the same ids, any change of the selection makes the next attempt a new billing.
// Starts loading, over the last seven days; every choice is ignored while busy().
class WeighingBillingCubit : public Cubit<WeighingBillingState>
{
    Q_OBJECT
public:
    explicit WeighingBillingCubit(std::shared_ptr<WeighingRepository> repository);

    QCoro::Task<> load();
    void chooseClient(const std::optional<QString> &client);
    // Either order; an invalid day is ignored.
    void setPeriod(QDate first, QDate last);
    // As a click on the receipt's box: a receipt ticks every weighing it covers.
    void setTicked(const QString &recordId, bool ticked);
    // Nothing without a selection.
    QCoro::Task<> bill();

    bool busy() const;
    const WeighingBillingChoice &choice() const;
    // The receipts of the chosen client and period.
    QList<WeighingRecordModel> shown() const;

private:
    void setReady(WeighingBillingChoice choice);

    std::shared_ptr<WeighingRepository> m_repository;
};
