#pragma once
#include "features/weighing/data/models/transport_order_model.h"

#include <QList>
#include <functional>

#include <QCoro/QCoroTask>

class QWidget;
class WeighingFormCubit;

// "Importierte Transportaufträge": reads the imported orders through the visit's holder, lets the operator
// search and take one. onTaken gets the order after the dialog has closed, and not at all once parent is
// gone; a failed read is told as a notice.
QCoro::Task<> pickTransportOrder(QWidget *parent, WeighingFormCubit &cubit,
                                 std::function<void(TransportOrderModel)> onTaken);
