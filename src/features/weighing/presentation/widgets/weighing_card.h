#pragma once
#include "core/constants/enums.h"
#include "core/widgets/card_content.h"
#include "features/weighing/data/models/weighing_record_model.h"

#include <QColor>
#include <QString>

// The look of a weighing's status: its badge text and colour.
struct WeighingStatusLook {
    QString text;
    QColor color;
};
WeighingStatusLook weighingStatusLook(WeighingStatus status);

// One weighing as a card of the weighings tab.
CardSpec weighingCard(const WeighingRecordModel &record);
