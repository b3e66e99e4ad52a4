#pragma once
#include "core/pocketbase/page_reader.h"
#include "core/pocketbase/pb_client.h"
#include "core/pocketbase/related_models.h"
#include "core/state/serial_work.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace pb
{

// Every record of a list read into its model, in the list's order.
template <class Model> QList<Model> modelsOf(const QList<RecordModel> &records)
{
    QList<Model> models;
    models.reserve(records.size());
    for (const auto &record : records)
        models.append(Model::fromRecord(record));
    return models;
}

// A full list read into models page by page: each page is made into models on the worker
// (SerialWork) while the pages after it are still on their way, so that the models are ready soon
// after the last page is and the main thread only takes the pages off the network. A model that
// reads expanded relations through RelatedModels reads each related record once per list. What is
// made belongs to the worker's jobs until the wait for them has ended, and outlives an abandoned read.
template <class Model>
QCoro::Task<QList<Model>> fullListOf(PbClient &client, QString collection, QueryOptions options)
{
    struct Made {
        QList<Model> models;
        RelatedModels related;
    };
    auto made = std::make_shared<Made>();
    SerialWork work;
    std::function<void(QList<RecordModel> &&)> take = [&work, made](QList<RecordModel> &&page) {
        work.add([made, records = std::move(page)] {
            // no reserve per page: growing by a page each time would move every model made so far
            for (const auto &record : records) {
                if constexpr (requires { Model::fromRecord(record, &made->related); })
                    made->models.append(Model::fromRecord(record, &made->related));
                else
                    made->models.append(Model::fromRecord(record));
            }
        });
    };
    co_await forEachPage(client, std::move(collection), std::move(options), std::move(take));
    co_await finishedWork(client, work.done());
    QList<Model> models = std::move(made->models);
    co_return models;
}

} // namespace pb

// What every record repository starts from: the session's record-server client, kept as given;
// a repository does no work at construction.
class RepositoryBase
{
public:
    explicit RepositoryBase(pb::PbClient &pb) : m_pb(&pb) {}

protected:
    pb::PbClient &pb() const { return *m_pb; }

    // A write whose answer is read into the repository's model.
    template <class Model>
    QCoro::Task<Model> createModel(QString collection, QJsonObject body, pb::QueryOptions options = {}) const
    {
        const auto record = co_await pb().collection(collection).create(body, options);
        co_return Model::fromRecord(record);
    }
    template <class Model>
    QCoro::Task<Model> updateModel(QString collection, QString id, QJsonObject body,
                                   pb::QueryOptions options = {}) const
    {
        const auto record = co_await pb().collection(collection).update(id, body, options);
        co_return Model::fromRecord(record);
    }

private:
    pb::PbClient *m_pb;
};
