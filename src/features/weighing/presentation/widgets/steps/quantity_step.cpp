/*
 * Builds the form for booking a quantity at a listed price without the scale, and sends it as a
 * new booking or as a correction of the current record. The constructor lays out the fields, which
 * write each entry into the shared draft. refresh() then derives the offered prices from the
 * draft's client and direction and fills the material pick, for which the constructor only adds an
 * empty slot. save() works from the draft as well, not from the widgets.
 */
#include "features/weighing/presentation/widgets/steps/quantity_step.h"

#include "core/state/launch.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/segmented_button.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace stepparts;

QuantityStep::QuantityStep(const VisitStepContext &context, QWidget *parent) : VisitStep(context, parent)
{
    // A correction gets no switch, so the mode cannot be changed from within it.
    if (!draft().correcting)
        column()->addWidget(modeSwitch());
    column()->addWidget(headingBlock(u"Menge ohne Fahrzeugwiegung"_s,
                                     u"Materialmenge in Kubikmetern oder Stück erfassen, zum Beispiel 1,5 m³ "
                                     u"Gartenabfall."_s));
    auto *plate = textField(VisitDraft::plate, u"number_plate"_s, u"Kennzeichen / Vorgangsbezeichnung *"_s);
    plate->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (value.toString().trimmed().isEmpty())
            return u"Bitte ausfüllen"_s;
        return std::nullopt;
    }});
    addField(plate);
    addCustomerFields(true);

    auto *direction = new SegmentedButton;
    direction->setAccessibleName(u"Richtung"_s);
    direction->addSegment(u"call_received"_s, displayName(WeighingDirection::intake));
    direction->addSegment(u"call_made"_s, displayName(WeighingDirection::sale));
    direction->setSelected(draft().direction == WeighingDirection::sale ? 1 : 0);
    connect(direction, &SegmentedButton::selectedChanged, this, [this](int index) {
        draft().direction = index == 1 ? WeighingDirection::sale : WeighingDirection::intake;
        // Prices are offered per direction, so the material picked for the other one goes before
        // refresh() offers the new list.
        draft().materialId.reset();
        refresh();
    });
    column()->addWidget(leftAligned(direction));

    column()->addWidget(materialSlot());
    addQuantityField(column());
    if (draft().correcting)
        addReasonField();
    auto *saveButton =
        button(draft().correcting ? u"Korrektur speichern"_s : u"Menge speichern & Auftrag prüfen"_s,
               u"inventory"_s, "filled");
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    setSave(saveButton);
    column()->addWidget(leftAligned(saveButton));
}

void QuantityStep::refresh()
{
    VisitStep::refresh();
    const auto offered = quantityPrices();
    // The context names what the offer hangs on besides the material. For client "c1" it is "c1:"
    // and the direction's name; when either part changes, the pick is made afresh.
    refreshMaterialPick(offered, draft().clientId.value_or(QString()) + u':' + enumName(draft().direction),
                        u"Material *"_s, false);
    if (saveButton())
        saveButton()->setEnabled(chosenPrice(offered).has_value());
}

void QuantityStep::save()
{
    // The offer depends on the current time, so it is worked out again at the click instead of
    // relying on the last refresh(). The form is checked last, only when nothing is running and a
    // price is found.
    const auto price = chosenPrice(quantityPrices());
    if (isBusy() || !price || !form().validate())
        return;
    const auto &texts = draft().texts;
    // The quantity's validator has already refused text that is no number, so the fallback of 0
    // only satisfies the type here.
    const QuantityInput input{.numberPlate = texts[VisitDraft::plate],
                              .clientId = draft().clientId.value_or(QString()),
                              .siteId = draft().siteId.value_or(QString()),
                              .siteText = texts[VisitDraft::site].trimmed(),
                              .materialId = price->id,
                              .quantity = weighingflow::number(texts[VisitDraft::quantity]).value_or(0),
                              .expectedPrice = price->price};
    if (!sendCorrection(input))
        launch(cubit().createQuantity(input));
}
