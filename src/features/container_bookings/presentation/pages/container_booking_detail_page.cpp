#include "features/container_bookings/presentation/pages/container_booking_detail_page.h"

#include "core/map/page_maps.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/button_role.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/detail_write.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/section_card.h"
#include "core/widgets/site_icon_chip.h"
#include "core/widgets/tap_frame.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"
#include "features/container_bookings/presentation/widgets/accept_booking_dialog.h"
#include "features/shared/data/models/new_order_payload.h"
#include "features/shared/routes/paths.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QString dateText(QDate date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

// The banner's rounded tint in the status colour: fill at 10 %, border at 30 %.
class StatusBanner : public QWidget
{
public:
    explicit StatusBanner(QColor color) : m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tinted(m_color, 0.3), 1));
        painter.setBrush(tinted(m_color, 0.1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor m_color;
};

QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, size));
    return label;
}

QLabel *mutedText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("muted", true);
    label->setProperty("textStyle", u"bodySmall"_s);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString documentAmountText(double amount)
{
    return QString::number(amount, 'f', 2) + u" €"_s;
}

ContainerBookingDetailPage::ContainerBookingDetailPage(ContainerBookingModel booking,
                                                       std::shared_ptr<ContainerBookingListCubit> cubit,
                                                       Router &router, MapSettings mapSettings,
                                                       QWidget *parent)
    : QWidget(parent), m_booking(std::move(booking)), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Buchung"_s);
    QVBoxLayout *layout = pageColumn(this);
    const DetailBar bar = addDetailBar(
        layout, u"Buchung"_s, m_router, &m_busy, [this] { openEdit(); },
        [this] { launch(confirmAndDelete()); },
        [this](AppBar *appBar) {
            m_offer = appBar->addAction(u"description"_s, u"Angebot erstellen"_s, [this] { openOffer(); });
        });
    m_bar = bar.bar;
    m_edit = bar.edit;
    m_delete = bar.remove;

    QVBoxLayout *column = addScrollingDetail(layout, nullptr, QMargins(16, 16, 16, 80), 12);
    buildBanner(column);
    buildSections(column, std::move(mapSettings));
    column->addStretch();
}

void ContainerBookingDetailPage::buildBanner(QVBoxLayout *column)
{
    const ContainerBookingModel &b = m_booking;
    const QColor statusColor = bookingStatusColor(b.status);
    auto *banner = new StatusBanner(statusColor);
    banner->setAccessibleName(u"Status"_s);
    auto *bannerColumn = new QVBoxLayout(banner);
    bannerColumn->setContentsMargins(16, 16, 16, 16);
    bannerColumn->setSpacing(12);
    auto *status = new StatusChip(displayName(b.status), statusColor, Qt::white);
    status->setAccessibleName(displayName(b.status));
    bannerColumn->addWidget(status, 0, Qt::AlignHCenter);
    if (b.status == BookingStatus::pending) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(16);
        buttons->addStretch();
        m_accept = new QPushButton(u"Annehmen"_s);
        setButtonRole(m_accept, ButtonRole::Approve, u"check"_s);
        m_accept->setAccessibleName(m_accept->text());
        connect(m_accept, &QPushButton::clicked, this, [this] { launch(chooseAndAccept()); });
        buttons->addWidget(m_accept);
        m_decline = new QPushButton(u"Ablehnen"_s);
        setButtonRole(m_decline, ButtonRole::Decline, u"close"_s);
        m_decline->setAccessibleName(m_decline->text());
        connect(m_decline, &QPushButton::clicked, this, [this] { launch(confirmAndDecline()); });
        buttons->addWidget(m_decline);
        buttons->addStretch();
        bannerColumn->addLayout(buttons);
    }
    column->addWidget(banner);
}

void ContainerBookingDetailPage::buildSections(QVBoxLayout *column, MapSettings mapSettings)
{
    const ContainerBookingModel &b = m_booking;
    const auto section = [this, column](const QString &icon, const QString &title) {
        auto *card = new SectionCard(icon, title);
        m_sections.append(card);
        column->addWidget(card);
        return card;
    };
    const auto &scheme = AppTheme::scheme();

    SectionCard *client = section(u"person"_s, u"Kunde"_s);
    if (b.client) {
        client->addText(b.client->displayName(), true);
        client->addText(b.client->fullAddress());
        client->addText(u"Tel: "_s + b.client->phone);
    } else {
        client->addText(u"Unbekannt"_s, true);
    }

    if (b.constructionSite) {
        SectionCard *site = section(u"location_city"_s, u"Baustelle"_s);
        site->addText(b.constructionSite->nickname, true);
        site->addText(b.constructionSite->fullAddress());
    }

    SectionCard *requested = section(u"inventory_2"_s, u"Angefragter Container"_s);
    auto *requestedChips = new ChipRow;
    requestedChips->addChip(new SiteIconChip(QString(), displayName(b.transportAction),
                                             scheme.secondaryContainer, scheme.onSecondaryContainer));
    requestedChips->addChip(new SiteIconChip(QString(), b.requestedContainerDescription(),
                                             scheme.primaryContainer, scheme.onPrimaryContainer));
    requested->body()->addWidget(requestedChips);

    if (b.status == BookingStatus::accepted && b.assignedContainer) {
        SectionCard *assigned = section(u"check_circle"_s, u"Zugewiesener Container"_s);
        auto *chips = new ChipRow;
        chips->addChip(new SiteIconChip(QString(), b.assignedContainer->identifier, StatusTints::success,
                                        StatusTints::successText));
        assigned->body()->addWidget(chips);
    }

    SectionCard *period = section(u"calendar_today"_s, u"Zeitraum"_s);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    const auto dateColumn = [](const QString &label, QDate date) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(mutedText(label));
        auto *value = new QLabel(dateText(date));
        value->setProperty("textStyle", u"titleSmall"_s);
        box->addWidget(value);
        return box;
    };
    dates->addLayout(dateColumn(u"Startdatum"_s, b.startDate));
    dates->addWidget(iconLabel(u"arrow_forward"_s, scheme.onSurfaceVariant, 20));
    dates->addLayout(dateColumn(u"Enddatum"_s, b.endDate));
    dates->addStretch();
    auto *days = new SiteIconChip(QString(), u"%1 Tage"_s.arg(b.durationDays()), scheme.primaryContainer,
                                  scheme.onPrimaryContainer);
    dates->addWidget(days);
    period->body()->addLayout(dates);

    if (const auto window = b.timeWindowDisplay()) {
        SectionCard *time = section(u"schedule"_s, u"Zeitfenster"_s);
        time->addText(*window);
    }

    if (b.vehicle) {
        SectionCard *vehicle = section(u"local_shipping"_s, u"Fahrzeug auswählen"_s);
        vehicle->addText(b.vehicle->nickname + u" ("_s + b.vehicle->numberPlate + u')', true);
    }

    SectionCard *address = section(u"location_on"_s, u"Lieferadresse"_s);
    address->addText(b.fullAddress());
    // A booking saved without a position shows no map: a pin at 0/0 would point at the sea.
    if (b.hasPosition()) {
        m_map = detailMap(std::move(mapSettings), {b.latitude, b.longitude}, u"location_on"_s,
                          bookingStatusColor(b.status), b.id);
        address->body()->addWidget(m_map);
    } else {
        address->body()->addWidget(mutedText(u"Keine Position hinterlegt"_s));
    }

    if (!b.notes.isEmpty())
        section(u"notes"_s, u"Notizen"_s)->addText(b.notes);
    if (!b.adminNotes.isEmpty())
        section(u"shield"_s, u"Interne Notizen"_s)->addText(b.adminNotes);

    SectionCard *documents = section(u"folder"_s, u"Dokumente"_s);
    if (b.linkedOffers.isEmpty())
        documents->addText(u"Keine Dokumente vorhanden"_s)->setProperty("muted", true);
    for (const auto &offer : b.linkedOffers) {
        QWidget *row = documentRow(offer);
        documents->body()->addWidget(row);
        m_documentRows.append(row);
    }
}

QWidget *ContainerBookingDetailPage::documentRow(const OfferModel &offer)
{
    const bool invoice = offer.documentType == DocumentType::invoice;
    const QColor color = invoice ? StatusColors::green : StatusColors::blue;
    const QString title = offer.title.value_or(displayName(offer.documentType));
    auto *row = new TapFrame([this, offer] { openDocument(offer); });
    row->setAccessibleName(title);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    line->addWidget(iconLabel(invoice ? u"receipt"_s : u"description"_s, color, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(title);
    name->setProperty("textStyle", u"labelLarge"_s);
    name->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(
        mutedText(displayName(offer.documentType) + u" - "_s + dateText(offer.voucherDate.date())));
    line->addLayout(texts, 1);
    if (offer.totalGross && *offer.totalGross > 0) // nothing to show for none
        line->addWidget(new QLabel(documentAmountText(*offer.totalGross)));
    line->addWidget(new StatusChip(displayName(offer.status), tinted(color, 0.1), color));
    line->addWidget(iconLabel(u"chevron_right"_s, AppTheme::scheme().onSurfaceVariant, 20));
    return row;
}

QStringList ContainerBookingDetailPage::sectionTitles() const
{
    QStringList titles;
    for (auto *card : m_sections)
        titles.append(card->title());
    return titles;
}

QStringList ContainerBookingDetailPage::sectionTexts(const QString &title) const
{
    QStringList texts;
    for (auto *card : m_sections) {
        if (card->title() != title)
            continue;
        for (auto *label : card->findChildren<QLabel *>())
            if (!label->text().isEmpty() && label->text() != title)
                texts.append(label->text());
        for (auto *chip : card->findChildren<SiteIconChip *>())
            texts.append(chip->text());
    }
    return texts;
}

void ContainerBookingDetailPage::openEdit()
{
    pushEditThenLeave(m_router, this, paths::bookings.edit(m_booking.id), m_booking);
}

void ContainerBookingDetailPage::openOffer()
{
    m_router.push(paths::orders.create(),
                  NewOrderPayload{OfferSourceType::containerBooking, m_booking, std::nullopt});
}

void ContainerBookingDetailPage::openDocument(const OfferModel &offer)
{
    m_router.push(paths::orders.detail(offer.id), offer);
}

void ContainerBookingDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control :
         {static_cast<QWidget *>(m_offer), static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_delete),
          static_cast<QWidget *>(m_accept), static_cast<QWidget *>(m_decline)})
        if (control)
            control->setEnabled(!busy);
}

QCoro::Task<> ContainerBookingDetailPage::chooseAndAccept()
{
    if (m_busy)
        co_return;
    QPointer<ContainerBookingDetailPage> self(this); // the page may go while the dialog is open
    const auto chosen = co_await AcceptBookingDialog::choose(this, m_booking, m_cubit);
    if (!chosen || !self || m_busy || !m_router.isShown(this))
        co_return;
    // The list below reloads on our return; reloading this page's own holder would be wasted.
    co_await finishWrite(m_cubit->acceptBooking(m_booking.id, *chosen, false), u"Buchung angenommen"_s);
}

QCoro::Task<> ContainerBookingDetailPage::confirmAndDecline()
{
    if (m_busy)
        co_return;
    QPointer<ContainerBookingDetailPage> self(this);
    const bool confirmed =
        co_await ConfirmDialog::ask(this, u"Ablehnen"_s, u"Möchten Sie diese Buchung wirklich ablehnen?"_s,
                                    u"Ablehnen"_s, u"Abbrechen"_s, ButtonRole::Destructive);
    if (!confirmed || !self || m_busy || !m_router.isShown(this))
        co_return;
    co_await finishWrite(m_cubit->declineBooking(m_booking.id, false), u"Buchung abgelehnt"_s);
}

QCoro::Task<> ContainerBookingDetailPage::confirmAndDelete()
{
    if (m_busy)
        co_return;
    QPointer<ContainerBookingDetailPage> self(this);
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    if (!confirmed || !self || m_busy || !m_router.isShown(this))
        co_return;
    co_await finishWrite(m_cubit->deleteBooking(m_booking.id, false), u"Buchung gelöscht"_s);
}

QCoro::Task<> ContainerBookingDetailPage::finishWrite(QCoro::Task<std::optional<QString>> write,
                                                      QString doneText)
{
    return finishDetailWrite(this, m_router, std::move(write), std::move(doneText),
                             &ContainerBookingDetailPage::setBusy, m_cubit);
}
