#pragma once
#include "features/weighing/data/models/transport_order_model.h"
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include <QPointer>
#include <memory>

class QStringListModel;

// "1. Fahrzeug bei Einfahrt wiegen": plate (with the registered plates offered), client, site,
// the first weight from the scale or typed, a remark; for a fresh visit also the switch to a
// quantity and the takeover of an imported transport order. Also the correction of a weigh-in.
class WeighInStep : public VisitStep
{
    Q_OBJECT
public:
    explicit WeighInStep(const VisitStepContext &context, QWidget *parent = nullptr);

private:
    void onTextEdited(Text text) override;
    void takeOrder(const TransportOrderModel &order);
    void save();

    QPointer<QStringListModel> m_plateModel;
};
