/*
 * Wraps a horizontal layout in a plain widget, so the form's column holds the line as one item.
 */
#include "core/widgets/form/field_line.h"

QHBoxLayout *fieldLine(Form *form)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->setAlignment(Qt::AlignTop);
    form->column()->addWidget(row);
    return line;
}
