#pragma once
#include "features/weighing/data/models/transport_order_model.h"

#include <QList>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

class QWidget;
class WeighingRepository;

// "Importierte Transportaufträge": reads the imported orders, lets the operator search and take
// one. onTaken gets the order after the dialog has closed, and not at all once parent is gone; a
// failed read is told as a notice.
QCoro::Task<> pickTransportOrder(QWidget *parent, std::shared_ptr<WeighingRepository> weighings,
                                 std::function<void(TransportOrderModel)> onTaken);
