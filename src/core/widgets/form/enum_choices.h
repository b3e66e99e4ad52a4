#pragma once
// The items of a choice among the values of a record enumeration.
#include "core/constants/enums.h"
#include "core/widgets/form/dropdown_form_field.h"

#include <QList>

// Every value in its order, by its wire string with its German name.
template <RecordEnum E> QList<DropdownItem> enumChoices()
{
    QList<DropdownItem> items;
    for (const E value : enumValues<E>())
        items.append({wireString(value), displayName(value)});
    return items;
}
