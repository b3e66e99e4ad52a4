/*
 * Turns a query into a list state. setQuery stores the query and hands over to loadRecords, which
 * gets its records through read; read picks the repository request and narrows a day's answer with
 * keepOfQuery. The loads share one counter, which decides whose answer may become the state.
 * searchWeighings works apart from this path, on whatever list it is given.
 */
#include "features/weighing/presentation/cubits/weighing_list_cubit.h"

#include "core/utils/text_search.h"
#include "features/weighing/data/repositories/weighing_repository.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

int WeighingListLoaded::weighedInCount() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const WeighingRecordModel &r) {
        return r.status == WeighingStatus::weighedIn;
    }));
}

QList<WeighingRecordModel> keepOfQuery(const QList<WeighingRecordModel> &records,
                                       const WeighingListQuery &query)
{
    QList<WeighingRecordModel> kept;
    for (const auto &record : records) {
        if (query.status && record.status != *query.status)
            continue;
        // The time is made local before its date is taken: on a machine two hours ahead of UTC, a
        // weigh-in at 23:30 UTC belongs to the following day.
        if (!query.isYardList() &&
            (!record.weightInTime || record.weightInTime->toLocalTime().date() != query.day))
            continue;
        kept.append(record);
    }
    return kept;
}

QList<WeighingRecordModel> searchWeighings(const QList<WeighingRecordModel> &records, const QString &text)
{
    return keepMatching(records, text, [](const WeighingRecordModel &record) {
        return QStringList{record.numberPlate, record.clientDisplay(), record.materialName.value_or(u"-"_s),
                           record.receiptNumber(), record.orderNumber()};
    });
}

WeighingListCubit::WeighingListCubit(std::shared_ptr<WeighingRepository> repository)
    : Cubit<WeighingListState>(WeighingListInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<QList<WeighingRecordModel>> WeighingListCubit::read(WeighingListQuery query) const
{
    if (query.isYardList()) {
        auto yard = co_await m_repository->getWeighedIn();
        co_return yard;
    }
    const auto day = co_await m_repository->getByDay(query.day);
    co_return keepOfQuery(day, query);
}

QCoro::Task<> WeighingListCubit::loadRecords()
{
    // Holds the cubit until the coroutine ends, even if its last other owner lets go during the
    // request. The cubit must therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    // Two loads in a row hold 1 and 2. If the answer to 1 comes last, 1 no longer equals
    // m_generation, and neither its records nor its error is set.
    const int generation = ++m_generation;
    // The request leaves before the loading face is laid out and painted, not after it.
    auto reading = read(m_query);
    setState(WeighingListLoading{});
    try {
        auto records = co_await std::move(reading);
        if (generation == m_generation)
            setState(WeighingListLoaded{std::move(records)});
    } catch (const std::exception &error) {
        if (generation == m_generation)
            setState(WeighingListError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> WeighingListCubit::setQuery(WeighingListQuery query)
{
    const auto self = shared_from_this();
    // Before the first load m_query already equals the default query, so the test for Initial lets
    // that first call read. After an error the same query returns here too; loadRecords repeats
    // it.
    if (query == m_query && !std::holds_alternative<WeighingListInitial>(state()))
        co_return;
    m_query = query;
    co_await loadRecords();
}
