#include "features/pricing/presentation/pages/location_price_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/location_price_form_cubit.h"
#include "features/pricing/presentation/widgets/decimal_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LocationPriceFormPage::LocationPriceFormPage(std::shared_ptr<LocationPriceFormCubit> cubit, Router &router,
                                             std::optional<LocationPriceModel> place, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_place(std::move(place))
{
    const QString title = m_place ? u"Standort bearbeiten"_s : u"Neuer Standort"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    QVariantMap initial{
        {u"cityName"_s, m_place ? m_place->cityName : QString()},
        {u"postalCode"_s, m_place ? m_place->postalCode : QString()},
        {u"ortsteil"_s, m_place ? m_place->ortsteil : QString()},
        {u"validFrom"_s, m_place ? m_place->validFrom : QDateTime::currentDateTime()},
    };
    // stored amounts with two decimals, or all of them where two would round
    for (const auto &amount : locationPriceAmounts())
        initial.insert(amount.name, m_place ? decimalFieldText((*m_place).*amount.member) : u"0"_s);
    m_form = new Form(initial);
    m_form->column()->setContentsMargins(16, 16, 16, 16);
    QVBoxLayout *column = m_form->column();

    // Two fields side by side, sharing the width.
    const auto pair = [this, column](FormField *left, FormField *right) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(16);
        column->addWidget(row);
        left->setParent(row);
        right->setParent(row);
        rowLayout->addWidget(left, 1, Qt::AlignTop);
        rowLayout->addWidget(right, 1, Qt::AlignTop);
        m_form->registerField(left);
        m_form->registerField(right);
    };
    const auto money = [](const QString &key, const QString &label, const QString &icon) {
        return makeDecimalField(key, label, icon, u"€"_s);
    };

    column->addWidget(heading(u"Standort"_s));
    auto *city = m_form->add(
        new TextFormField(u"cityName"_s, {.label = u"Ortsname"_s, .prefixIcon = u"location_city"_s}));
    city->setValidators({requiredValidator()});
    auto *postal =
        new TextFormField(u"postalCode"_s, {.label = u"PLZ"_s, .prefixIcon = u"local_post_office"_s});
    postal->setValidators({requiredValidator()});
    pair(postal, makeDecimalField(u"kmOneWay"_s, u"Entfernung (km)"_s, u"straighten"_s, u"km"_s));
    m_form->add(new TextFormField(u"ortsteil"_s, {.label = u"Ortsteil"_s, .prefixIcon = u"place"_s}));

    const struct Family {
        QString title;
        QString prefix;
        QString name;
    } families[] = {
        {u"Mulde (Skip Container)"_s, u"mulde"_s, u"Mulde"_s},
        {u"Container (Roll-off)"_s, u"container"_s, u"Container"_s},
        {u"Kombi"_s, u"kombi"_s, u"Kombi"_s},
    };
    for (const auto &family : families) {
        column->addWidget(heading(family.title));
        const QString capital = family.prefix.at(0).toUpper() + family.prefix.mid(1);
        pair(money(family.prefix + u"Anstellen"_s, family.name + u" anstellen"_s, u"arrow_downward"_s),
             money(family.prefix + u"AbholenTauschen"_s, family.name + u" abholen/tauschen"_s,
                   u"arrow_upward"_s));
        pair(money(u"maut"_s + capital + u"Anstellen"_s, u"Maut Anstellung"_s, u"toll"_s),
             money(u"maut"_s + capital + u"AbholenTauschen"_s, u"Maut Abholung"_s, u"toll"_s));
    }
    column->addWidget(heading(u"Materiallieferung"_s));
    pair(money(u"materiallieferung"_s, u"Materiallieferung"_s, u"local_shipping"_s),
         money(u"mautMateriallieferung"_s, u"Maut Materiallieferung"_s, u"toll"_s));
    column->addWidget(heading(u"Bagger"_s));
    pair(money(u"bagger"_s, u"Bagger An-/Abfahrt"_s, u"construction"_s),
         money(u"mautBagger"_s, u"Maut An-/Abfahrt"_s, u"toll"_s));

    m_form->add(new DateFormField(u"validFrom"_s, {.label = u"Gültig ab"_s,
                                                   .prefixIcon = u"calendar_today"_s,
                                                   .clearable = false,
                                                   .firstDate = QDate(1900, 1, 1),
                                                   .lastDate = QDate(2100, 1, 1)}));

    m_save = new BusyButton(u"Speichern"_s);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch();
    connect(m_save, &QPushButton::clicked, this, &LocationPriceFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_cubit.get(), &CubitBase::changed, this, &LocationPriceFormPage::render);
    render();
}

LocationPriceFormValues LocationPriceFormPage::values() const
{
    LocationPriceFormValues place;
    place.cityName = m_form->value(u"cityName"_s).toString().trimmed();
    place.postalCode = m_form->value(u"postalCode"_s).toString().trimmed();
    place.ortsteil = m_form->value(u"ortsteil"_s).toString().trimmed();
    for (const auto &amount : locationPriceAmounts())
        place.*amount.member = decimalFieldValue(m_form->value(amount.name).toString()).value_or(0.0);
    // noon of the chosen day: no clock change moves it to another date
    place.validFrom = QDateTime(m_form->value(u"validFrom"_s).toDate(), QTime(12, 0));
    return place;
}

void LocationPriceFormPage::save()
{
    if (std::holds_alternative<LocationPriceFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
    if (m_place)
        launch(m_cubit->update(m_place->id, values()));
    else
        launch(m_cubit->create(values()));
}

void LocationPriceFormPage::render()
{
    showSaveOutcome<LocationPriceFormLoading, LocationPriceFormSuccess, LocationPriceFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Standort gespeichert"_s);
}
