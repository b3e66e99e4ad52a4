#pragma once
#include "core/constants/enums.h"
#include "core/state/cubit.h"
#include "features/equipment/data/models/equipment_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include <QCoro/QCoroTask>

class EquipmentRepository;

struct EquipmentListInitial {
    bool operator==(const EquipmentListInitial &) const = default;
};
struct EquipmentListLoading {
    bool operator==(const EquipmentListLoading &) const = default;
};
struct EquipmentListLoaded {
    EquipmentListLoaded() = default;
    // A fresh load comes without a category.
    EquipmentListLoaded(QList<EquipmentModel> items, std::optional<EquipmentCategory> category = std::nullopt)
        : equipment(std::move(items)), selectedCategory(category)
    {
    }

    QList<EquipmentModel> equipment;                   // by equipment number
    std::optional<EquipmentCategory> selectedCategory; // none: all
    // The items of the chosen category, in list order; all without one.
    QList<EquipmentModel> filteredEquipment() const;
    bool operator==(const EquipmentListLoaded &) const = default;
};
struct EquipmentListError {
    QString message;
    bool operator==(const EquipmentListError &) const = default;
};

using EquipmentListState =
    std::variant<EquipmentListInitial, EquipmentListLoading, EquipmentListLoaded, EquipmentListError>;

// What the search keeps of the given items: all for an empty query; otherwise those whose name,
// else equipment number, else category label, lower-cased, contains the lower-cased query.
QList<EquipmentModel> searchEquipment(const QList<EquipmentModel> &equipment, const QString &query);

// The whole equipment stock with one optional category filter, and deleting an item.
class EquipmentListCubit : public Cubit<EquipmentListState>
{
    Q_OBJECT
public:
    explicit EquipmentListCubit(std::shared_ptr<EquipmentRepository> repository);

    // Every load ends with no category chosen.
    QCoro::Task<> loadEquipment();
    // Only on a loaded list; no request.
    void filterByCategory(std::optional<EquipmentCategory> category);
    // Waits for the server: none when the item is gone, otherwise the text to show (the state is
    // then the error). A list that was loaded is read again afterwards; a never-loaded one (a
    // detail page's) has nothing to refresh.
    QCoro::Task<std::optional<QString>> deleteEquipment(QString id);

private:
    std::shared_ptr<EquipmentRepository> m_repository;
    bool m_listed = false; // loadEquipment ran at least once
};
