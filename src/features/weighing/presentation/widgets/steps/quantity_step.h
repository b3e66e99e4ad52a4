#pragma once
#include "features/weighing/presentation/widgets/steps/visit_step.h"

// "Menge ohne Fahrzeugwiegung": a quantity in m³ or pieces at a price of the client and direction,
// booked without the scale. Also the correction of such a booking.
class QuantityStep : public VisitStep
{
    Q_OBJECT
public:
    explicit QuantityStep(const VisitStepContext &context, QWidget *parent = nullptr);

    void refresh() override;

private:
    void save();
};
