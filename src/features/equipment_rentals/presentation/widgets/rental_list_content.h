#pragma once
#include "core/constants/enums.h"
#include "core/theme/status_colors.h"
#include "core/widgets/card_content.h"
#include "core/widgets/filtered_card_list.h"
#include "features/equipment_rentals/data/models/equipment_rental_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class EquipmentRentalListCubit;
class FilterChip;
class Router;

// The card of one rental.
CardSpec rentalCard(const EquipmentRentalModel &rental);
// "01.05.2024 - 03.05.2024".
QString rentalPeriodText(const EquipmentRentalModel &rental);

// The loaded rentals of its list holder: a search field, one chip per status with its count and
// the cards. A reload empties the search; choosing a chip keeps it. A tap opens the rental and,
// once that page has closed, reloads the holder. The host shows the holder's other faces.
class RentalListContent : public FilteredCardList
{
    Q_OBJECT
public:
    RentalListContent(std::shared_ptr<EquipmentRentalListCubit> cubit, Router &router,
                      QWidget *parent = nullptr);

    // "Alle", "Ausstehend", "Genehmigt", "Aktiv", "Abgeschlossen", "Abgelehnt", each with its count.
    QList<FilterChip *> statusChips() const { return m_chips; }
    const QList<EquipmentRentalModel> &shownRentals() const { return m_shown; }

private:
    void render();
    void showFiltered();
    void open(const EquipmentRentalModel &rental);

    std::shared_ptr<EquipmentRentalListCubit> m_cubit;
    Router &m_router;
    QList<EquipmentRentalModel> m_shown;
    QList<FilterChip *> m_chips;
};
