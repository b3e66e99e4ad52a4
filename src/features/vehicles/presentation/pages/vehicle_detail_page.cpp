/*
 * Shows one vehicle from the copy handed over at construction and starts its editing or deletion.
 * The constructor places the bar, then the map if there is a position, then the scrolling column
 * that buildContent and, last, buildCompatibility fill. The query methods search the child widgets
 * instead of the model, so they report what the page really shows; they depend on the labels,
 * object names and properties set while building. While a deletion runs, m_deleting blocks both
 * editing and a second deletion.
 */
#include "features/vehicles/presentation/pages/vehicle_detail_page.h"

#include "core/map/map_view.h"
#include "core/map/page_maps.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/divider.h"
#include "core/widgets/heading.h"
#include "core/widgets/info_row.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/site_icon_chip.h"
#include "features/shared/routes/paths.h"
#include "features/vehicles/presentation/cubits/vehicle_list_cubit.h"
#include "features/vehicles/presentation/widgets/vehicle_list_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QString typeWithVolume(ContainerStructureType type)
{
    // Both texts go in with one arg call, so a percent sign within the name is not taken for a
    // place marker.
    return u"%1 (%2)"_s.arg(displayName(type), volumeDisplay(type));
}

// Judged by the type's default categories alone. A type without any counts as carrying nothing,
// whatever the single vehicle has listed as additional.
bool carriesContainers(VehicleType type)
{
    return !VehicleModel::defaultContainerCategoriesOf(type).isEmpty();
}

// tone: "errorText" or "successText", a colour role of the theme.
QLabel *smallHeading(const QString &text, const char *tone)
{
    auto *label = new QLabel(text);
    label->setProperty("textStyle", u"labelMedium"_s);
    // The tone is itself the name of the property, set to true, so it must be spelled exactly as
    // the theme expects.
    label->setProperty(tone, true);
    return label;
}

// Tags the row with its group name, which containerTexts later compares. A group renamed here has
// to be renamed for the callers of containerTexts too.
ChipRow *chipGroup(const QString &group)
{
    auto *row = new ChipRow;
    row->setProperty("containerGroup", group);
    return row;
}

} // namespace

VehicleDetailPage::VehicleDetailPage(VehicleModel vehicle, std::shared_ptr<VehicleListCubit> cubit,
                                     Router &router, MapSettings mapSettings, QWidget *parent)
    : QWidget(parent), m_vehicle(std::move(vehicle)), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(m_vehicle.nickname);
    QVBoxLayout *layout = pageColumn(this);
    // The bar gets the address of m_deleting, not its value, so it can see what setDeleting
    // changes later.
    const DetailBar bar = addDetailBar(
        layout, m_vehicle.nickname, m_router, &m_deleting, [this] { openEdit(); }, [this] { askDelete(); });
    // Kept so that setDeleting can switch both buttons off and on.
    m_edit = bar.edit;
    m_delete = bar.remove;

    // Without a position there is nothing to centre a map on: the page starts with the badges.
    if (m_vehicle.hasPosition())
        m_map = detailMap(std::move(mapSettings), {m_vehicle.latitude, m_vehicle.longitude},
                          vehicleIcon(m_vehicle.type), StatusColors::blue, m_vehicle.id);
    // m_map is still null here for a vehicle without a position.
    QVBoxLayout *column = addScrollingDetail(layout, m_map);
    buildContent(column);
    // Takes up the spare height, so short content stays at the top.
    column->addStretch();
}

void VehicleDetailPage::buildContent(QVBoxLayout *column)
{
    const auto &scheme = AppTheme::scheme();
    const VehicleModel &v = m_vehicle;

    auto *badges = new QWidget;
    auto *badgeLine = new QHBoxLayout(badges);
    badgeLine->setContentsMargins(0, 0, 0, 0);
    badgeLine->addWidget(new SiteIconChip(vehicleIcon(v.type), displayName(v.type), scheme.primaryContainer,
                                          scheme.onPrimaryContainer));
    // The stretch between the two chips pushes the type to the left edge and the GPS state to the
    // right.
    badgeLine->addStretch();
    if (v.hasPosition()) {
        const QColor green = StatusPairs::green().dark;
        badgeLine->addWidget(new SiteIconChip(u"gps_fixed"_s, u"GPS aktiv"_s, tinted(green, 0.2), green));
    } else {
        badgeLine->addWidget(new SiteIconChip(u"gps_off"_s, u"Kein GPS"_s, scheme.surfaceContainerHighest,
                                              scheme.onSurfaceVariant));
    }
    column->addWidget(badges);

    column->addWidget(new InfoRow(u"badge"_s, u"Spitzname"_s, v.nickname));
    // An empty plate gets no row at all, so rowValue then answers none and not an empty text.
    if (!v.numberPlate.isEmpty())
        column->addWidget(new InfoRow(u"pin"_s, u"Kennzeichen"_s, v.numberPlate));

    column->addWidget(new Divider);
    column->addWidget(heading(u"Zugewiesener Fahrer"_s, HeadingWeight::Bold));
    // The name decides here, not the driver's id. Both branches give their label the same object
    // name, so the driver text can be found in either case.
    if (!v.assignedUserName) {
        auto *none = new QLabel(u"Kein Fahrer zugewiesen"_s);
        none->setObjectName(u"driverText"_s);
        none->setProperty("muted", true);
        column->addWidget(none);
    } else {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(16);
        auto *circle = new QLabel;
        circle->setObjectName(u"siteAvatar"_s);
        circle->setFixedSize(40, 40);
        circle->setAlignment(Qt::AlignCenter);
        circle->setPixmap(Icons::pixmap(u"person"_s, scheme.onPrimaryContainer, 24));
        line->addWidget(circle);
        auto *name = new QLabel(*v.assignedUserName);
        name->setObjectName(u"driverText"_s);
        name->setProperty("textStyle", u"titleMedium"_s);
        name->setWordWrap(true);
        // The factor 1 gives the name all the width the circle leaves, which the word wrap needs.
        line->addWidget(name, 1);
        column->addWidget(row);
    }

    if (v.hasPosition()) {
        column->addWidget(new Divider);
        column->addWidget(heading(u"Aktueller Standort"_s, HeadingWeight::Bold));
        // Fixed notation with six decimals: 49.45 is written as "49.450000". Place markers without
        // an L ignore the locale, so the decimal sign stays a point and does not clash with the
        // comma between the two values.
        column->addWidget(new InfoRow(u"location_on"_s, u"Koordinaten"_s,
                                      u"%1, %2"_s.arg(v.latitude, 0, 'f', 6).arg(v.longitude, 0, 'f', 6)));
        // Sits inside the position block, so a time without a position is not shown. The time is
        // converted to the machine's zone first: 12:05 UTC reads 13:05 on German winter time.
        if (v.locationUpdated)
            column->addWidget(
                new InfoRow(u"schedule"_s, u"Letzte Aktualisierung"_s,
                            QLocale(QLocale::German, QLocale::Germany)
                                .toString(v.locationUpdated->toLocalTime(), u"dd.MM.yyyy HH:mm"_s)));
    }

    column->addWidget(new Divider);
    column->addWidget(heading(u"Kompatible Container"_s, HeadingWeight::Bold));
    buildCompatibility(column);
}

// Shows the categories and types first and then, only where there are some, the vehicle's own
// exclusions and additions. A type that carries no containers gets a single sentence and the
// method ends there, so none of the four chip groups exists.
void VehicleDetailPage::buildCompatibility(QVBoxLayout *column)
{
    const VehicleModel &v = m_vehicle;
    if (!carriesContainers(v.type)) {
        auto *none = new QLabel(u"Kann keine Container transportieren"_s);
        none->setProperty("muted", true);
        // The font is changed on a copy and set back, because the label hands out its own only for
        // reading.
        QFont italic = none->font();
        italic.setItalic(true);
        none->setFont(italic);
        column->addWidget(none);
        return;
    }

    auto *categories = chipGroup(u"categories"_s);
    for (const auto category : v.defaultContainerCategories()) {
        const StatusShades shades = vehicleCategoryShades(category);
        categories->addChip(
            new SiteIconChip(u"check_circle"_s, displayName(category), shades.light, shades.dark));
    }
    column->addWidget(categories);

    auto *typesLabel = new QLabel(u"Containertypen:"_s);
    typesLabel->setProperty("textStyle", u"bodySmall"_s);
    typesLabel->setProperty("muted", true);
    column->addWidget(typesLabel);
    auto *types = chipGroup(u"types"_s);
    for (const auto type : v.compatibleContainerTypes()) {
        // These boxes are plain labels and not icon chips, which is why containerTexts has to read
        // two kinds of widget.
        auto *box = new QLabel(typeWithVolume(type));
        box->setProperty("chip", true);
        types->addChip(box);
    }
    column->addWidget(types);

    // This group and the next are built only when they have entries. For a group that was not
    // built containerTexts returns an empty list.
    if (!v.excludedContainerTypes.isEmpty()) {
        column->addWidget(smallHeading(u"Ausgeschlossene Containertypen"_s, "errorText"));
        auto *excluded = chipGroup(u"excluded"_s);
        for (const auto type : v.excludedContainerTypes)
            excluded->addChip(new SiteIconChip(u"block"_s, displayName(type), StatusPairs::red().light,
                                               StatusPairs::red().dark));
        column->addWidget(excluded);
    }
    if (!v.additionalContainerTypes.isEmpty()) {
        column->addWidget(smallHeading(u"Zusätzliche Containertypen"_s, "successText"));
        auto *additional = chipGroup(u"additional"_s);
        for (const auto type : v.additionalContainerTypes)
            additional->addChip(new SiteIconChip(u"add_circle"_s, displayName(type),
                                                 StatusPairs::green().light, StatusPairs::green().dark));
        column->addWidget(additional);
    }
}

// Searches all descendants and stops at the first row whose label is equal, case included:
// "Kennzeichen" finds the plate, "kennzeichen" finds nothing.
std::optional<QString> VehicleDetailPage::rowValue(const QString &label) const
{
    for (const auto *row : findChildren<InfoRow *>())
        if (row->label() == label)
            return row->value();
    return std::nullopt;
}

// Finds the headings by object name. The coloured ones from smallHeading are given no such name
// and so are left out.
QStringList VehicleDetailPage::headings() const
{
    QStringList texts;
    for (const auto *label : findChildren<QLabel *>(u"sectionHeading"_s))
        texts.append(label->text());
    return texts;
}

// Goes through all chip rows and keeps those tagged with the group by chipGroup. An unknown group
// gives an empty list.
QStringList VehicleDetailPage::containerTexts(const QString &group) const
{
    QStringList texts;
    for (const auto *row : findChildren<ChipRow *>()) {
        if (row->property("containerGroup").toString() != group)
            continue;
        for (const auto *chip : row->chips()) {
            // The boxes of "types" are labels and give their text, volume included; a chip that is
            // no label is read through its accessible name.
            if (const auto *label = qobject_cast<const QLabel *>(chip))
                texts.append(label->text());
            else
                texts.append(chip->accessibleName());
        }
    }
    return texts;
}

void VehicleDetailPage::openEdit()
{
    // Needed besides the disabled button, because the method is public and can be called without a
    // click.
    if (m_deleting)
        return;
    pushEditThenLeave(m_router, this, paths::vehicles.edit(m_vehicle.id), m_vehicle);
}

void VehicleDetailPage::askDelete()
{
    if (m_deleting)
        return;
    // The deletion callback holds copies of the cubit pointer and the id, so it needs neither the
    // page nor its members.
    auto cubit = m_cubit;
    const QString id = m_vehicle.id;
    launch(confirmDeleteAndLeave(
        this, m_router, [cubit, id] { return cubit->deleteVehicle(id); },
        [this](bool deleting) { setDeleting(deleting); }, u"Fahrzeug gelöscht"_s));
}

// Changes the flag and both buttons together, so that isDeleting agrees with what the user can
// press. Passing false gives the page back for use.
void VehicleDetailPage::setDeleting(bool deleting)
{
    m_deleting = deleting;
    m_edit->setEnabled(!deleting);
    m_delete->setEnabled(!deleting);
}
