/*
 * Shows the rental list by turning the cubit's state into one face of a panel: loading, error,
 * content or blank. The cubit is shared with the list content, which draws chips and cards from
 * the same state, so a reload asked for here reaches both through the changed signal.
 */
#include "features/equipment_rentals/presentation/pages/equipment_rental_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "features/shared/routes/paths.h"

using namespace Qt::StringLiterals;

EquipmentRentalListPage::EquipmentRentalListPage(std::shared_ptr<EquipmentRentalListCubit> cubit,
                                                 Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this, {.title = u"Vermietung"_s, .addLabel = u"Neue Vermietung"_s}, [this] { reload(); },
        [this] { openNew(); });
    m_content = new RentalListContent(m_cubit, m_router);
    m_panel = frame->setFacedList({}, m_content);

    // The content connected to this signal in its own constructor, so on a loaded state its cards
    // are rebuilt before the panel turns to them.
    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentRentalListPage::render);
    // The signal reports only later changes, so the state the cubit already holds is drawn here.
    render();
}

void EquipmentRentalListPage::reload()
{
    launch(m_cubit->loadRentals());
}

void EquipmentRentalListPage::openNew()
{
    // The list is read again only when the form has saved; leaving it without saving keeps the
    // present list.
    pushThenReload(m_router, this, paths::equipmentRentals.create(), {}, ReloadAfter::Save,
                   [this] { reload(); });
}

void EquipmentRentalListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<EquipmentRentalListLoading>(state))
        m_panel->showLoading();
    else if (const auto *error = std::get_if<EquipmentRentalListError>(&state))
        m_panel->showError(error->message);
    else if (std::holds_alternative<EquipmentRentalListLoaded>(state))
        m_panel->showContent();
    else
        m_panel->showEmpty(QString(), QString());
}
