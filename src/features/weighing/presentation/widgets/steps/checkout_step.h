#pragma once
#include "features/weighing/presentation/widgets/steps/visit_step.h"

#include <QPointer>

class QComboBox;
class QLabel;

// "3. Abrechnung prüfen": the visit's weighings with their lines, the sums, the payment method and
// for cash the amount given with its change; then the receipt is stored.
class CheckoutStep : public VisitStep
{
    Q_OBJECT
public:
    explicit CheckoutStep(const VisitStepContext &context, QWidget *parent = nullptr);

    void refresh() override;

private:
    void save();

    bool m_built = false;
    QPointer<QComboBox> m_payment;
    QPointer<QWidget> m_cashBlock;
    QPointer<QLabel> m_change;
};
