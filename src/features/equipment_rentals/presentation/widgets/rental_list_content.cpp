/*
 * Draws the loaded rentals as cards, narrowed first by the status chip and then by the search
 * text. A chip click goes to the cubit, whose changed signal leads back to render() for the chips
 * and on to showFiltered() for the cards. Typing in the search calls showFiltered() directly, as
 * the chips do not depend on it. The rentals on show are kept in m_shown, so that a tapped row can
 * be traced to its rental.
 */
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/record_navigation.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/shared/presentation/offer_chips.h"
#include "features/shared/routes/paths.h"

#include <array>

using namespace Qt::StringLiterals;

namespace
{

// The chips in their order: none stands for "Alle".
constexpr std::array<std::optional<RentalStatus>, 6> kChipStatuses = {
    std::nullopt,         RentalStatus::pending,   RentalStatus::approved,
    RentalStatus::active, RentalStatus::completed, RentalStatus::rejected,
};

// The counts come from the whole loaded list, so neither the chosen chip nor the search changes
// them: with 12 rentals, 3 of them active, the labels keep 12 and 3.
QString chipLabel(const EquipmentRentalListLoaded &loaded, std::optional<RentalStatus> status)
{
    if (!status)
        return u"Alle (%1)"_s.arg(loaded.rentals.size());
    return u"%1 (%2)"_s.arg(displayName(*status)).arg(loaded.countOf(*status));
}

} // namespace

CardSpec rentalCard(const EquipmentRentalModel &rental)
{
    const auto shades = rentalStatusShades(rental.status);
    CardSpec card;
    // A rental without a client gets the person icon and the title for an unknown client.
    card.avatarIcon = rental.client && rental.client->isCompany ? u"business"_s : u"person"_s;
    card.avatarTint = shades.dark;
    card.title = rental.client ? rental.client->displayName() : u"Unbekannt"_s;
    card.subtitles = {displayName(rental.requestedCategory), rentalPeriodText(rental), rental.fullAddress()};
    // One entry per subtitle in the same order; the category line has no icon name.
    card.subtitleIcons = {QString(), u"calendar_today"_s, u"place"_s};
    card.chips = offerChips(rental.hasQuotation(), rental.hasInvoice());
    card.trailingText = displayName(rental.status);
    card.trailingColor = shades.dark;
    card.trailingPill = true;
    return card;
}

QString rentalPeriodText(const EquipmentRentalModel &rental)
{
    // An invalid date prints as an empty string, so only the dash and the other date would remain.
    return rental.startDate.toString(u"dd.MM.yyyy"_s) + u" - "_s + rental.endDate.toString(u"dd.MM.yyyy"_s);
}

RentalListContent::RentalListContent(std::shared_ptr<EquipmentRentalListCubit> cubit, Router &router,
                                     QWidget *parent)
    : FilteredCardList({u"Vermietungen suchen..."_s, u"Vermietungen"_s, u"description"_s,
                        u"Keine Vermietungen vorhanden"_s},
                       parent),
      m_cubit(std::move(cubit)), m_router(router)
{
    for (const auto &status : kChipStatuses) {
        auto *chip = new FilterChip(status ? displayName(*status) : u"Alle"_s);
        if (status)
            chip->setSelectedColor(rentalStatusTint(*status));
        // Choosing the chosen chip again keeps it chosen; only "Alle" clears the choice.
        connect(chip, &QPushButton::clicked, this, [this, chip, status] {
            // A click on a checked chip would uncheck it, so the check is restored here without
            // relying on the cubit to report a change.
            chip->setChecked(true);
            m_cubit->filterByStatus(status);
        });
        m_chips.append(chip);
    }
    addChipStrip(m_chips);

    connect(this, &FilteredCardList::tapped, this, [this](int row) {
        // Rows count within the filtered list on show, not within all loaded rentals.
        if (row >= 0 && row < m_shown.size())
            open(m_shown.at(row));
    });
    connect(this, &FilteredCardList::queryChanged, this, &RentalListContent::showFiltered);
    connect(m_cubit.get(), &CubitBase::changed, this, &RentalListContent::render);
    render();
}

void RentalListContent::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<EquipmentRentalListLoading>(state)) {
        clearSearch(); // a reload starts with an empty search
        return;
    }
    // In any other state, such as an error, the last chips and cards stay as they are.
    const auto *loaded = std::get_if<EquipmentRentalListLoaded>(&state);
    if (!loaded)
        return;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        // Chips were added in the order of kChipStatuses, so the index fits both lists. Without a
        // filter, the empty status equals the empty filter and checks the first chip; a filter on
        // active checks index 3.
        const auto status = kChipStatuses.at(std::size_t(i));
        m_chips.at(i)->setText(chipLabel(*loaded, status));
        m_chips.at(i)->setAccessibleName(m_chips.at(i)->text());
        m_chips.at(i)->setChecked(loaded->statusFilter == status);
    }
    showFiltered();
}

void RentalListContent::showFiltered()
{
    const auto *loaded = std::get_if<EquipmentRentalListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    // Stored before the rows are built from it, so row numbers and rentals stay in step.
    m_shown = searchRentals(loaded->filteredRentals(), query());
    QList<CardListModel::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto &rental : std::as_const(m_shown))
        rows.append({rental.id, rentalCard(rental)});
    showRows(std::move(rows));
}

void RentalListContent::open(const EquipmentRentalModel &rental)
{
    // Reloads after any return, since the rental may have changed on its page. The callback holds
    // the cubit itself and does not need this widget.
    pushThenReload(m_router, this, paths::equipmentRentals.detail(rental.id), rental, ReloadAfter::AnyReturn,
                   [cubit = m_cubit] { launch(cubit->loadRentals()); });
}
