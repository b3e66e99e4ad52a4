/*
 * Turns an optional item into form fields and the fields back into the values that the cubit
 * creates or updates. The constructor builds the start values, binds the fields to them, connects
 * the signals and then starts the site read. Cubit changes arrive in render, which keeps the busy
 * flag for save and passes site lists to applySites. followSwitches is the one place that decides
 * which fields are visible, from the form's current values and the result of the last site read.
 */
#include "features/equipment/presentation/pages/equipment_form_page.h"

#include "core/state/launch.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "features/equipment/presentation/cubits/equipment_form_cubit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The stored rate as the field shows it: the shortest decimal text with at least one decimal.
QString rateText(const std::optional<double> &rate)
{
    if (!rate)
        return QString();
    // Fifteen significant digits hide binary rounding: 45 becomes "45" and then "45.0", while 12.5
    // stays as it is. Very large values come in exponent form, such as "1e+15", and must not get
    // ".0" appended.
    QString text = QString::number(*rate, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

// A comma counts as the decimal point; empty or unreadable text is 0.
double parsedRate(const QString &text)
{
    bool ok = false;
    // "12,5" is read as 12.5. A thousands point is not understood: "1.234,5" becomes "1.234.5",
    // which fails and gives 0.
    const double rate = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? rate : 0;
}

} // namespace

EquipmentFormPage::EquipmentFormPage(std::shared_ptr<EquipmentFormCubit> cubit, Router &router,
                                     std::optional<EquipmentModel> item, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_item(std::move(item))
{
    QVBoxLayout *layout =
        addFormPageBar(this, isEditing() ? u"Gerät bearbeiten"_s : u"Neues Gerät"_s, m_router);

    const EquipmentModel *e = m_item ? &*m_item : nullptr;
    using V = EquipmentFormValues;
    // Without an item the defaults of EquipmentFormValues are the start values.
    V start;
    if (e) {
        const auto day = [](const std::optional<QDateTime> &moment) {
            return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
        };
        // Designated initialisers must follow the order in which EquipmentFormValues declares its
        // members. The time of day is dropped from both dates, and a missing rate becomes 0; the
        // codec below remembers that it was missing.
        start = {.name = e->name,
                 .identifier = e->identifier,
                 .category = e->category,
                 .status = e->status,
                 .isRentable = e->isRentable,
                 .dailyRentalRate = e->dailyRentalRate.value_or(0),
                 .isAtHomebase = e->isAtHomebase,
                 .currentSiteId = e->currentSiteId,
                 .assignmentStart = day(e->assignmentStart),
                 .assignmentEnd = day(e->assignmentEnd),
                 .notes = e->notes};
    }
    m_binding = FormBinding<V>(start);
    // Taken after the assignment, because that replaces the binding the member was first built
    // with.
    m_form = m_binding.form();

    // a rate the item never had shows as the empty field; the empty field reads as 0
    const FieldCodec<double> rate{[stored = e && e->dailyRentalRate](const double &value) {
                                      // A stored rate of 0 shows as "0.0"; without a stored rate,
                                      // 0 shows as an empty field. Whether one was stored is
                                      // captured once, as a plain bool, so the codec keeps no
                                      // pointer to the item.
                                      return QVariant(stored || value != 0 ? rateText(value) : QString());
                                  },
                                  [](const QVariant &value) { return parsedRate(value.toString()); }};
    // The into calls fill m_rentable, m_rate and m_atHome, which the connections and
    // followSwitches further down dereference.
    m_binding.place({
        textField(&V::name, u"name"_s, {.label = u"Bezeichnung"_s, .hint = u"z.B. \"CAT 320\""_s})
            .check(requiredValidator()),
        textField(&V::identifier, u"identifier"_s, {.label = u"Geräte-Nr."_s, .hint = u"z.B. \"EQ-001\""_s})
            .check(requiredValidator()),
        choiceField(&V::category, u"category"_s, enumChoices<EquipmentCategory>(), {.label = u"Kategorie"_s}),
        choiceField(&V::status, u"status"_s, enumChoices<EquipmentStatus>(), {.label = u"Status"_s}),
        switchField(&V::isRentable, u"isRentable"_s, u"Vermietbar"_s).into(&m_rentable),
        textField(&V::dailyRentalRate, u"dailyRentalRate"_s,
                  {.label = u"Tagessatz (€)"_s,
                   .suffixText = u"€/Tag"_s,
                   .filter = decimalInputFilter(),
                   .inputHints = Qt::ImhFormattedNumbersOnly},
                  rate)
            .into(&m_rate),
        heading(u"Aktueller Standort"_s, HeadingWeight::Bold),
        switchField(&V::isAtHomebase, u"isAtHomebase"_s, u"Am Heimatstandort"_s).into(&m_atHome),
    });

    // In the form's own column: inside the section below, its height was not given room.
    m_sitesFailed = new ListsFailedBanner(u"Baustellen konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadSites()); });
    m_form->column()->addWidget(m_sitesFailed);
    // Site and dates share one container, so a single setVisible hides or shows them together.
    m_away = new QWidget;
    auto *awayColumn = new QVBoxLayout(m_away);
    awayColumn->setContentsMargins(0, 0, 0, 0);
    awayColumn->setSpacing(8);
    m_site = new DropdownFormField(
        u"currentSiteId"_s, {},
        {.label = u"Baustelle"_s, .hint = u"Baustelle wählen"_s, .prefixIcon = u"location_city"_s});
    // A long site name is cut, it does not widen the form.
    m_site->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_site->comboBox()->setMinimumContentsLength(12);
    awayColumn->addWidget(m_site);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(16);
    m_start = new DateFormField(u"assignmentStart"_s, {.label = u"Einsatz von"_s});
    m_end = new DateFormField(u"assignmentEnd"_s, {.label = u"Einsatz bis"_s});
    dates->addWidget(m_start, 1, Qt::AlignTop);
    dates->addWidget(m_end, 1, Qt::AlignTop);
    awayColumn->addLayout(dates);
    m_form->column()->addWidget(m_away);
    m_binding.bind(m_site, &V::currentSiteId);
    // dates count only once their fields were on screen: an item that stayed at the home yard
    // goes out without dates
    m_binding.bind(m_start, &V::assignmentStart, defaultCodec<std::optional<QDate>>(), true);
    m_binding.bind(m_end, &V::assignmentEnd, defaultCodec<std::optional<QDate>>(), true);

    m_binding.place(
        {textField(&V::notes, u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 3})});

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &EquipmentFormPage::save);

    addScrollingForm(layout, m_form);

    // The site is cleared before the visibility is worked out, so followSwitches reads values that
    // already fit the switch.
    connect(m_atHome, &FormField::valueChanged, this, [this](const QVariant &value) {
        // Back at the home yard the item stands on no site.
        if (value.toBool())
            m_site->setValue(QString());
        followSwitches();
    });
    connect(m_rentable, &FormField::valueChanged, this, &EquipmentFormPage::followSwitches);
    // The switches report changes only, so the start values need this first call.
    followSwitches();
    // Connected before the load is launched, so that its result reaches render.
    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentFormPage::render);
    // m_sites is still empty here, but an edited item's stored site can be offered before the read
    // has finished.
    offerSites();
    // Sites that arrived before the page existed are taken at once.
    if (const auto *lists = std::get_if<EquipmentFormInitial>(&m_cubit->state()))
        applySites(*lists);
    launch(m_cubit->loadSites());
}

QWidget *EquipmentFormPage::sitesFailedBanner() const
{
    return m_sitesFailed;
}

QPushButton *EquipmentFormPage::sitesRetryButton() const
{
    return m_sitesFailed->retryButton();
}

// Can be called at any time after the fields exist, since it works everything out anew. Hiding a
// field does not empty it; save deals with leftover values.
void EquipmentFormPage::followSwitches()
{
    const EquipmentFormValues values = m_binding.read();
    m_rate->setVisible(values.isRentable);
    const bool away = !values.isAtHomebase;
    m_away->setVisible(away);
    // Only where a site is chosen does it matter that none could be read.
    m_sitesFailed->setVisible(m_sitesMissing && away);
}

void EquipmentFormPage::applySites(const EquipmentFormInitial &lists)
{
    // Must be set before followSwitches, which uses it for the banner.
    m_sitesMissing = lists.sitesFailed;
    followSwitches();
    // An empty answer after a failure keeps the sites the page had.
    if (lists.sitesFailed)
        return;
    m_sites = lists.sites;
    offerSites();
}

// Builds the whole choice anew from m_sites. With sites A and B in the list and C stored in the
// item, it offers A, B and C; C is named by the item's site object, or by a general text if there
// is none.
void EquipmentFormPage::offerSites()
{
    QList<DropdownItem> items;
    for (const auto &site : std::as_const(m_sites))
        items.append({site.id, site.name});
    // The stored site stays offered when the list lacks it (not read, finished since, or failed).
    if (m_item && !m_item->currentSiteId.isEmpty()) {
        const QString stored = m_item->currentSiteId;
        const bool offered = std::any_of(items.cbegin(), items.cend(), [&stored](const DropdownItem &item) {
            return item.value == stored;
        });
        if (!offered)
            items.append(
                {stored, m_item->currentSite ? m_item->currentSite->nickname : u"Bisherige Baustelle"_s});
    }
    m_site->setItems(std::move(items));
}

// The busy flag comes from render and keeps a second click from sending the values twice while a
// save runs. The checks come first, then the values are adjusted in the local copy, so the fields
// keep what was typed.
void EquipmentFormPage::save()
{
    if (m_busy || !m_form->validate())
        return;
    EquipmentFormValues body = m_binding.read();
    // A site is required only away from the home yard, so the rule depends on two fields and is
    // checked here.
    if (!body.isAtHomebase && !body.currentSiteId) {
        Notices::show(this, u"Bitte wählen Sie eine Baustelle aus"_s);
        return;
    }
    // The hidden rate field may still hold a number: typing 45 and then switching "Vermietbar" off
    // sends 0.
    if (!body.isRentable)
        body.dailyRentalRate = 0;
    if (body.isAtHomebase)
        body.currentSiteId = std::nullopt;
    // The item given at construction decides between update and create, and supplies the id.
    if (m_item)
        launch(m_cubit->updateEquipment(m_item->id, std::move(body)));
    else
        launch(m_cubit->createEquipment(std::move(body)));
}

// The same cubit state carries both save outcomes and site lists, so one change signal serves
// both. The initial state is the one with the lists.
void EquipmentFormPage::render()
{
    const auto &state = m_cubit->state();
    m_busy = showSaveOutcome<EquipmentFormLoading, EquipmentFormSuccess, EquipmentFormError>(
        this, m_router, m_form, m_save, state, u"Gerät gespeichert"_s);
    if (const auto *lists = std::get_if<EquipmentFormInitial>(&state))
        applySites(*lists);
}
