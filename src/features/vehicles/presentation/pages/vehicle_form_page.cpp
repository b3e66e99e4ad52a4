/*
 * Builds the form for a new or an existing vehicle and hands its values to the cubit. The chosen
 * type steers the container section through followType. Drivers and truck configurations arrive
 * later as a cubit state, which goes from render through applyLists to offerChoices. The container
 * ticks are not bound fields: the constructor sets them after the binding is filled, and save adds
 * them to the values it reads. What becomes of a save also comes back through render.
 */
#include "features/vehicles/presentation/pages/vehicle_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/input_formatters.h"
#include "core/widgets/divider.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "features/vehicles/presentation/cubits/vehicle_form_cubit.h"
#include "features/vehicles/presentation/widgets/container_type_checks.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The entry for "no choice": an empty id, never a record's.
const QString kNone = u""_s;

// Asked both when the section is shown and when the values are sent, so the two cannot disagree.
bool offersCompatibility(VehicleType type)
{
    return type == VehicleType::abroller || type == VehicleType::absetzer;
}

// What is left of all types once the defaults are taken out, in the enum's order. With three types
// of which the second is a default, the first and third remain.
QList<ContainerStructureType> nonDefaultTypes(VehicleType type)
{
    const auto defaults = VehicleModel::defaultContainerTypesOf(type);
    QList<ContainerStructureType> others;
    for (const auto t : enumValues<ContainerStructureType>())
        if (!defaults.contains(t))
            others.append(t);
    return others;
}

// Names the defaults after the prefix, separated by commas; without defaults only the prefix
// remains.
QString defaultsText(VehicleType type)
{
    QStringList labels;
    for (const auto t : VehicleModel::defaultContainerTypesOf(type))
        labels.append(displayName(t));
    return u"Standard: "_s + labels.join(u", "_s);
}

QString configurationLabel(const TruckConfigurationModel &configuration)
{
    return u"%1 (%2)"_s.arg(configuration.name, configuration.rateDisplay());
}

// Copies the whole new value and replaces only its text, so whatever else it holds is kept. "n-ab
// 1234" becomes "N-AB 1234".
TextEditingValue upperCased(const TextEditingValue &, const TextEditingValue &next)
{
    TextEditingValue value = next;
    value.text = next.text.toUpper();
    return value;
}

} // namespace

VehicleFormPage::VehicleFormPage(std::shared_ptr<VehicleFormCubit> cubit, Router &router,
                                 std::optional<VehicleModel> vehicle, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_vehicle(std::move(vehicle))
{
    QVBoxLayout *layout =
        addFormPageBar(this, isEditing() ? u"Fahrzeug bearbeiten"_s : u"Neues Fahrzeug"_s, m_router);

    // Null for a new vehicle; the checks of v below separate the two uses of the page.
    const VehicleModel *v = m_vehicle ? &*m_vehicle : nullptr;
    using V = VehicleFormValues;
    // A new vehicle keeps the defaults of the struct. The container lists are not filled in here,
    // as they have no bound field.
    V start;
    if (v)
        start = {.type = v->type,
                 .nickname = v->nickname,
                 .numberPlate = v->numberPlate,
                 .assignedUserId = v->assignedUserId,
                 .truckConfigurationId = v->truckConfigurationId};
    m_binding = FormBinding<V>(start);
    // Taken only after the binding has been assigned, so that it is the form of the binding the
    // page keeps.
    m_form = m_binding.form();

    // Each item carries the wire text as its value and the display name as its label.
    QList<DropdownItem> types;
    for (const auto type : enumValues<VehicleType>())
        types.append({wireString(type), displayName(type), vehicleIcon(type)});
    m_binding.place({
        choiceField(&V::type, u"type"_s, types, {.label = u"Fahrzeugtyp"_s}).check(requiredValidator()),
        textField(&V::nickname, u"nickname"_s,
                  {.label = u"Spitzname"_s, .hint = u"z.B. \"Großer Bagger\", \"LKW 1\""_s})
            .check(requiredValidator()),
        textField(&V::numberPlate, u"numberPlate"_s,
                  {.label = u"Kennzeichen"_s,
                   .hint = u"z.B. \"N-AB 1234\""_s,
                   .filter = upperCased,
                   .inputHints = Qt::ImhUppercaseOnly}),
    });

    // Said once above both choices: they come from the same read.
    m_listsFailed = new ListsFailedBanner(u"Fahrer und LKW-Konfigurationen konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadUsers()); });
    m_retry = m_listsFailed->retryButton();
    m_form->column()->addWidget(m_listsFailed);

    // Both fields start without items. The stored pointers are what offerChoices fills, so it must
    // not run before this point.
    m_binding.place({
        choiceField(&V::assignedUserId, u"assignedUserId"_s, {},
                    {.label = u"Zugewiesener Fahrer"_s,
                     .hint = u"Kein Fahrer zugewiesen"_s,
                     .prefixIcon = u"person"_s})
            .into(&m_driver),
        choiceField(&V::truckConfigurationId, u"truckConfigurationId"_s, {},
                    {.label = u"LKW-Konfiguration"_s,
                     .hint = u"Keine Konfiguration"_s,
                     .prefixIcon = u"local_shipping"_s})
            .into(&m_configuration),
    });
    auto *explanation = new QLabel(u"Für Stundenpreis bei unbekannten Standorten"_s);
    explanation->setProperty("textStyle", u"bodySmall"_s);
    explanation->setProperty("muted", true);
    explanation->setWordWrap(true);
    m_form->column()->addWidget(explanation);

    // Has to come before followType, which writes to the widgets created here.
    buildCompatibility();

    m_save = addSaveButton(m_form);
    connect(m_save, &QPushButton::clicked, this, &VehicleFormPage::save);

    addScrollingForm(layout, m_form);

    // Gives both check lists their options for the starting type first; the stored ticks are set
    // after that.
    followType();
    if (v) {
        m_excluded->setChecked(v->excludedContainerTypes);
        m_additional->setChecked(v->additionalContainerTypes);
    }
    // Starts open only when the vehicle already has an exclusion or an addition, so stored choices
    // are not hidden. A new vehicle starts folded.
    setCompatibilityExpanded(
        v && (!v->excludedContainerTypes.isEmpty() || !v->additionalContainerTypes.isEmpty()));

    // Other fields do not touch the container section, so only the type's key is acted on.
    connect(m_form, &Form::changed, this, [this](const QString &key, const QVariant &) {
        if (key == u"type"_s)
            followType();
    });
    connect(m_cubit.get(), &CubitBase::changed, this, &VehicleFormPage::render);
    // Without any lists yet this already offers the "none" entries and the stored choices.
    offerChoices();
    // Lists that arrived before the page existed are taken at once.
    if (const auto *lists = std::get_if<VehicleFormInitial>(&m_cubit->state()))
        applyLists(*lists);
    // Comes last, when the fields exist and render is connected, so that no answer is missed.
    launch(m_cubit->loadUsers());
}

// The type the page goes by, with a fallback when none is chosen: the edited vehicle's own type,
// or abroller for a new one. Both followType and save ask here, so the section on screen fits the
// type that is sent.
VehicleType VehicleFormPage::currentType() const
{
    const QVariant chosen = m_binding.field(&VehicleFormValues::type)->value();
    if (chosen.isNull() || chosen.toString().isEmpty())
        return m_vehicle ? m_vehicle->type : VehicleType::abroller;
    return m_binding.read().type;
}

// The folding section of the container types the vehicle's type does not decide.
void VehicleFormPage::buildCompatibility()
{
    m_section = new QWidget;
    auto *sectionColumn = new QVBoxLayout(m_section);
    sectionColumn->setContentsMargins(0, 8, 0, 0);
    sectionColumn->setSpacing(8);
    sectionColumn->addWidget(new Divider);
    auto *header = new QWidget;
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    m_toggle = new QToolButton;
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setText(u"Container-Kompatibilität"_s);
    m_toggle->setAccessibleName(u"Container-Kompatibilität"_s);
    m_toggle->setCheckable(true);
    headerLine->addWidget(m_toggle);
    headerLine->addStretch();
    auto *optional = new QLabel(u"Optional"_s);
    optional->setProperty("textStyle", u"bodySmall"_s);
    optional->setProperty("muted", true);
    headerLine->addWidget(optional);
    sectionColumn->addWidget(header);
    m_defaults = new QLabel;
    m_defaults->setProperty("textStyle", u"bodySmall"_s);
    m_defaults->setProperty("muted", true);
    m_defaults->setWordWrap(true);
    sectionColumn->addWidget(m_defaults);
    // Holds everything that folds away, so one call hides it. The defaults text sits outside and
    // stays readable while the section is folded.
    m_checksArea = new QWidget;
    auto *checksColumn = new QVBoxLayout(m_checksArea);
    checksColumn->setContentsMargins(0, 0, 0, 0);
    checksColumn->setSpacing(8);
    auto *excludedHeading = new QLabel(u"Ausgeschlossene Containertypen"_s);
    excludedHeading->setProperty("textStyle", u"labelLarge"_s);
    excludedHeading->setProperty("errorText", true);
    checksColumn->addWidget(excludedHeading);
    // Gets its options from followType, as does the second list below.
    m_excluded = new ContainerTypeChecks;
    checksColumn->addWidget(m_excluded);
    auto *additionalHeading = new QLabel(u"Zusätzliche Containertypen"_s);
    additionalHeading->setProperty("textStyle", u"labelLarge"_s);
    additionalHeading->setProperty("successText", true);
    checksColumn->addWidget(additionalHeading);
    m_additional = new ContainerTypeChecks;
    checksColumn->addWidget(m_additional);
    sectionColumn->addWidget(m_checksArea);
    m_form->column()->addWidget(m_section);
    // m_expanded decides, not the button's own check mark, which a click has already flipped. The
    // signal must be clicked: setChecked in setCompatibilityExpanded emits toggled but not
    // clicked, so the handler does not set itself off.
    connect(m_toggle, &QToolButton::clicked, this, [this] { setCompatibilityExpanded(!m_expanded); });
}

// Brings the section in line with the chosen type. It runs once while the page is built and again
// at each change of the type field.
void VehicleFormPage::followType()
{
    const VehicleType type = currentType();
    const bool shown = offersCompatibility(type);
    // Ticks are dropped for a type without the section. Going from abroller to such a type and
    // back therefore starts with nothing ticked.
    if (!shown) {
        m_excluded->setChecked({});
        m_additional->setChecked({});
    }
    // Only a default can be excluded and only another type added, so no container type is offered
    // in both lists.
    m_excluded->setOptions(VehicleModel::defaultContainerTypesOf(type));
    m_additional->setOptions(nonDefaultTypes(type));
    m_defaults->setText(defaultsText(type));
    m_section->setVisible(shown);
}

// Sets the flag, the check mark, the arrow and the folding area together; changing one of them
// alone would let them drift apart.
void VehicleFormPage::setCompatibilityExpanded(bool expanded)
{
    m_expanded = expanded;
    m_toggle->setChecked(expanded);
    m_toggle->setIcon(
        Icons::icon(expanded ? u"expand_more"_s : u"chevron_right"_s, AppTheme::scheme().onSurface));
    m_checksArea->setVisible(expanded);
}

void VehicleFormPage::applyLists(const VehicleFormInitial &lists)
{
    // Set for success as well as failure, so a successful retry takes the notice away again.
    m_listsFailed->setVisible(lists.listsFailed);
    // An empty answer after a failure keeps the lists the page had.
    if (lists.listsFailed)
        return;
    // Kept on the page, because offerChoices builds the items from these members each time it
    // runs.
    m_users = lists.users;
    m_configurations = lists.truckConfigurations;
    offerChoices();
}

// Builds both item lists anew, so it can be called again without doubling entries. The "none"
// entry comes first in each.
void VehicleFormPage::offerChoices()
{
    QList<DropdownItem> drivers{{kNone, u"Kein Fahrer zugewiesen"_s}};
    // The const view keeps the loop from detaching the shared list.
    for (const PersonRef &user : std::as_const(m_users))
        drivers.append({user.id, user.name});
    QList<DropdownItem> configurations{{kNone, u"Keine Konfiguration"_s}};
    for (const auto &configuration : std::as_const(m_configurations))
        configurations.append({configuration.id, configurationLabel(configuration)});

    // The stored choice stays offered even when the lists lack it (not read, or gone since).
    if (m_vehicle) {
        // Compares ids, not names. With the ids "", "a" and "b" offered, a stored "c" is added as
        // a fourth entry, while a stored "a" adds nothing.
        const auto offered = [](const QList<DropdownItem> &items, const QString &id) {
            return std::any_of(items.cbegin(), items.cend(),
                               [&id](const DropdownItem &item) { return item.value == id; });
        };
        const QString driver = m_vehicle->assignedUserId;
        // An empty id means no driver. If the stored driver's name is unknown, a general label
        // stands in, but the id stays the real one.
        if (!driver.isEmpty() && !offered(drivers, driver))
            drivers.append({driver, m_vehicle->assignedUserName.value_or(u"Bisheriger Fahrer"_s)});
        // Works like the driver, except that a missing choice is an empty optional here.
        if (const auto &configuration = m_vehicle->truckConfigurationId;
            configuration && !offered(configurations, *configuration))
            configurations.append({*configuration, m_vehicle->truckConfiguration
                                                       ? configurationLabel(*m_vehicle->truckConfiguration)
                                                       : u"Bisherige Konfiguration"_s});
    }
    m_driver->setItems(std::move(drivers));
    m_configuration->setItems(std::move(configurations));
}

void VehicleFormPage::save()
{
    // The busy check comes first, so a call during a running save does not even validate. The flag
    // itself is kept by render.
    if (m_busy || !m_form->validate())
        return;
    VehicleFormValues values = m_binding.read();
    // Replaces the type that was read with the one the page goes by, including its fallback.
    values.type = currentType();
    // Only the two types with a section send their choices; every other type sends none.
    if (offersCompatibility(values.type)) {
        values.excludedContainerTypes = m_excluded->checked();
        values.additionalContainerTypes = m_additional->checked();
    }
    // Whether the page was given a vehicle decides between update and create.
    if (m_vehicle)
        launch(m_cubit->updateVehicle(m_vehicle->id, std::move(values)));
    else
        launch(m_cubit->createVehicle(std::move(values)));
}

// Runs at each change of the cubit's state. The result of showSaveOutcome becomes the busy flag
// that save checks. Only the initial state carries lists, so loading and error states leave the
// choices as they are.
void VehicleFormPage::render()
{
    const auto &state = m_cubit->state();
    m_busy = showSaveOutcome<VehicleFormLoading, VehicleFormSuccess, VehicleFormError>(
        this, m_router, m_form, m_save, state, u"Fahrzeug gespeichert"_s);
    if (const auto *lists = std::get_if<VehicleFormInitial>(&state))
        applyLists(*lists);
}
