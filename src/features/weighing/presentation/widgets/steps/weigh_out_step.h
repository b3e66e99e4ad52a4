#pragma once
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include <QPointer>

class QLabel;

// "2. Fahrzeug nach dem Laden oder Abladen wiegen": the second weight, from it the direction and
// the net weight, the client's prices for that direction, a flat-rate tier when one applies, a
// volume or count for prices by m³ or piece, and the expected amount. Also the correction of a
// completed weighing.
class WeighOutStep : public VisitStep
{
    Q_OBJECT
public:
    explicit WeighOutStep(const VisitStepContext &context, QWidget *parent = nullptr);

    void refresh() override;

private:
    void save();

    QPointer<QLabel> m_weightError, m_directionNotice, m_priceHint, m_noPrice, m_tierNotice, m_expected;
    QPointer<QWidget> m_materialBlock, m_quantityBlock;
};
