/*
 * Edits the values of one container in a form and saves them through the cubit, as a new container
 * or as a change to the given one. FormBinding carries the values between the fields and
 * ContainerFormValues; the site field sits in its own box, which followSwitch shows only while the
 * home switch is off. The cubit reports both the site read and the save through one state, so
 * render uses m_saving to tell whose error it sees. The constructor wires the signals first and
 * then starts the site read, whose result reaches the site field through render and showSites.
 */
#include "features/containers/presentation/pages/container_form_page.h"

#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/switch_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "core/widgets/site_icon_chip.h"
#include "features/containers/presentation/cubits/container_form_cubit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString headerPrefix = u"category:"_s; // header entries: never a type's wire name

// Gives one flat list: each category's header entry, followed directly by its types. A header's
// value is the prefix plus the category's wire name, a type's value is its bare wire name, and
// that prefix is how markHeaders, notHeader and showTypeChips tell them apart.
QList<DropdownItem> typeItems()
{
    QList<DropdownItem> items;
    for (ContainerCategory category : enumValues<ContainerCategory>()) {
        items.append({QString(headerPrefix + wireString(category)), displayName(category)});
        for (ContainerStructureType type : containerTypesByCategory(category))
            items.append(
                {wireString(type), u"%1 (%2 m³)"_s.arg(displayName(type)).arg(containerVolume(type))});
    }
    return items;
}

// In the open list the types stand indented under their category; the closed field shows the
// chosen type without the indent.
class IndentedTypes : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The enabled flag separates types from headers, since markHeaders clears it on the headers.
    // The indent is added only while painting the list, so the item's own text stays as it is.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.flags() & Qt::ItemIsEnabled)
            option->text.prepend(u"    "_s);
    }
};

// The category entries head their types: bold, grey, not choosable by mouse or keyboard.
void markHeaders(DropdownFormField *field)
{
    // The combo box is the delegate's parent, so the delegate is deleted along with it.
    field->comboBox()->setItemDelegate(new IndentedTypes(field->comboBox()));
    // Without a standard item model the headers keep their plain look and stay choosable;
    // notHeader then still refuses them when the form is validated.
    auto *model = qobject_cast<QStandardItemModel *>(field->comboBox()->model());
    if (!model)
        return;
    // Row i of the combo box model is taken to be entry i of the field's list, so the two must
    // keep the same order and length.
    const auto items = field->items();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).value.toString().startsWith(headerPrefix))
            if (QStandardItem *item = model->item(i)) {
                // Clearing the enabled flag also switches off the indent in IndentedTypes, which
                // leaves the header flush left above its types.
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
                QFont font = field->comboBox()->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(AppTheme::scheme().onSurfaceVariant);
            }
}

// A header's value is not empty, so a check for an empty field alone would let it through. No text
// means the value is accepted.
std::optional<QString> notHeader(const QVariant &value)
{
    if (value.toString().startsWith(headerPrefix))
        return u"Pflichtfeld"_s;
    return std::nullopt;
}

} // namespace

// A given container means editing and fills the start values; none means creating, with the
// defaults of ContainerFormValues. The order inside is fixed: the binding has to exist before its
// form is taken, and the fields before anything reads them.
ContainerFormPage::ContainerFormPage(std::shared_ptr<ContainerFormCubit> cubit, Router &router,
                                     std::optional<ContainerModel> container, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_container(std::move(container))
{
    const QString title = m_container ? u"Container bearbeiten"_s : u"Neuer Container"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    using V = ContainerFormValues;
    V start;
    if (m_container)
        start = {.identifier = m_container->identifier,
                 .containerType = m_container->containerType,
                 .wasteType = m_container->wasteType,
                 .ownership = m_container->ownership,
                 .isAtHomebase = m_container->isAtHomebase,
                 .currentSiteId = m_container->currentSiteId};
    m_binding = FormBinding<V>(start, {.spacing = 12});
    m_form = m_binding.form();

    // no waste type is the list's first entry, "Nicht festgelegt"
    const FieldCodec<std::optional<WasteType>> waste{
        [](const std::optional<WasteType> &type) { return QVariant(type ? wireString(*type) : QString()); },
        defaultCodec<std::optional<WasteType>>().take};
    QList<DropdownItem> wastes{{u""_s, u"Nicht festgelegt"_s}};
    wastes.append(enumChoices<WasteType>());
    m_typeChips = new ChipRow;
    SwitchFormField *atHome = nullptr;
    m_binding.place({
        textField(&V::identifier, u"identifier"_s,
                  {.label = u"Container-Nr."_s,
                   .hint = u"z.B. \"C-001\", \"Container 42\""_s,
                   .prefixIcon = u"tag"_s})
            .check(requiredValidator()),
        choiceField(&V::containerType, u"containerType"_s, typeItems(),
                    {.label = u"Containertyp"_s, .prefixIcon = u"view_in_ar"_s})
            .check(requiredValidator())
            .check(notHeader)
            .into(&m_type),
        m_typeChips,
        choiceField(&V::wasteType, u"wasteType"_s, wastes,
                    {.label = u"Abfallart"_s, .hint = u"Optional"_s, .prefixIcon = u"delete_outline"_s},
                    waste),
        choiceField(&V::ownership, u"ownership"_s,
                    {{wireString(ContainerOwnership::company), u"Eigentum"_s},
                     {wireString(ContainerOwnership::customer), u"Kundeneigentum"_s}},
                    {.label = u"Eigentum"_s, .prefixIcon = u"business"_s}),
        gap<V>(8),
        heading(u"Aktueller Standort"_s, HeadingWeight::Bold),
        switchField(&V::isAtHomebase, u"isAtHomebase"_s, u"Am Heimatstandort"_s,
                    [](bool on) { return on ? homeYardText : u"Auf einer Baustelle"_s; })
            .into(&atHome),
    });
    // Has to follow place, because m_type is only set there, through into.
    markHeaders(m_type);

    // One box around the notice, the retry button and the site field lets followSwitch show or
    // hide them together.
    m_siteBox = new QWidget;
    auto *siteLayout = new QVBoxLayout(m_siteBox);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    siteLayout->setSpacing(8);
    m_sitesProblem = new QLabel(u"Die Baustellen konnten nicht geladen werden."_s);
    m_sitesProblem->setWordWrap(true);
    m_sitesProblem->setProperty("muted", true);
    siteLayout->addWidget(m_sitesProblem);
    m_sitesRetry = new QPushButton(u"Erneut versuchen"_s);
    m_sitesRetry->setProperty("variant", u"text"_s);
    m_sitesRetry->setAccessibleName(m_sitesRetry->text());
    connect(m_sitesRetry, &QPushButton::clicked, this, [this] { launch(m_cubit->loadSites()); });
    siteLayout->addWidget(m_sitesRetry, 0, Qt::AlignLeft);
    // Starts without entries; showSites fills them in from the cubit.
    m_site = new DropdownFormField(u"currentSiteId"_s, {},
                                   {.label = u"Baustelle"_s, .prefixIcon = u"location_city"_s});
    m_site->setValidators({requiredValidator()});
    siteLayout->addWidget(m_site);
    m_form->column()->addWidget(m_siteBox);
    // Bound by hand because the field lives in m_siteBox and not among the fields handed to place.
    // Without this, read would not deliver the chosen site.
    m_binding.bind(m_site, &V::currentSiteId, choiceCodec<QString>());

    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &ContainerFormPage::save);

    addScrollingForm(layout, m_form);

    connect(m_type, &FormField::valueChanged, this, &ContainerFormPage::showTypeChips);
    // Switching to the home yard drops the chosen site, so switching back shows an empty field and
    // the user has to choose again.
    connect(atHome, &FormField::valueChanged, this, [this](const QVariant &value) {
        if (value.toBool())
            m_site->setValue(QVariant());
        followSwitch();
    });
    connect(m_cubit.get(), &CubitBase::changed, this, &ContainerFormPage::render);
    // The signals fire only on later changes, so the first view is set by hand. The site read is
    // launched last, when render is already connected and can receive its result.
    showTypeChips();
    followSwitch();
    showSites();
    launch(m_cubit->loadSites());
}

QStringList ContainerFormPage::typeChips() const
{
    QStringList texts;
    for (QWidget *chip : m_typeChips->chips())
        if (auto *icon = qobject_cast<SiteIconChip *>(chip))
            texts.append(icon->text());
    return texts;
}

// Rebuilds the row from the field's current value on every change. With no type chosen, or a
// header, the row is left empty and hidden.
void ContainerFormPage::showTypeChips()
{
    m_typeChips->clear();
    const QString wire = m_type->value().toString();
    // The header test also protects fromString below, which expects the wire name of a type.
    const bool known = !wire.isEmpty() && !wire.startsWith(headerPrefix);
    m_typeChips->setVisible(known);
    if (!known)
        return;
    const ContainerStructureType type = fromString<ContainerStructureType>(wire);
    const ContainerCategory category = containerCategory(type);
    const StatusShades colors = categoryColors(category);
    const QColor neutral = AppTheme::scheme().onSurfaceVariant;
    QColor tint = neutral;
    tint.setAlphaF(0.12);
    m_typeChips->addChip(new SiteIconChip(QString(), displayName(category), colors.light, colors.dark));
    m_typeChips->addChip(new SiteIconChip(QString(), volumeDisplay(type), tint, neutral));
    if (const auto note = containerNote(type))
        m_typeChips->addChip(new SiteIconChip(QString(), *note, tint, neutral));
}

void ContainerFormPage::followSwitch()
{
    m_siteBox->setVisible(!m_binding.read().isAtHomebase);
}

// Handles three situations. If the list failed, the notice and retry show and the chosen site is
// kept. If the list was read, a chosen site that is not in it is cleared. If neither has happened
// yet, the value is left alone, because an empty list says nothing about the site.
void ContainerFormPage::showSites()
{
    const bool missing = m_cubit->sitesMissing();
    m_sitesProblem->setVisible(missing);
    m_sitesRetry->setVisible(missing);
    QList<DropdownItem> items;
    for (const auto &site : m_cubit->sites())
        items.append({site.id, site.nickname});
    // The stored site is offered again only while it is still the chosen one and its record came
    // with the container, since the nickname in that record is the entry's label.
    const QVariant chosen = m_site->value();
    if (missing) {
        // Without the list the stored site stays a choice, so a save keeps it.
        if (m_container && m_container->currentSite && chosen.toString() == m_container->currentSiteId)
            items.append({m_container->currentSiteId, m_container->currentSite->nickname});
    } else if (m_cubit->sitesRead() && !chosen.isNull() &&
               std::none_of(items.cbegin(), items.cend(),
                            [&](const DropdownItem &item) { return item.value == chosen; })) {
        // A paused or finished site is not offered: the container must be placed anew.
        m_site->setValue(QVariant());
    }
    // Done last, after the value has been checked against the new entries.
    m_site->setItems(std::move(items));
}

// Runs on every state change of the cubit, for the site read as well as for a save.
void ContainerFormPage::render()
{
    const auto &state = m_cubit->state();
    // An error while no save runs can only concern the sites here, so it goes to the notice above
    // the field and not to showSaveOutcome.
    if (const auto *error = std::get_if<ContainerFormError>(&state); error && !m_saving) {
        // The site read failed: the problem stands above the site field with its retry.
        m_sitesProblem->setText(
            u"Die Baustellen konnten nicht geladen werden: %1"_s.arg(pb::errorText(error->message)));
        m_form->setEnabled(true);
        showSites();
        return;
    }
    // Must come after the branch above. When a save fails, m_saving is still true there, the
    // branch is skipped, the flag falls here and showSaveOutcome gets the error. An error after
    // that, with the flag down, counts as a site read again. Loading leaves the flag up, as the
    // save has not ended.
    if (!std::holds_alternative<ContainerFormLoading>(state))
        m_saving = false;
    const bool running = showSaveOutcome<ContainerFormLoading, ContainerFormSuccess, ContainerFormError>(
        this, m_router, m_form, m_save, state, u"Container gespeichert"_s);
    if (!running)
        showSites(); // also a site read that ended during the save
}

// Stops at the first failed check and leaves the form as it is. The values are a copy, so clearing
// the site below does not touch the field.
void ContainerFormPage::save()
{
    if (!m_form->validate())
        return;
    ContainerFormValues values = m_binding.read();
    // A container at the home yard is saved without a site, whatever the hidden field still holds.
    if (values.isAtHomebase)
        values.currentSiteId.clear();
    // Checks the rule on the values themselves, apart from the field's validator: away from home,
    // a site is required.
    if (!values.isAtHomebase && values.currentSiteId.isEmpty()) {
        Notices::show(this, u"Bitte wählen Sie eine Baustelle aus"_s);
        return;
    }
    // Set before the cubit is called, because the call may change the state before it returns, and
    // render would then take a failed save for a failed site read.
    m_saving = true;
    if (m_container)
        launch(m_cubit->updateContainer(m_container->id, values));
    else
        launch(m_cubit->createContainer(values));
}
