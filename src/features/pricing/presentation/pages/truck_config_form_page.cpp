#include "features/pricing/presentation/pages/truck_config_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/truck_config_form_cubit.h"
#include "features/pricing/presentation/widgets/decimal_field.h"

#include <QHBoxLayout>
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

    const auto shown = [this](double TruckConfigurationModel::*member, const QString &fresh) {
        return m_truck ? decimalFieldText((*m_truck).*member) : fresh;
    };
    m_form = new Form(QVariantMap{
        {u"name"_s, m_truck ? m_truck->name : QString()},
        {u"identifier"_s, m_truck ? m_truck->identifier : QString()},
        {u"hourlyRate"_s, shown(&TruckConfigurationModel::hourlyRate, u"0"_s)},
        {u"mautPerKm"_s, shown(&TruckConfigurationModel::mautPerKm, u"0"_s)},
        {u"payloadTons"_s, shown(&TruckConfigurationModel::payloadTons, QString())},
        {u"totalWeightTons"_s, shown(&TruckConfigurationModel::totalWeightTons, u"0"_s)},
    });
    m_form->column()->setContentsMargins(16, 16, 16, 16);
    QVBoxLayout *column = m_form->column();

    auto *name = m_form->add(new TextFormField(
        u"name"_s,
        {.label = u"Name"_s, .hint = u"z.B. 2-Achser, 3-Achser"_s, .prefixIcon = u"local_shipping"_s}));
    name->setValidators({requiredValidator()});
    auto *identifier = m_form->add(new TextFormField(
        u"identifier"_s, {.label = u"Kennung"_s, .hint = u"z.B. 2AX, 3AX"_s, .prefixIcon = u"tag"_s}));
    identifier->setValidators({requiredValidator()});

    column->addWidget(heading(u"Stundensatz"_s));
    m_form->add(makeDecimalField(u"hourlyRate"_s, u"Stundenpreis"_s, u"euro"_s, u"€/Std."_s))
        ->setValidators({requiredValidator()});
    column->addWidget(heading(u"Maut"_s));
    m_form->add(makeDecimalField(u"mautPerKm"_s, u"Maut pro km"_s, u"toll"_s, u"€/km"_s))
        ->setValidators({requiredValidator()});
    column->addWidget(heading(u"Gewichtsdaten"_s));
    auto *weights = new QWidget;
    auto *weightsLayout = new QHBoxLayout(weights);
    weightsLayout->setContentsMargins(0, 0, 0, 0);
    weightsLayout->setSpacing(16);
    column->addWidget(weights);
    auto *payload = makeDecimalField(u"payloadTons"_s, u"Nutzlast (t)"_s, u"fitness_center"_s, u"t"_s);
    auto *total = makeDecimalField(u"totalWeightTons"_s, u"Gesamtgewicht (t)"_s, u"scale"_s, u"t"_s);
    total->setValidators({requiredValidator()});
    payload->setParent(weights);
    total->setParent(weights);
    weightsLayout->addWidget(payload, 1, Qt::AlignTop);
    weightsLayout->addWidget(total, 1, Qt::AlignTop);
    m_form->registerField(payload);
    m_form->registerField(total);

    m_save = new BusyButton(u"Speichern"_s);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch();
    connect(m_save, &QPushButton::clicked, this, &TruckConfigFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &TruckConfigFormPage::render);
    render();
}

TruckConfigurationFormValues TruckConfigFormPage::values() const
{
    const auto required = [this](const QString &key) {
        return decimalFieldValue(m_form->value(key).toString()).value_or(0.0);
    };
    return TruckConfigurationFormValues{
        .name = m_form->value(u"name"_s).toString().trimmed(),
        .identifier = m_form->value(u"identifier"_s).toString().trimmed(),
        .hourlyRate = required(u"hourlyRate"_s),
        .payloadTons = decimalFieldValue(m_form->value(u"payloadTons"_s).toString()),
        .totalWeightTons = required(u"totalWeightTons"_s),
        .mautPerKm = required(u"mautPerKm"_s),
    };
}

void TruckConfigFormPage::save()
{
    if (std::holds_alternative<TruckConfigFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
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
