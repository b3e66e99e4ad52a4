/*
 * Shows one container from the copy handed in and lets the user edit, move or delete it. The
 * constructor builds the whole column once from m_container, and no later step redraws it. The
 * edit action and the site button lead to the edit form, the location card to the site's own page.
 * Moving home and deleting run as coroutines: each starts a write on the cubit and passes it to
 * finishWrite, with setBusy as the switch for the buttons. m_busy is the state they share, and it
 * keeps a second write from starting while one runs.
 */
#include "features/containers/presentation/pages/container_detail_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_content.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/detail_write.h"
#include "core/widgets/divider.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/site_icon_chip.h"
#include "features/containers/presentation/cubits/container_list_cubit.h"
#include "features/shared/routes/paths.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Works on a copy so the caller can use the same colour twice, pale as the chip's ground and full
// as its text. An opaque colour with alpha 255 comes out at about 38, which is 0.15 of it.
QColor tintOf(const QColor &color)
{
    QColor tint = color;
    tint.setAlphaF(0.15);
    return tint;
}

// The order of the cases matters: the home flag wins even if a site is still attached, and a
// container that is neither at home nor has a site record gets the "unbekannt" card. Only the site
// case sets a chevron, because openSite leads somewhere only then.
CardSpec locationSpec(const ContainerModel &c)
{
    CardSpec card;
    if (c.isAtHomebase) {
        card.avatarIcon = u"home"_s;
        card.avatarTint = StatusColors::green;
        card.title = homeYardText;
        card.subtitles = {u"Am Heimatstandort"_s};
    } else if (c.currentSite) {
        card.avatarIcon = u"location_city"_s;
        card.avatarTint = containerAwayOrange;
        card.title = c.currentSite->nickname;
        card.subtitles = {c.currentSite->fullAddress()};
        card.trailingIcon = u"chevron_right"_s;
    } else {
        card.avatarIcon = u"help_outline"_s;
        card.avatarTint = containerAwayOrange;
        card.title = u"Standort unbekannt"_s;
        card.subtitles = {u"Der Container hat keinen zugewiesenen Standort"_s};
    }
    return card;
}

// The box starts without a parent; adding it to a layout that belongs to a widget gives it one.
// The inner widget becomes a child of the box, so both are deleted with the page.
QWidget *padded(QWidget *inner, int top = 12, int bottom = 12)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, top, 16, bottom);
    layout->addWidget(inner);
    return box;
}

} // namespace

ContainerDetailPage::ContainerDetailPage(ContainerModel container, std::shared_ptr<ContainerListCubit> cubit,
                                         Router &router, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_cubit(std::move(cubit)), m_router(router)
{
    // Read from the member, not the parameter: container was moved from in the initializer list
    // and no longer holds the data.
    const ContainerModel &c = m_container;
    setAccessibleName(c.identifier);
    QVBoxLayout *layout = pageColumn(this);
    const DetailBar bar = addDetailBar(
        layout, c.identifier, m_router, nullptr, [this] { openEdit(); },
        [this] { launch(confirmAndDelete()); });
    m_bar = bar.bar;
    m_edit = bar.edit;
    m_delete = bar.remove;
    QVBoxLayout *column = addScrollingDetail(layout, nullptr, QMargins(0, 16, 0, 16), 0);

    const ContainerCategory category = containerCategory(c.containerType);
    const StatusShades colors = categoryColors(category);
    auto *symbol = new QLabel;
    symbol->setProperty("detailSymbol", true);
    symbol->setPixmap(Icons::pixmap(u"inventory_2"_s, colors.dark, 48, IconStyle::Filled));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *name = heading(c.identifier, HeadingWeight::Bold, u"headlineSmall"_s);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    column->addWidget(padded(name, 8));

    // Type, volume, category and ownership each give a chip in every case. The note and the waste
    // type add one each when present, so the row holds four to six chips.
    auto *chips = new ChipRow;
    m_chips = chips;
    chips->addChip(
        new SiteIconChip(u"view_in_ar"_s, displayName(c.containerType), colors.light, colors.dark));
    const QColor neutral = AppTheme::scheme().onSurfaceVariant;
    chips->addChip(new SiteIconChip(u"straighten"_s, c.volumeDisplay(), tintOf(neutral), neutral));
    chips->addChip(new SiteIconChip(QString(), displayName(category), tintOf(neutral), neutral));
    if (const auto note = containerNote(c.containerType))
        chips->addChip(new SiteIconChip(QString(), *note, tintOf(customerPurple), customerPurple));
    const bool company = c.ownership == ContainerOwnership::company;
    const QColor owner = company ? QColor(0xFF00796B) : QColor(0xFFFF8F00);
    chips->addChip(new SiteIconChip(company ? u"business"_s : u"person"_s, displayName(c.ownership),
                                    tintOf(owner), owner));
    if (c.wasteType)
        chips->addChip(
            new SiteIconChip(u"delete_outline"_s, displayName(*c.wasteType), tintOf(neutral), neutral));
    column->addWidget(padded(chips, 4));

    column->addWidget(new Divider);
    column->addWidget(padded(heading(u"Aktueller Standort"_s, HeadingWeight::Bold), 12, 0));
    m_location = CardListView::singleCard(locationSpec(c), c.id);
    m_location->setAccessibleName(u"Aktueller Standort"_s);
    // The row number is dropped because the view holds a single card.
    connect(m_location, &CardListView::tapped, this, [this](int) { openSite(); });
    column->addWidget(padded(m_location, 0, 0));

    column->addWidget(padded(heading(u"Schnellaktionen"_s, HeadingWeight::Bold), 8, 8));
    auto *actions = new QWidget;
    auto *actionLayout = new QVBoxLayout(actions);
    actionLayout->setContentsMargins(16, 0, 16, 0);
    actionLayout->setSpacing(8);
    const QColor primary = AppTheme::scheme().primary;
    // Decided once, when the page is built. At the home yard there is nothing to move, so m_home
    // keeps its null default and setBusy has to test it.
    if (!c.isAtHomebase) {
        m_home = new QPushButton(Icons::icon(u"home"_s, primary, 18), u"Zum Heimatstandort"_s);
        m_home->setProperty("variant", u"outlined"_s);
        m_home->setAccessibleName(m_home->text());
        connect(m_home, &QPushButton::clicked, this, [this] { launch(moveHome()); });
        actionLayout->addWidget(m_home);
    }
    // Opens the same form as the edit action, since the site is chosen there; no write starts from
    // this button.
    m_toSite = new QPushButton(Icons::icon(u"location_city"_s, primary, 18), u"Zur Baustelle"_s);
    m_toSite->setProperty("variant", u"outlined"_s);
    m_toSite->setAccessibleName(m_toSite->text());
    connect(m_toSite, &QPushButton::clicked, this, &ContainerDetailPage::openEdit);
    actionLayout->addWidget(m_toSite);
    column->addWidget(actions);
    column->addStretch();
}

// Reads the texts back from the chip widgets instead of deriving them from the container again, so
// it reports what the constructor really built.
QStringList ContainerDetailPage::chipTexts() const
{
    QStringList texts;
    for (auto *chip : m_chips->findChildren<SiteIconChip *>())
        texts.append(chip->text());
    return texts;
}

QString ContainerDetailPage::locationTitle() const
{
    return locationSpec(m_container).title;
}

// value(0) gives an empty string if a card has no subtitle, where at(0) would be out of range.
QString ContainerDetailPage::locationSubtitle() const
{
    return locationSpec(m_container).subtitles.value(0);
}

void ContainerDetailPage::openEdit()
{
    // The page never reads the container again: after an edit it makes way for the list.
    pushEditThenLeave(m_router, this, paths::containers.edit(m_container.id), m_container);
}

// A tap arrives for every kind of location card, so the cases without a chevron are turned away
// here. The second test also protects the dereference of currentSite below.
void ContainerDetailPage::openSite()
{
    if (m_container.isAtHomebase || !m_container.currentSite)
        return;
    const ConstructionSiteModel site = *m_container.currentSite;
    m_router.push(paths::constructionSites.detail(site.id), site);
}

// finishWrite passes this on as a member pointer. The flag is kept besides the disabled buttons
// because the coroutines test it themselves, and confirmAndDelete does so again after its dialog.
void ContainerDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    m_delete->setEnabled(!busy);
    m_edit->setEnabled(!busy);
    m_toSite->setEnabled(!busy);
    if (m_home)
        m_home->setEnabled(!busy);
}

// The false tells the cubit not to reload its own list after the write.
QCoro::Task<> ContainerDetailPage::moveHome()
{
    if (m_busy)
        co_return;
    // The list below reloads on our return; reloading this page's own holder would be wasted.
    co_await finishWrite(m_cubit->moveToHomebase(m_container.id, false),
                         u"Container wurde zum Heimatstandort verschoben"_s);
}

QCoro::Task<> ContainerDetailPage::confirmAndDelete()
{
    if (m_busy)
        co_return;
    QPointer<ContainerDetailPage> self(this); // the page may go while the dialog waits
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    // The order is needed: self must be tested before m_busy and m_router, which are members of a
    // page that may be gone. m_busy is asked again because a move could have started since the
    // first check, and isShown stops a delete for a page the user has already left.
    if (!confirmed || !self || m_busy || !m_router.isShown(this))
        co_return;
    co_await finishWrite(m_cubit->deleteContainer(m_container.id, false), u"Container gelöscht"_s);
}

// Not a coroutine itself: it moves the running write and the text into finishDetailWrite and
// returns that task, which the callers await.
QCoro::Task<> ContainerDetailPage::finishWrite(QCoro::Task<std::optional<QString>> write, QString doneText)
{
    return finishDetailWrite(this, m_router, std::move(write), std::move(doneText),
                             &ContainerDetailPage::setBusy, m_cubit);
}
