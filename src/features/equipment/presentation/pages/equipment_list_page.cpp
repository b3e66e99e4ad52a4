#include "features/equipment/presentation/pages/equipment_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

EquipmentListPage::EquipmentListPage(std::shared_ptr<EquipmentListCubit> cubit, Router &router,
                                     MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Geräte"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Geräte"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    m_tabs = bar->tabBar();
    const QColor tabIcon = AppTheme::scheme().onSurfaceVariant;
    m_tabs->addTab(Icons::icon(u"list"_s, tabIcon), u"Liste"_s);
    m_tabs->addTab(Icons::icon(u"map"_s, tabIcon), u"Karte"_s);
    m_tabs->addTab(Icons::icon(u"view_week"_s, tabIcon), u"Zeitplan"_s);
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *searchRow = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new SearchField(u"Geräte suchen..."_s);
    searchLayout->addWidget(m_search);
    bodyLayout->addWidget(searchRow);

    // One line of chips that scrolls sideways when the window is narrow.
    auto *chipStrip = new QWidget;
    m_chipLine = new QHBoxLayout(chipStrip);
    m_chipLine->setContentsMargins(16, 0, 16, 0);
    m_chipLine->setSpacing(8);
    m_chipLine->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chipStrip);
    chipScroll->setFixedHeight(FilterChip(u"Alle"_s).sizeHint().height() + 24);
    bodyLayout->addWidget(chipScroll);

    m_views = new QStackedWidget;
    m_list = new EquipmentListContent([this](const EquipmentModel &item) { openItem(item); });
    m_views->addWidget(m_list);
    m_map = new EquipmentMapContent(std::move(mapSettings),
                                    [this](const ConstructionSiteModel &site) { openSite(site); });
    m_views->addWidget(m_map);
    auto *later = new QLabel(u"Diese Seite folgt in Kürze."_s);
    later->setAccessibleName(later->text());
    later->setContentsMargins(16, 16, 16, 16);
    later->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_views->addWidget(later);
    bodyLayout->addWidget(m_views, 1);

    m_panel = new StatePanel(body);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neues Gerät"_s, this);
    connect(fab, &QPushButton::clicked, this, &EquipmentListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentListPage::render);
    render();
}

void EquipmentListPage::reload()
{
    launch(m_cubit->loadEquipment());
}

void EquipmentListPage::openNew()
{
    pushThenReload(m_router, this, u"/equipment/new"_s, {}, ReloadAfter::Save, [this] { reload(); });
}

void EquipmentListPage::openItem(const EquipmentModel &item)
{
    pushThenReload(m_router, this, u"/equipment/%1"_s.arg(item.id), item, ReloadAfter::AnyReturn,
                   [this] { reload(); });
}

void EquipmentListPage::openSite(const ConstructionSiteModel &site)
{
    m_router.push(u"/construction-sites/%1"_s.arg(site.id), site);
}

void EquipmentListPage::rebuildChips()
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    // Later: the chip being clicked may be the one that asked for this.
    for (auto *chip : std::as_const(m_chips)) {
        m_chipLine->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();

    const auto addChip = [this](const QString &text, bool selected,
                                std::optional<EquipmentCategory> category) {
        auto *chip = new FilterChip(text);
        chip->setChecked(selected);
        // Choosing the chosen chip again keeps it chosen; only "Alle" clears the choice.
        connect(chip, &QPushButton::clicked, this, [this, chip, category] {
            chip->setChecked(true);
            m_cubit->filterByCategory(category);
        });
        m_chipLine->insertWidget(m_chipLine->count() - 1, chip);
        m_chips.append(chip);
    };
    addChip(u"Alle (%1)"_s.arg(loaded->equipment.size()), !loaded->selectedCategory, std::nullopt);
    for (const auto category : enumValues<EquipmentCategory>()) {
        const auto count =
            std::count_if(loaded->equipment.cbegin(), loaded->equipment.cend(),
                          [category](const EquipmentModel &item) { return item.category == category; });
        if (count > 0)
            addChip(u"%1 (%2)"_s.arg(displayName(category)).arg(count), loaded->selectedCategory == category,
                    category);
    }
}

void EquipmentListPage::showFiltered()
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    m_shown = searchEquipment(loaded->filteredEquipment(), m_query);
    m_list->setEquipment(m_shown);
    m_map->setEquipment(m_shown);
}

void EquipmentListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<EquipmentListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<EquipmentListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<EquipmentListLoaded>(state)) {
        rebuildChips();
        showFiltered();
        m_panel->showContent();
    } else {
        m_panel->showEmpty(QString(), QString());
    }
}
