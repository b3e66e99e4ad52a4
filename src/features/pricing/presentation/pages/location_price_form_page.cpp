/*
 * Builds the form for the prices of one place: its name and postal code, the distance, the charges
 * of three container families, material delivery, excavator and the day they apply from. Amount
 * fields are looked up by name in locationPriceAmounts(), so the constructor only pairs those
 * names with labels, icons and units. The binding carries the values from start to save; save()
 * reads them back for the cubit, and render() follows the cubit's state.
 */
#include "features/pricing/presentation/pages/location_price_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/pricing/presentation/cubits/location_price_form_cubit.h"
#include "features/pricing/presentation/widgets/decimal_field.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

LocationPriceFormPage::LocationPriceFormPage(std::shared_ptr<LocationPriceFormCubit> cubit, Router &router,
                                             std::optional<LocationPriceModel> place, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_place(std::move(place))
{
    const QString title = m_place ? u"Standort bearbeiten"_s : u"Neuer Standort"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    using V = LocationPriceFormValues;
    LocationPriceFormValues start;
    // The form values take over what they hold of the record; its id stays in m_place, where
    // save() reads it. A new place starts with the current day.
    if (m_place)
        start = *m_place;
    else
        start.validFrom = QDateTime::currentDateTime();
    m_binding = FormBinding<V>(start);
    m_form = m_binding.form();
    QVBoxLayout *column = m_form->column();

    // An amount of the table, shown with two decimals or all of them where two would round.
    const FieldCodec<double> amount = amountCodec(m_place.has_value());
    // name has to be one listed in locationPriceAmounts(), so a new amount field needs its table
    // entry first. amount is captured by reference, which ties this lambda to the run of the
    // constructor.
    const auto decimal = [&amount](const QString &name, const QString &label, const QString &icon,
                                   const QString &unit) {
        const auto &amounts = locationPriceAmounts();
        const auto found = std::find_if(amounts.cbegin(), amounts.cend(),
                                        [&name](const LocationPriceAmount &a) { return a.name == name; });
        // Checked in debug builds; the next statement dereferences found.
        Q_ASSERT(found != amounts.cend());
        // The inner lambda copies name, label, icon and unit, so it does not depend on the
        // references passed to this call.
        return boundField(
            found->member, [=] { return makeDecimalField(name, label, icon, unit); }, amount);
    };
    // The distance is the one amount that calls decimal directly, as its unit is km and not euro.
    const auto money = [&decimal](const QString &name, const QString &label, const QString &icon) {
        return decimal(name, label, icon, u"€"_s);
    };

    m_binding.place({
        heading(u"Standort"_s),
        textField(&V::cityName, u"cityName"_s, {.label = u"Ortsname"_s, .prefixIcon = u"location_city"_s})
            .check(requiredValidator()),
        sideBySide({textField(&V::postalCode, u"postalCode"_s,
                              {.label = u"PLZ"_s, .prefixIcon = u"local_post_office"_s})
                        .check(requiredValidator()),
                    decimal(u"kmOneWay"_s, u"Entfernung (km)"_s, u"straighten"_s, u"km"_s)}),
        textField(&V::ortsteil, u"ortsteil"_s, {.label = u"Ortsteil"_s, .prefixIcon = u"place"_s}),
    });

    // title heads the group, prefix goes into the lookup names and name into the visible labels. A
    // changed prefix must therefore match the table, while name can be worded freely.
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
        // For "mulde" this gives "Mulde", and the four lookups below become muldeAnstellen,
        // muldeAbholenTauschen, mautMuldeAnstellen and mautMuldeAbholenTauschen. at(0) needs a
        // prefix of at least one character.
        const QString capital = family.prefix.at(0).toUpper() + family.prefix.mid(1);
        m_binding.place({
            heading(family.title),
            sideBySide(
                {money(family.prefix + u"Anstellen"_s, family.name + u" anstellen"_s, u"arrow_downward"_s),
                 money(family.prefix + u"AbholenTauschen"_s, family.name + u" abholen/tauschen"_s,
                       u"arrow_upward"_s)}),
            sideBySide({money(u"maut"_s + capital + u"Anstellen"_s, u"Maut Anstellung"_s, u"toll"_s),
                        money(u"maut"_s + capital + u"AbholenTauschen"_s, u"Maut Abholung"_s, u"toll"_s)}),
        });
    }
    // noon of the chosen day: no clock change moves it to another date
    const FieldCodec<QDateTime> noon{
        [](const QDateTime &moment) { return QVariant(moment); },
        [](const QVariant &value) { return QDateTime(value.toDate(), QTime(12, 0)); }};
    // The four amounts here join the distance and the twelve from the loop, three families with
    // four each, to make seventeen. The noon codec has no case of its own for a missing day, so
    // the date field is set as not clearable.
    m_binding.place({
        heading(u"Materiallieferung"_s),
        sideBySide({money(u"materiallieferung"_s, u"Materiallieferung"_s, u"local_shipping"_s),
                    money(u"mautMateriallieferung"_s, u"Maut Materiallieferung"_s, u"toll"_s)}),
        heading(u"Bagger"_s),
        sideBySide({money(u"bagger"_s, u"Bagger An-/Abfahrt"_s, u"construction"_s),
                    money(u"mautBagger"_s, u"Maut An-/Abfahrt"_s, u"toll"_s)}),
        dateField(&V::validFrom, u"validFrom"_s,
                  {.label = u"Gültig ab"_s,
                   .prefixIcon = u"calendar_today"_s,
                   .clearable = false,
                   .firstDate = QDate(1900, 1, 1),
                   .lastDate = QDate(2100, 1, 1)},
                  noon),
    });

    // Added after the last group of fields, so that it stands below them; the stretch takes up the
    // space that is left.
    m_save = new BusyButton(u"Speichern"_s);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch();
    connect(m_save, &QPushButton::clicked, this, &LocationPriceFormPage::save);

    addScrollingForm(layout, m_form);

    // Connected once form and button exist, since render() passes both on. The direct call covers
    // the state the cubit already has, which no signal will report.
    connect(m_cubit.get(), &CubitBase::changed, this, &LocationPriceFormPage::render);
    render();
}

LocationPriceFormValues LocationPriceFormPage::values() const
{
    return m_binding.read();
}

void LocationPriceFormPage::save()
{
    // validate() runs only when no save is under way, and values() is read only after it has
    // passed.
    if (std::holds_alternative<LocationPriceFormLoading>(m_cubit->state()) || !m_form->validate())
        return;
    // Whether m_place is set decides between the two requests, the same test that chose the title
    // and the start values.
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
