/*
 * Shows one construction site from the copy it was given and lets the user edit it, open its
 * client or delete it. The constructor sets up the bar, the map and the scrolling column, and
 * buildContent fills that column once from m_site; nothing refreshes it later. Editing and opening
 * the client go through the router, while deletion is a coroutine that waits for the dialog and
 * then the cubit. While m_deleting is set, none of the three actions starts. After a successful
 * save or deletion the page pops itself with true, provided it is still on top.
 */
#include "features/construction_sites/presentation/pages/construction_site_detail_page.h"

#include "core/map/map_view.h"
#include "core/map/page_maps.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/divider.h"
#include "core/widgets/heading.h"
#include "core/widgets/info_row.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/site_icon_chip.h"
#include "core/widgets/tap_frame.h"
#include "features/construction_sites/presentation/cubits/construction_site_list_cubit.h"
#include "features/shared/routes/paths.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Formats a planned day with two-digit day and month, so the 3rd of May starts with 03.05. and
// ends with the four-digit year. A missing date gives a fixed text instead of an empty row.
QString plannedText(const std::optional<QDateTime> &date)
{
    if (!date)
        return u"Nicht festgelegt"_s;
    // The stored day as it stands, like the record form writes it.
    return QLocale(QLocale::German, QLocale::Germany).toString(date->date(), u"dd.MM.yyyy"_s);
}

QLabel *boldHeading(const QString &text)
{
    return heading(text, HeadingWeight::Bold);
}

QLabel *avatar(const QString &icon)
{
    auto *circle = new QLabel;
    circle->setObjectName(u"siteAvatar"_s);
    circle->setFixedSize(40, 40);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(Icons::pixmap(icon, AppTheme::scheme().onPrimaryContainer, 24));
    return circle;
}

// A card that reports a click anywhere on it.
class TapCard : public TapFrame
{
public:
    explicit TapCard(std::function<void()> onTap) : TapFrame(std::move(onTap)) { setProperty("card", true); }
};

} // namespace

ConstructionSiteDetailPage::ConstructionSiteDetailPage(ConstructionSiteModel site,
                                                       std::shared_ptr<ConstructionSiteListCubit> cubit,
                                                       Router &router, MapSettings mapSettings,
                                                       QWidget *parent)
    : QWidget(parent), m_site(std::move(site)), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(m_site.nickname);
    QVBoxLayout *layout = pageColumn(this);
    // The bar receives the address of m_deleting, not its value, so it can see changes that
    // setDeleting makes later. The two buttons it returns are kept because setDeleting switches
    // them.
    const DetailBar bar = addDetailBar(
        layout, m_site.nickname, m_router, &m_deleting, [this] { openEdit(); }, [this] { askDelete(); });
    m_edit = bar.edit;
    m_delete = bar.remove;

    m_map = detailMap(std::move(mapSettings), {m_site.latitude, m_site.longitude}, u"location_city"_s,
                      siteStatusColor(m_site.status), m_site.id);
    QVBoxLayout *column = addScrollingDetail(layout, m_map);
    buildContent(column);
    column->addStretch();
}

// Adds the sections from top to bottom in the order the user sees them. Status, address, planning
// and responsible person are there for every site; client, geography and notes appear only when
// the site has them. m_responsible is set in both of its branches, which responsibleText relies
// on, whereas m_clientCard stays null without an expanded client.
void ConstructionSiteDetailPage::buildContent(QVBoxLayout *column)
{
    const auto &scheme = AppTheme::scheme();
    const ConstructionSiteModel &s = m_site;

    auto *chips = new ChipRow;
    const QColor statusColor = siteStatusColor(s.status);
    // The chip's background is the status colour at 20 percent opacity, with the full colour on
    // top of it. Changing the alpha on a copy keeps statusColor opaque for the icon and text.
    QColor statusTint = statusColor;
    statusTint.setAlphaF(0.2);
    chips->addChip(new SiteIconChip(u"flag"_s, displayName(s.status), statusTint, statusColor));
    if (s.siteType == SiteType::lieferadresse)
        chips->addChip(new SiteIconChip(u"local_shipping"_s, u"Lieferadresse"_s, scheme.tertiaryContainer,
                                        scheme.onTertiaryContainer));
    else
        chips->addChip(new SiteIconChip(u"construction"_s, u"Baustelle"_s, scheme.secondaryContainer,
                                        scheme.onSecondaryContainer));
    column->addWidget(chips);

    if (s.client) {
        column->addSpacing(8);
        column->addWidget(boldHeading(u"Kunde"_s));
        auto *card = new TapCard([this] { openClient(); });
        card->setAccessibleName(s.client->displayName());
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(16);
        line->addWidget(avatar(s.client->isCompany ? u"business"_s : u"person"_s));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(s.client->displayName());
        title->setProperty("textStyle", u"bodyLarge"_s);
        texts->addWidget(title);
        auto *subtitle = new QLabel(s.client->fullAddress());
        subtitle->setProperty("textStyle", u"bodyMedium"_s);
        subtitle->setProperty("muted", true);
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
        // The stretch of 1 gives the texts all spare width, which keeps the chevron at the right
        // edge.
        line->addLayout(texts, 1);
        auto *chevron = new QLabel;
        chevron->setPixmap(Icons::pixmap(u"chevron_right"_s, scheme.onSurfaceVariant, 24));
        line->addWidget(chevron);
        m_clientCard = card;
        column->addWidget(card);
    }

    column->addWidget(new Divider);
    column->addWidget(boldHeading(u"Adresse"_s));
    // Street "Hauptstraße" with house number "12" becomes "Hauptstraße 12". A missing or empty
    // number adds nothing, not even the space.
    QString street = s.street;
    if (s.houseNumber && !s.houseNumber->isEmpty())
        street += u' ' + *s.houseNumber;
    column->addWidget(new InfoRow(u"location_on"_s, u"Straße"_s, street));
    // Street and house number are left out here because the row above already shows them.
    column->addWidget(
        new InfoRow(u"location_city"_s, u"PLZ / Stadt"_s, joinAddress({}, s.postalCode, {}, s.city)));
    if (!s.ortsteil.isEmpty())
        column->addWidget(new InfoRow(u"place"_s, u"Ortsteil"_s, s.ortsteil));

    if (s.country || s.bundesland || s.regierungsbezirk || s.kreis) {
        column->addWidget(new Divider);
        column->addWidget(boldHeading(u"Geografie"_s));
        const auto add = [column](const QString &icon, const QString &label,
                                  const std::optional<QString> &value) {
            // An empty string is treated like a missing value, so no row appears with a label and
            // nothing beside it.
            if (value && !value->isEmpty())
                column->addWidget(new InfoRow(icon, label, *value));
        };
        add(u"public"_s, u"Land"_s, s.country);
        add(u"map"_s, u"Bundesland"_s, s.bundesland);
        add(u"map"_s, u"Regierungsbezirk"_s, s.regierungsbezirk);
        add(u"map"_s, u"Kreis"_s, s.kreis);
    }

    column->addWidget(new Divider);
    column->addWidget(boldHeading(u"Planung"_s));
    column->addWidget(new InfoRow(u"calendar_today"_s, u"Geplanter Start"_s, plannedText(s.plannedStart)));
    column->addWidget(new InfoRow(u"calendar_today"_s, u"Geplantes Ende"_s, plannedText(s.plannedEnd)));
    // The row exists only when durationDays yields a number; a result of 14 is shown as "14 Tage".
    if (const auto days = s.durationDays())
        column->addWidget(new InfoRow(u"timelapse"_s, u"Dauer"_s, QString::number(*days) + u" Tage"_s));

    column->addWidget(new Divider);
    column->addWidget(boldHeading(u"Verantwortlicher"_s));
    if (!s.responsibleUserName) {
        auto *none = new QLabel(u"Kein Verantwortlicher zugewiesen"_s);
        none->setProperty("muted", true);
        m_responsible = none;
    } else {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(16);
        line->addWidget(avatar(u"person"_s));
        auto *name = new QLabel(*s.responsibleUserName);
        // responsibleText finds the label by this object name, so both places must change
        // together.
        name->setObjectName(u"responsibleName"_s);
        name->setProperty("textStyle", u"titleMedium"_s);
        line->addWidget(name, 1);
        m_responsible = row;
    }
    column->addWidget(m_responsible);

    if (!s.notes.isEmpty()) {
        column->addWidget(new Divider);
        column->addWidget(boldHeading(u"Notizen"_s));
        auto *box = new QLabel(s.notes);
        box->setObjectName(u"notesBox"_s);
        box->setWordWrap(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(box);
    }
}

// Compares with the label exactly as shown on the page, German text included. For "Dauer" it
// returns the whole text, such as "14 Tage", and for "Ortsteil" it returns none when the site has
// no such district.
std::optional<QString> ConstructionSiteDetailPage::rowValue(const QString &label) const
{
    for (const auto *row : findChildren<InfoRow *>())
        if (row->label() == label)
            return row->value();
    return std::nullopt;
}

QStringList ConstructionSiteDetailPage::headings() const
{
    QStringList texts;
    // The order comes from the widget tree, so it follows the screen only as long as buildContent
    // adds its headings from top to bottom.
    for (const auto *label : findChildren<QLabel *>(u"sectionHeading"_s))
        texts.append(label->text());
    return texts;
}

QString ConstructionSiteDetailPage::responsibleText() const
{
    // m_responsible is itself a label when nobody is assigned and a plain widget holding the name
    // label otherwise, so the cast tells the two cases apart.
    if (const auto *label = qobject_cast<QLabel *>(m_responsible))
        return label->text();
    if (const auto *name = m_responsible->findChild<QLabel *>(u"responsibleName"_s))
        return name->text();
    return {};
}

QList<SiteIconChip *> ConstructionSiteDetailPage::chips() const
{
    return findChildren<SiteIconChip *>();
}

void ConstructionSiteDetailPage::openEdit()
{
    if (m_deleting)
        return;
    // The callback runs when the edit page closes, and this page may have been destroyed by then;
    // the guarded pointer turns null in that case.
    QPointer<ConstructionSiteDetailPage> self(this);
    Router *router = &m_router;
    m_router.push(paths::constructionSites.edit(m_site.id), m_site, [self, router](std::any result) {
        // The pointer form of any_cast gives null for an empty or differently typed result, so
        // leaving the edit page without saving does nothing here.
        const bool *saved = std::any_cast<bool>(&result);
        // The page never reads the site again: after a save it makes way for the page below.
        if (saved && *saved && self && router->isShown(self) && router->topPage() == self)
            router->pop(true);
    });
}

void ConstructionSiteDetailPage::openClient()
{
    // The client check protects the dereference below, since this method is public and can be
    // called on a page that has no client card.
    if (!m_site.client || m_deleting)
        return;
    m_router.push(paths::clients.detail(m_site.client->id), *m_site.client);
}

void ConstructionSiteDetailPage::askDelete()
{
    if (m_deleting)
        return;
    launch(confirmAndDelete());
}

// Changes the flag and both buttons together. The flag is needed besides the disabled buttons
// because openEdit, openClient and askDelete can also be called directly.
void ConstructionSiteDetailPage::setDeleting(bool deleting)
{
    m_deleting = deleting;
    m_edit->setEnabled(!deleting);
    m_delete->setEnabled(!deleting);
}

QCoro::Task<> ConstructionSiteDetailPage::confirmAndDelete()
{
    QPointer<ConstructionSiteDetailPage> self(this); // the page may go while the dialog or the server waits
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    if (!confirmed || !self)
        co_return;
    // This copy keeps the cubit when the page, and m_cubit with it, is destroyed during the wait.
    auto cubit = m_cubit;
    Router *router = &m_router;
    setDeleting(true);
    const auto refusal = co_await cubit->deleteSite(m_site.id);
    // Must come before any use of a member: with the page gone, the deletion has still run its
    // course but there is nothing left to update.
    if (!self)
        co_return;
    if (refusal) {
        // The record still exists, so the page becomes usable again and the user can retry.
        setDeleting(false);
        Notices::show(this, pb::errorText(*refusal));
        co_return;
    }
    // Shown before the pop, while this page can still serve as its parent. m_deleting stays set
    // after a success, so a page that is not popped offers no actions on the deleted record.
    Notices::show(this, u"Baustelle gelöscht"_s);
    // Another page may have been opened on top during the wait; popping then would close that one
    // instead.
    if (router->isShown(this) && router->topPage() == this)
        router->pop(true);
}
