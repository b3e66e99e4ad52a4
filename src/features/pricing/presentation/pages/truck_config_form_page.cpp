/*
 * Builds the form for one truck configuration and saves it. The start values, taken from the given
 * record or left at their defaults, go into the binding, which lays out the fields and later reads
 * them back as one struct for the cubit's create or update. State changes of the cubit lead to
 * render(), which passes the state, the form and the button on together.
 */
#include "features/pricing/presentation/pages/truck_config_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/truck_config_form_cubit.h"
#include "features/pricing/presentation/widgets/decimal_field.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TruckConfigFormPage::TruckConfigFormPage(std::shared_ptr<TruckConfigFormCubit> cubit, Router &router,
                                         std::optional<TruckConfigurationModel> truck, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_truck(std::move(truck))
{
    const QString title = m_truck ? u"LKW-Konfiguration bearbeiten"_s : u"Neue LKW-Konfiguration"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    using V = TruckConfigurationFormValues;
    // isEditing() can be asked this early because the initialiser list has already set m_truck.
    const FieldCodec<double> amount = amountCodec(isEditing());
    // The member pointer names the double a field reads and writes, so key and member are given
    // side by side and must belong together. Each field made here also gets the required check.
    const auto decimal = [&amount](double V::*member, const QString &key, const QString &label,
                                   const QString &icon, const QString &unit) {
        // The factory copies the texts, so it does not depend on the arguments of this call.
        return boundField(
                   member, [=] { return makeDecimalField(key, label, icon, unit); }, amount)
            .check(requiredValidator());
    };
    // The id is left out of the form values, and save() takes it from m_truck. V{} leaves a new
    // configuration at the defaults of the struct.
    m_binding = FormBinding<V>(m_truck ? V{.name = m_truck->name,
                                           .identifier = m_truck->identifier,
                                           .hourlyRate = m_truck->hourlyRate,
                                           .payloadTons = m_truck->payloadTons,
                                           .totalWeightTons = m_truck->totalWeightTons,
                                           .mautPerKm = m_truck->mautPerKm}
                                       : V{});
    m_form = m_binding.form();
    QVBoxLayout *column = m_form->column();
    m_binding.place({
        textField(
            &V::name, u"name"_s,
            {.label = u"Name"_s, .hint = u"z.B. 2-Achser, 3-Achser"_s, .prefixIcon = u"local_shipping"_s})
            .check(requiredValidator()),
        textField(&V::identifier, u"identifier"_s,
                  {.label = u"Kennung"_s, .hint = u"z.B. 2AX, 3AX"_s, .prefixIcon = u"tag"_s})
            .check(requiredValidator()),
        heading(u"Stundensatz"_s),
        decimal(&V::hourlyRate, u"hourlyRate"_s, u"Stundenpreis"_s, u"euro"_s, u"€/Std."_s),
        heading(u"Maut"_s),
        decimal(&V::mautPerKm, u"mautPerKm"_s, u"Maut pro km"_s, u"toll"_s, u"€/km"_s),
        heading(u"Gewichtsdaten"_s),
        sideBySide(
            {boundField(
                 &V::payloadTons,
                 [] {
                     // The payload goes around decimal() because that would add the required
                     // check. With optionalAmountCodec in place of amount, it is the one field
                     // here without that check.
                     return makeDecimalField(u"payloadTons"_s, u"Nutzlast (t)"_s, u"fitness_center"_s,
                                             u"t"_s);
                 },
                 optionalAmountCodec()),
             decimal(&V::totalWeightTons, u"totalWeightTons"_s, u"Gesamtgewicht (t)"_s, u"scale"_s, u"t"_s)}),
    });

    // The button must exist before render() at the end of the constructor, which hands it on.
    m_save = new BusyButton(u"Speichern"_s);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch();
    connect(m_save, &QPushButton::clicked, this, &TruckConfigFormPage::save);

    addScrollingForm(layout, m_form);

    // Connected after the layout is complete; the direct call then applies the state the cubit is
    // in at this moment.
    connect(m_cubit.get(), &CubitBase::changed, this, &TruckConfigFormPage::render);
    render();
}

TruckConfigurationFormValues TruckConfigFormPage::values() const
{
    return m_binding.read();
}

void TruckConfigFormPage::save()
{
    // The loading test keeps a second click from starting another request. Validation comes before
    // values(), so the cubit is given only entries that passed the field checks.
    if (std::holds_alternative<TruckConfigFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
    // Of the record the page was opened with, only the id is used here; the rest comes from the
    // fields.
    if (m_truck)
        launch(m_cubit->update(m_truck->id, values()));
    else
        launch(m_cubit->create(values()));
}

void TruckConfigFormPage::render()
{
    showSaveOutcome<TruckConfigFormLoading, TruckConfigFormSuccess, TruckConfigFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"LKW-Konfiguration gespeichert"_s);
}
