#include "features/equipment_rentals/presentation/pages/equipment_rental_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "features/shared/routes/paths.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EquipmentRentalListPage::EquipmentRentalListPage(std::shared_ptr<EquipmentRentalListCubit> cubit,
                                                 Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Vermietung"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Vermietung"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    layout->addWidget(bar);

    m_content = new RentalListContent(m_cubit, m_router);
    m_panel = new StatePanel(m_content);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    auto *fab = new ExtendedFab(u"add"_s, u"Neue Vermietung"_s, this);
    connect(fab, &QPushButton::clicked, this, &EquipmentRentalListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentRentalListPage::render);
    render();
}

void EquipmentRentalListPage::reload()
{
    launch(m_cubit->loadRentals());
}

void EquipmentRentalListPage::openNew()
{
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
