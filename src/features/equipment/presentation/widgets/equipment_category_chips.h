#pragma once
#include <QList>
#include <QScrollArea>
#include <memory>

class EquipmentListCubit;
class FilterChip;
class QHBoxLayout;

// One sideways-scrolling line of chips over a loaded equipment list: "Alle (n)", then each
// category that has items with its count over the whole list, whatever is selected. Choosing a
// chip filters the list state holder by it.
class EquipmentCategoryChips : public QScrollArea
{
    Q_OBJECT
public:
    explicit EquipmentCategoryChips(std::shared_ptr<EquipmentListCubit> cubit, QWidget *parent = nullptr);

    // Rebuilds the chips from the holder's loaded state; other states leave them as they are.
    void refresh();
    QList<FilterChip *> chips() const { return m_chips; }

private:
    std::shared_ptr<EquipmentListCubit> m_cubit;
    QHBoxLayout *m_line;
    QList<FilterChip *> m_chips;
};
