/*
 * Puts the line editor into the step's column, where the stretch below takes spare height and
 * keeps it at the top.
 */
#include "features/offers/presentation/widgets/steps/offer_lines_step.h"

#include "features/offers/presentation/widgets/line_item_editor.h"
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QVBoxLayout>

OfferLinesStep::OfferLinesStep(QWidget *parent) : QWidget(parent), m_editor(new LineItemEditor)
{
    auto *column = offersteps::stepColumn(this);
    column->addWidget(m_editor);
    column->addStretch(1);
}
