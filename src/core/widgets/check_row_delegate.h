#pragma once
#include <QStyledItemDelegate>

// For a list of check-box rows: paints as the standard delegate does; a left click anywhere on a
// checkable row, the drawn box included, and Space or Select on the current row tick and untick
// it. The style sheet's item padding moves the box's hit area away from where the box is drawn,
// so the box alone is no target to rely on; the whole row is, as in a check-box list tile.
class CheckRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
