#pragma once
#include "core/pocketbase/record_model.h"

#include <QHash>
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace pb
{

// The expanded relations of a long list repeat (thousands of bookings, fifty clients): each related
// record is read into its model once per list and copied from then on. A record is known by its
// collection, id and change time, so a changed one is read again.
class RelatedModels
{
public:
    template <class Model, class Read> Model read(const RecordModel &record, Read &&readModel)
    {
        auto &slot = m_models[std::type_index(typeid(Model))];
        if (!slot)
            slot = std::make_shared<QHash<QString, Model>>();
        auto &models = *static_cast<QHash<QString, Model> *>(slot.get());
        const QString key = record.collectionId() + u'/' + record.id() + u'@' + record.updated();
        if (const auto found = models.constFind(key); found != models.cend())
            return *found;
        Model model = readModel(record);
        models.insert(key, model);
        return model;
    }
    template <class Model> Model read(const RecordModel &record)
    {
        return read<Model>(record, [](const RecordModel &r) { return Model::fromRecord(r); });
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_models;
};

// Reads with `related` when there is one, else straight.
template <class Model> Model readRelated(const RecordModel &record, RelatedModels *related)
{
    return related ? related->read<Model>(record) : Model::fromRecord(record);
}

} // namespace pb
