#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class WeighingRepository;

// What the weighings tab asks the server for: the yard list (weighed in, of every day), or one
// local day's weighings, of one status or all.
struct WeighingListQuery {
    std::optional<WeighingStatus> status = WeighingStatus::weighedIn; // none: every status
    QDate day = QDate::currentDate();                                 // ignored for the yard list
    bool isYardList() const { return status == WeighingStatus::weighedIn; }
    bool operator==(const WeighingListQuery &) const = default;
};

struct WeighingListInitial {
    bool operator==(const WeighingListInitial &) const = default;
};
struct WeighingListLoading {
    bool operator==(const WeighingListLoading &) const = default;
};
struct WeighingListLoaded {
    QList<WeighingRecordModel> records; // of the query, in the repository's order
    int weighedInCount() const;
    bool operator==(const WeighingListLoaded &) const = default;
};
struct WeighingListError {
    QString message;
    bool operator==(const WeighingListError &) const = default;
};

using WeighingListState =
    std::variant<WeighingListInitial, WeighingListLoading, WeighingListLoaded, WeighingListError>;

// The records of a day's read that belong to the query: of its status (all without one), and with
// a weigh-in on that local calendar day; a record without weigh-in time lies on no day.
QList<WeighingRecordModel> keepOfQuery(const QList<WeighingRecordModel> &records,
                                       const WeighingListQuery &query);

// What the search keeps: all for an empty text; otherwise the records whose plate, client,
// material ("-" without one), receipt number or order number contains the text, ignoring case.
QList<WeighingRecordModel> searchWeighings(const QList<WeighingRecordModel> &records, const QString &text);

// The weighings tab's records. Each query is read with a server filter (the yard list by status,
// a day by its weigh-in range), never by reading the whole history.
class WeighingListCubit : public Cubit<WeighingListState>
{
    Q_OBJECT
public:
    explicit WeighingListCubit(std::shared_ptr<WeighingRepository> repository);

    const WeighingListQuery &query() const { return m_query; }
    // Reads the present query again. Only the last load started sets its result: an older day's
    // answer that comes late is dropped.
    QCoro::Task<> loadRecords();
    // A new query and its read; the same query again reads nothing.
    QCoro::Task<> setQuery(WeighingListQuery query);

private:
    QCoro::Task<QList<WeighingRecordModel>> read(WeighingListQuery query) const;

    std::shared_ptr<WeighingRepository> m_repository;
    WeighingListQuery m_query;
    int m_generation = 0;
};
