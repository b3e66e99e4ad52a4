/*
 * Lets the user pick stored receipts and bills them together, with one choice value carried from
 * state to state. Changes copy that choice, edit the copy and publish it as ready, which drops
 * them while a read or a billing runs. Billing goes from ready through sending to billed and then
 * into a fresh load, or back to ready with the error, selection and key kept for a retry.
 */
#include "features/weighing/presentation/cubits/weighing_billing_cubit.h"

#include "core/utils/random_id.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/domain/collective_billing.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace
{
WeighingBillingChoice startChoice()
{
    const QDate today = QDate::currentDate();
    WeighingBillingChoice choice;
    // On the 15th this gives the 8th as first day and the 15th as last.
    choice.first = today.addDays(-7);
    choice.last = today;
    return choice;
}
} // namespace

WeighingBillingCubit::WeighingBillingCubit(std::shared_ptr<WeighingRepository> repository)
    : Cubit<WeighingBillingState>(WeighingBillingLoading{startChoice()}), m_repository(std::move(repository))
{
}

const WeighingBillingChoice &WeighingBillingCubit::choice() const
{
    // The explicit return type keeps this a reference into the current state; a deduced one would
    // return a copy. Copy the result before setting a new state.
    return std::visit([](const auto &state) -> const WeighingBillingChoice & { return state.choice; },
                      state());
}

bool WeighingBillingCubit::busy() const
{
    // Billed counts as busy too, so nothing can be ticked between a stored billing and the end of
    // the reload.
    return !std::holds_alternative<WeighingBillingReady>(state());
}

QList<WeighingRecordModel> WeighingBillingCubit::shown() const
{
    const auto &c = choice();
    return billing::visibleReceipts(c.records, c.clientId, c.first, c.last);
}

void WeighingBillingCubit::setReady(WeighingBillingChoice choice)
{
    setState(WeighingBillingReady{std::move(choice)});
}

QCoro::Task<> WeighingBillingCubit::load()
{
    const auto self = shared_from_this();
    const auto repository = m_repository;
    setState(WeighingBillingLoading{choice()});
    WeighingBillingChoice next = choice();
    try {
        auto records = co_await repository->getBillable();
        std::reverse(records.begin(), records.end()); // newest first: the latest receipt's client leads
        next = choice();
        next.records = std::move(records);
    } catch (const std::exception &error) {
        // After a failed read the earlier records stay; only the error is new.
        next = choice();
        next.error = QString::fromUtf8(error.what());
    }
    setReady(std::move(next));
}

void WeighingBillingCubit::chooseClient(const std::optional<QString> &client)
{
    if (busy())
        return;
    WeighingBillingChoice next = choice();
    next.clientId = client;
    next.selection.clear();
    next.key.reset();
    setReady(std::move(next));
}

void WeighingBillingCubit::setPeriod(QDate first, QDate last)
{
    if (busy() || !first.isValid() || !last.isValid())
        return;
    WeighingBillingChoice next = choice();
    // Days given as the 20th and the 12th become the 12th to the 20th.
    next.first = std::min(first, last);
    next.last = std::max(first, last);
    next.selection.clear();
    next.key.reset();
    setReady(std::move(next));
}

void WeighingBillingCubit::setTicked(const QString &recordId, bool ticked)
{
    if (busy())
        return;
    // This reference and the iterator below point into the state, so both are used up before
    // setReady replaces it.
    const auto &records = choice().records;
    const auto receipt = std::find_if(records.cbegin(), records.cend(),
                                      [&recordId](const WeighingRecordModel &r) { return r.id == recordId; });
    if (receipt == records.cend())
        return;
    WeighingBillingChoice next = choice();
    next.selection = ticked ? billing::tick(next.selection, records, *receipt, next.clientId)
                            : billing::untick(next.selection, *receipt);
    // The state still holds the old selection here. A click that changes nothing keeps the key, so
    // a retry remains the same billing.
    if (next.selection != choice().selection)
        next.key.reset(); // another selection is another billing
    setReady(std::move(next));
}

QCoro::Task<> WeighingBillingCubit::bill()
{
    if (busy() || choice().selection.isEmpty())
        co_return;
    const auto self = shared_from_this();
    const auto repository = m_repository;
    WeighingBillingChoice sending = choice();
    sending.error.clear();
    // A key left by a failed attempt is reused.
    if (!sending.key)
        sending.key = randomRecordId();
    const QString key = *sending.key;
    QStringList ids(sending.selection.cbegin(), sending.selection.cend());
    // QSet has no fixed order; sorting makes a retry send the same list.
    std::sort(ids.begin(), ids.end());
    // The key enters the state before the request, so it is still there after a failure.
    setState(WeighingBillingSending{sending});
    QString failure;
    try {
        const QString offerId = co_await repository->bill(ids, key);
        Q_UNUSED(offerId);
    } catch (const std::exception &) {
        failure = u"Abrechnung nicht bestätigt. Auswahl beibehalten und erneut prüfen: "_s +
                  refusalText(std::current_exception());
    }
    WeighingBillingChoice next = choice();
    if (!failure.isEmpty()) {
        next.error = failure;
        setReady(std::move(next));
        co_return;
    }
    next.selection.clear();
    next.key.reset();
    setState(WeighingBillingBilled{std::move(next)});
    // Billed is left only through this load, which ends in ready.
    co_await load();
}
