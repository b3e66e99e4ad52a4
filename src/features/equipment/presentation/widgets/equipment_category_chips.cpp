/*
 * Shows a scrolling row of category chips built from the cubit's loaded list, and sends a click
 * back as the new filter. It does not listen to the cubit itself: its owner has to call refresh
 * after a change.
 */
#include "features/equipment/presentation/widgets/equipment_category_chips.h"

#include "core/widgets/filter_chip.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

EquipmentCategoryChips::EquipmentCategoryChips(std::shared_ptr<EquipmentListCubit> cubit, QWidget *parent)
    : QScrollArea(parent), m_cubit(std::move(cubit))
{
    auto *strip = new QWidget;
    m_line = new QHBoxLayout(strip);
    m_line->setContentsMargins(16, 0, 16, 0);
    m_line->setSpacing(8);
    // This stretch stays the last entry and keeps the chips to the left.
    m_line->addStretch();
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(strip);
    // Measured on a temporary chip, so the height is right before the first refresh has made any.
    setFixedHeight(FilterChip(u"Alle"_s).sizeHint().height() + 24);
}

void EquipmentCategoryChips::refresh()
{
    const auto *loaded = std::get_if<EquipmentListLoaded>(&m_cubit->state());
    if (!loaded)
        return;
    // Later: the chip being clicked may be the one that asked for this.
    for (auto *chip : std::as_const(m_chips)) {
        // deleteLater acts once control is back in the event loop, so the old chip is taken out
        // and hidden now; otherwise it would show beside its replacement.
        m_line->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();

    const auto addChip = [this](const QString &text, bool selected,
                                std::optional<EquipmentCategory> category) {
        auto *chip = new FilterChip(text);
        // Setting the check mark in code does not emit clicked, so a rebuild does not trigger the
        // filter again.
        chip->setChecked(selected);
        // Choosing the chosen chip again keeps it chosen; only "Alle" clears the choice.
        connect(chip, &QPushButton::clicked, this, [this, chip, category] {
            chip->setChecked(true);
            m_cubit->filterByCategory(category);
        });
        // Inserts before the stretch: with the stretch alone the count is 1 and the index 0, then
        // 1, and so on.
        m_line->insertWidget(m_line->count() - 1, chip);
        m_chips.append(chip);
    };
    // The numbers count the full list, not the filtered one, so choosing a category does not
    // change them.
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
