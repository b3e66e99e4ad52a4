#pragma once
// Fields side by side in one line of a form.
#include "core/widgets/form/form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// A line at the end of the form's column; fields added with inLine() sit in it.
QHBoxLayout *fieldLine(Form *form);

// Puts the field into the line (with a fixed width when one is given) and registers it.
template <class F> F *inLine(Form *form, QHBoxLayout *line, F *field, int stretch = 1, int width = -1)
{
    line->addWidget(field, stretch, Qt::AlignTop);
    if (width > 0)
        field->setFixedWidth(width);
    return form->add(field);
}
