#include "features/equipment/presentation/pages/equipment_form_page.h"

#include "core/state/launch.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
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
    QString text = QString::number(*rate, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_s;
    return text;
}

// A comma counts as the decimal point; empty or unreadable text is 0.
double parsedRate(const QString &text)
{
    bool ok = false;
    const double rate = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? rate : 0;
}

std::optional<QDate> pickedDate(const QVariant &value)
{
    const QDate date = value.toDate();
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

EquipmentFormPage::EquipmentFormPage(std::shared_ptr<EquipmentFormCubit> cubit, Router &router,
                                     std::optional<EquipmentModel> item, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_item(std::move(item))
{
    QVBoxLayout *layout =
        addFormPageBar(this, isEditing() ? u"Gerät bearbeiten"_s : u"Neues Gerät"_s, m_router);

    const EquipmentModel *e = m_item ? &*m_item : nullptr;
    QVariantMap initial{
        {u"name"_s, e ? e->name : QString()},
        {u"identifier"_s, e ? e->identifier : QString()},
        {u"category"_s, wireString(e ? e->category : EquipmentCategory::bagger)},
        {u"status"_s, wireString(e ? e->status : EquipmentStatus::verfuegbar)},
        {u"isRentable"_s, e ? e->isRentable : false},
        {u"dailyRentalRate"_s, e ? rateText(e->dailyRentalRate) : QString()},
        {u"isAtHomebase"_s, e ? e->isAtHomebase : true},
        {u"currentSiteId"_s, e ? e->currentSiteId : QString()},
        {u"notes"_s, e ? e->notes : QString()},
    };
    if (e && e->assignmentStart)
        initial.insert(u"assignmentStart"_s, e->assignmentStart->date());
    if (e && e->assignmentEnd)
        initial.insert(u"assignmentEnd"_s, e->assignmentEnd->date());
    m_form = new Form(initial);
    m_form->column()->setContentsMargins(16, 16, 16, 16);
    const auto required = QList<FieldValidator>{requiredValidator()};

    m_form->add(new TextFormField(u"name"_s, {.label = u"Bezeichnung"_s, .hint = u"z.B. \"CAT 320\""_s}))
        ->setValidators(required);
    m_form->add(new TextFormField(u"identifier"_s, {.label = u"Geräte-Nr."_s, .hint = u"z.B. \"EQ-001\""_s}))
        ->setValidators(required);
    m_form->add(
        new DropdownFormField(u"category"_s, enumChoices<EquipmentCategory>(), {.label = u"Kategorie"_s}));
    m_form->add(new DropdownFormField(u"status"_s, enumChoices<EquipmentStatus>(), {.label = u"Status"_s}));

    m_form->add(new SwitchFormField(u"isRentable"_s, u"Vermietbar"_s));
    m_rate =
        m_form->add(new TextFormField(u"dailyRentalRate"_s, {.label = u"Tagessatz (€)"_s,
                                                             .suffixText = u"€/Tag"_s,
                                                             .filter = decimalInputFilter(),
                                                             .inputHints = Qt::ImhFormattedNumbersOnly}));

    m_form->column()->addWidget(heading(u"Aktueller Standort"_s, HeadingWeight::Bold));
    m_form->add(new SwitchFormField(u"isAtHomebase"_s, u"Am Heimatstandort"_s));

    // In the form's own column: inside the section below, its height was not given room.
    m_sitesFailed = new ListsFailedBanner(u"Baustellen konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadSites()); });
    m_form->column()->addWidget(m_sitesFailed);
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
    m_form->add(m_site);
    m_form->add(m_start);
    m_form->add(m_end);

    m_form->add(new TextFormField(u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 3}));

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &EquipmentFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_form, &Form::changed, this, [this](const QString &key, const QVariant &value) {
        // Back at the home yard the item stands on no site.
        if (key == u"isAtHomebase"_s && value.toBool())
            m_form->setValue(u"currentSiteId"_s, QString());
        if (key == u"isRentable"_s || key == u"isAtHomebase"_s)
            followSwitches();
    });
    followSwitches();
    connect(m_cubit.get(), &CubitBase::changed, this, &EquipmentFormPage::render);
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

// The switch's value; fallback before it has one.
bool EquipmentFormPage::switchOn(const QString &key, bool fallback) const
{
    const QVariant value = m_form->value(key);
    return value.isNull() ? fallback : value.toBool();
}

void EquipmentFormPage::followSwitches()
{
    m_rate->setVisible(switchOn(u"isRentable"_s, m_item && m_item->isRentable));
    const bool away = !switchOn(u"isAtHomebase"_s, !m_item || m_item->isAtHomebase);
    m_away->setVisible(away);
    // Only where a site is chosen does it matter that none could be read.
    m_sitesFailed->setVisible(m_sitesMissing && away);
}

void EquipmentFormPage::applySites(const EquipmentFormInitial &lists)
{
    m_sitesMissing = lists.sitesFailed;
    followSwitches();
    // An empty answer after a failure keeps the sites the page had.
    if (lists.sitesFailed)
        return;
    m_sites = lists.sites;
    offerSites();
}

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

void EquipmentFormPage::save()
{
    if (m_busy || !m_form->validate())
        return;
    const auto value = [this](const QString &key) { return m_form->value(key); };
    EquipmentFormValues body;
    body.isAtHomebase = switchOn(u"isAtHomebase"_s, true);
    body.isRentable = switchOn(u"isRentable"_s, false);
    const QString siteId = value(u"currentSiteId"_s).toString();
    if (!body.isAtHomebase && siteId.isEmpty()) {
        Notices::show(this, u"Bitte wählen Sie eine Baustelle aus"_s);
        return;
    }
    body.name = value(u"name"_s).toString().trimmed();
    body.identifier = value(u"identifier"_s).toString().trimmed();
    body.category = fromString<EquipmentCategory>(value(u"category"_s).toString());
    body.status = fromString<EquipmentStatus>(value(u"status"_s).toString());
    body.dailyRentalRate = body.isRentable ? parsedRate(value(u"dailyRentalRate"_s).toString()) : 0;
    if (!body.isAtHomebase)
        body.currentSiteId = siteId;
    // Dates count only once their fields were on screen: an item that stayed at the home yard
    // goes out without dates.
    const QVariantMap shown = m_form->values();
    body.assignmentStart = pickedDate(shown.value(u"assignmentStart"_s));
    body.assignmentEnd = pickedDate(shown.value(u"assignmentEnd"_s));
    if (const QString notes = value(u"notes"_s).toString().trimmed(); !notes.isEmpty())
        body.notes = notes;
    if (m_item)
        launch(m_cubit->updateEquipment(m_item->id, std::move(body)));
    else
        launch(m_cubit->createEquipment(std::move(body)));
}

void EquipmentFormPage::render()
{
    const auto &state = m_cubit->state();
    m_busy = showSaveOutcome<EquipmentFormLoading, EquipmentFormSuccess, EquipmentFormError>(
        this, m_router, m_form, m_save, state, u"Gerät gespeichert"_s);
    if (const auto *lists = std::get_if<EquipmentFormInitial>(&state))
        applySites(*lists);
}
