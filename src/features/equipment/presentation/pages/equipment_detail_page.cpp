/*
 * Lays out one equipment item as a column of read-only widgets and sends edit, delete and site
 * taps on to the router and the cubit. The constructor builds the bar, then buildContent fills the
 * scrolled column and calls buildPlace and buildAssignment on the way. The content is built once
 * from the page's own copy of the item; afterwards just the deleting flag and the two bar buttons
 * change. That flag guards openSite, openEdit and askDelete. The text getters read the widgets,
 * not the item, so they give what is on screen.
 */
#include "features/equipment/presentation/pages/equipment_detail_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/divider.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/site_icon_chip.h"
#include "features/equipment/presentation/cubits/equipment_list_cubit.h"
#include "features/equipment/presentation/widgets/equipment_list_content.h"
#include "features/shared/routes/paths.h"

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

// The locale is fixed, so the system language has no influence: 5 March 2024 gives 05.03.2024. The
// date is taken as the moment holds it, without changing its time zone, and an invalid one gives
// an empty text.
QString germanDate(const QDateTime &moment)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(moment.date(), u"dd.MM.yyyy"_s);
}

// The label is made without a parent; it belongs to nobody until the caller adds it to a layout.
QLabel *centred(const QString &text, const QString &textStyle)
{
    auto *label = new QLabel(text);
    label->setProperty("textStyle", textStyle);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

EquipmentDetailPage::EquipmentDetailPage(EquipmentModel item, std::shared_ptr<EquipmentListCubit> cubit,
                                         Router &router, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(m_item.identifier);
    QVBoxLayout *layout = pageColumn(this);
    // The bar gets the address of m_deleting, not its value, so the flag has to remain a member of
    // this page and cannot become a local or a computed value.
    const DetailBar bar = addDetailBar(
        layout, m_item.identifier, m_router, &m_deleting, [this] { openEdit(); }, [this] { askDelete(); });
    // Both buttons must be kept here, because setDeleting uses them without a null check.
    m_edit = bar.edit;
    m_delete = bar.remove;

    QVBoxLayout *column = addScrollingDetail(layout, nullptr);
    buildContent(column);
    column->addStretch();
}

// Optional parts leave their member pointer null when the item lacks them, and rateText and
// notesText turn that null into an empty text. A new optional label needs the same check in its
// getter.
void EquipmentDetailPage::buildContent(QVBoxLayout *column)
{
    const auto &scheme = AppTheme::scheme();
    const EquipmentModel &e = m_item;

    auto *tile = new QLabel;
    tile->setObjectName(u"iconTile"_s);
    tile->setFixedSize(96, 96);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(kEquipmentIcon, scheme.onPrimaryContainer, 56));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto *name = centred(e.name, u"headlineSmall"_s);
    // The font is copied, changed and set again, since a change to the copy alone would not reach
    // the label.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    auto *number = centred(e.identifier, u"bodyLarge"_s);
    number->setSizePolicy(QSizePolicy::Ignored,
                          QSizePolicy::Preferred); // one long word must not widen the page
    number->setProperty("muted", true);
    column->addWidget(number);

    auto *chips = new ChipRow;
    chips->setObjectName(u"equipmentChips"_s);
    chips->addChip(new SiteIconChip(u"category"_s, displayName(e.category), StatusPairs::blue().light,
                                    StatusPairs::blue().dark));
    const auto shades = equipmentStatusShades(e.status);
    chips->addChip(new SiteIconChip(u"circle"_s, displayName(e.status), shades.light, shades.dark));
    if (e.isRentable)
        chips->addChip(new SiteIconChip(u"sell"_s, u"Vermietbar"_s, StatusPairs::green().light,
                                        StatusPairs::green().dark));
    column->addWidget(chips);

    // Tests whether a rate is present, not its value: a stored 0 shows as "0.00 €", while no rate
    // leaves the label out. The rentable flag plays no part here, so a rate can stand without the
    // "Vermietbar" chip.
    if (e.dailyRentalRate) {
        m_rate = new QLabel(u"Tagessatz (€): %1 €"_s.arg(*e.dailyRentalRate, 0, 'f', 2));
        m_rate->setProperty("chip", true);
        m_rate->setProperty("textStyle", u"titleMedium"_s);
        m_rate->setAccessibleName(m_rate->text());
        column->addWidget(m_rate, 0, Qt::AlignHCenter);
    }

    column->addWidget(new Divider);
    column->addWidget(heading(u"Aktueller Standort"_s, HeadingWeight::Bold));
    buildPlace(column);
    buildAssignment(column);

    if (!e.notes.isEmpty()) {
        column->addWidget(heading(u"Notizen"_s, HeadingWeight::Bold));
        m_notes = new QLabel(e.notes);
        m_notes->setObjectName(u"notesBox"_s);
        m_notes->setWordWrap(true);
        m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_notes);
    }
}

// The order of the cases matters: the home yard wins over a site, so an item at home that still
// carries a site shows the home card and opens nothing. Without a site object the place counts as
// unknown, even if a site id is there.
void EquipmentDetailPage::buildPlace(QVBoxLayout *column)
{
    const EquipmentModel &e = m_item;
    CardSpec card;
    if (e.isAtHomebase) {
        card.avatarIcon = u"home"_s;
        card.avatarTint = StatusPairs::green().dark;
        card.title = u"Homebase (Vorlin Recycling)"_s;
        card.subtitles = {u"Am Heimatstandort"_s};
    } else if (!e.currentSite) {
        card.avatarIcon = u"help"_s;
        card.avatarTint = StatusPairs::orange().dark;
        card.title = u"Standort unbekannt"_s;
    } else {
        card.avatarIcon = u"location_city"_s;
        card.avatarTint = AppTheme::scheme().primary;
        card.title = e.currentSite->nickname;
        card.subtitles = {e.currentSite->fullAddress()};
        card.trailingIcon = u"chevron_right"_s;
        // Set in this branch alone, so the tap is connected just where openSite has a site to
        // open.
        m_opensSite = true;
    }
    m_place = CardListView::singleCard(card, e.currentSiteId);
    m_place->setAccessibleName(u"Aktueller Standort"_s);
    if (m_opensSite)
        connect(m_place, &CardListView::tapped, this, [this](int) { openSite(); });
    column->addWidget(m_place);
}

// Depends on the dates alone, not on the place: an item at the home yard with a stored date still
// gets this card. With neither date no card is added and assignmentTexts stays empty.
void EquipmentDetailPage::buildAssignment(QVBoxLayout *column)
{
    const EquipmentModel &e = m_item;
    if (!e.assignmentStart && !e.assignmentEnd)
        return;
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(16);
    // Writes the same date twice: on two lines for the eye, and on one line as the accessible
    // name, which assignmentTexts returns.
    const auto addDate = [this, line](const QString &label, const QDateTime &moment) {
        auto *text = new QLabel(u"%1\n%2"_s.arg(label, germanDate(moment)));
        text->setProperty("textStyle", u"bodyMedium"_s);
        text->setAccessibleName(u"%1 %2"_s.arg(label, germanDate(moment)));
        line->addWidget(text);
        m_assignment.append(text);
    };
    if (e.assignmentStart)
        addDate(u"Einsatz von"_s, *e.assignmentStart);
    // The arrow belongs to the end date. With a start alone there is no arrow; with an end alone
    // the row begins with it.
    if (e.assignmentEnd) {
        auto *arrow = new QLabel;
        arrow->setPixmap(Icons::pixmap(u"arrow_forward"_s, AppTheme::scheme().onSurfaceVariant, 20));
        line->addWidget(arrow);
        addDate(u"Einsatz bis"_s, *e.assignmentEnd);
    }
    line->addStretch();
    column->addWidget(card);
}

// Finds the headings by object name at any depth below the page, so a label without that name is
// not reported.
QStringList EquipmentDetailPage::headings() const
{
    QStringList texts;
    for (const auto *label : findChildren<QLabel *>(u"sectionHeading"_s))
        texts.append(label->text());
    return texts;
}

// Chips of another type are passed over by the cast, and a missing row gives an empty list.
QStringList EquipmentDetailPage::chipTexts() const
{
    QStringList texts;
    if (const auto *row = findChild<ChipRow *>(u"equipmentChips"_s))
        for (const auto *chip : row->chips())
            if (const auto *iconChip = qobject_cast<const SiteIconChip *>(chip))
                texts.append(iconChip->text());
    return texts;
}

QString EquipmentDetailPage::rateText() const
{
    return m_rate ? m_rate->text() : QString();
}

QString EquipmentDetailPage::placeTitle() const
{
    return m_place->cardModel()->rows().value(0).card.title;
}

// The card for an unknown place has no subtitles; value(0) then gives an empty text where an index
// access would be out of range.
QString EquipmentDetailPage::placeSubtitle() const
{
    return m_place->cardModel()->rows().value(0).card.subtitles.value(0);
}

QStringList EquipmentDetailPage::assignmentTexts() const
{
    QStringList texts;
    for (const auto *label : m_assignment)
        texts.append(label->accessibleName());
    return texts;
}

QString EquipmentDetailPage::notesText() const
{
    return m_notes ? m_notes->text() : QString();
}

// Checks the site again before it is dereferenced, and does nothing while a delete is running. The
// site object travels with the path.
void EquipmentDetailPage::openSite()
{
    if (m_deleting || !m_item.currentSite)
        return;
    m_router.push(paths::constructionSites.detail(m_item.currentSite->id), *m_item.currentSite);
}

void EquipmentDetailPage::openEdit()
{
    if (m_deleting)
        return;
    pushEditThenLeave(m_router, this, paths::equipment.edit(m_item.id), m_item);
}

void EquipmentDetailPage::askDelete()
{
    if (m_deleting)
        return;
    // The delete callback holds its own share of the cubit and a copy of the id, so it does not
    // read the page's members when it runs. The busy callback does use the page.
    auto cubit = m_cubit;
    const QString id = m_item.id;
    launch(confirmDeleteAndLeave(
        this, m_router, [cubit, id] { return cubit->deleteEquipment(id); },
        [this](bool deleting) { setDeleting(deleting); }, u"Gerät gelöscht"_s));
}

// Flag and buttons change together: the buttons show the block, while the flag also stops calls
// that do not come from a button, such as a tap on the place card.
void EquipmentDetailPage::setDeleting(bool deleting)
{
    m_deleting = deleting;
    m_edit->setEnabled(!deleting);
    m_delete->setEnabled(!deleting);
}
