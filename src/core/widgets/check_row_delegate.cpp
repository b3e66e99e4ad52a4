/*
 * Toggles the check state of an enabled, checkable row on a left release inside its rectangle or
 * on Space or Select. The base delegate's handling is not called, so a click on the drawn box
 * toggles once, not twice.
 */
#include "core/widgets/check_row_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

bool CheckRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) ||
        !(option.state & QStyle::State_Enabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        // the press is left to the view, which makes the row current for the keyboard
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // A partially checked row counts as unchecked and becomes checked. The model's answer is
    // passed on, so a refused change is reported as unhandled.
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
