/*
 * Shows one rental as a status banner above a column of cards and starts the changes its status
 * permits. The widgets are built once, in the constructor, from the record handed over; a
 * successful change leaves the page instead of rebuilding it. Each change runs as a launched
 * coroutine that calls the cubit and switches the page to busy and back through setBusy. The flag
 * set there is checked by every action before it starts, so a second one cannot begin while the
 * first is running.
 */
#include "features/equipment_rentals/presentation/pages/equipment_rental_detail_page.h"

#include "core/map/map_marker.h"
#include "core/map/map_settings.h"
#include "core/map/page_maps.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/button_role.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/utils/date_utils.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/detail_page_frame.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/section_card.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"
#include "features/equipment_rentals/presentation/widgets/approve_rental_dialog.h"
#include "features/equipment_rentals/presentation/widgets/rental_list_content.h"
#include "features/shared/data/models/new_order_payload.h"
#include "features/shared/routes/paths.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QColor kGreen = StatusPairs::green().dark;
const QColor kLightGreen = StatusPairs::green().light;
const QColor kBlue = StatusPairs::blue().dark;

QLabel *text(const QString &content, const QString &textStyle = u"bodyMedium"_s, bool bold = false)
{
    // Made without a parent: the layout the label is added to gives it one, and with it an owner.
    auto *label = new QLabel(content);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("textStyle", textStyle);
    // a long word must not widen the page
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (bold) {
        // font() hands out a copy, so the bold one has to be set back on the label.
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QLabel *boldChip(const QString &content, const QColor &background, const QColor &foreground)
{
    auto *chip = new StatusChip(content, background, foreground);
    chip->setWordWrap(true);
    return chip;
}

// One date of the period: the small label above the date.
QWidget *dateColumn(const QString &label, const QDate &date)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *caption = text(label, u"bodySmall"_s);
    caption->setProperty("muted", true);
    column->addWidget(caption);
    column->addWidget(text(date.toString(u"dd.MM.yyyy"_s), u"bodyLarge"_s, true));
    // The box carries caption and date as one name, so assistive tools can announce them together.
    box->setAccessibleName(label + u' ' + date.toString(u"dd.MM.yyyy"_s));
    return box;
}

// An invoice gets the receipt icon in green, every other document type the description icon in
// blue. The title falls back to the name of the type when the offer has none, and the subtitle
// names the type in either case.
CardSpec documentCard(const OfferModel &offer)
{
    const bool invoice = offer.documentType == DocumentType::invoice;
    const QColor color = invoice ? kGreen : kBlue;
    // A copy, because only the chip's background is to be see-through at 10 percent; the avatar
    // and the chip's text keep the full colour.
    QColor tint = color;
    tint.setAlphaF(0.10);
    CardSpec card;
    card.avatarIcon = invoice ? u"receipt"_s : u"description"_s;
    card.avatarTint = color;
    card.title = offer.title.value_or(displayName(offer.documentType));
    card.subtitles = {displayName(offer.documentType) + u" - "_s + formatDate(offer.voucherDate)};
    card.chips = {CardChip{displayName(offer.status), tint, color}};
    if (offer.totalGross && *offer.totalGross > 0) // nothing to show for none
        card.trailingText = formatTwoDecimals(*offer.totalGross) + u" €"_s;
    card.trailingIcon = u"chevron_right"_s;
    return card;
}

} // namespace

EquipmentRentalDetailPage::EquipmentRentalDetailPage(EquipmentRentalModel rental,
                                                     std::shared_ptr<EquipmentRentalListCubit> cubit,
                                                     Router &router, QWidget *parent)
    : QWidget(parent), m_rental(std::move(rental)), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Vermietung"_s);
    QVBoxLayout *layout = pageColumn(this);
    // The bar gets the address of m_busy, not its value at this moment, so that later changes of
    // the flag reach it. The three action pointers have no initial value in the class and must be
    // set here before setBusy can use them.
    const DetailBar bar = addDetailBar(
        layout, u"Vermietung"_s, m_router, &m_busy, [this] { openEdit(); }, [this] { askDelete(); },
        [this](AppBar *appBar) {
            m_offer = appBar->addAction(u"description"_s, u"Angebot erstellen"_s, [this] { openOffer(); });
        });
    m_edit = bar.edit;
    m_delete = bar.remove;

    QVBoxLayout *column = addScrollingDetail(layout, nullptr, QMargins(16, 16, 16, 16), 16);
    buildBanner(column);
    column->addSpacing(8); // the first card 24 below the banner
    buildSections(column);
    // The stretch after the gap takes up spare height, so a short record keeps its cards at the
    // top instead of spreading them over the page.
    column->addSpacing(80);
    column->addStretch();
}

// Reads the status once. The pill, the tint and the buttons therefore belong to the status the
// page was opened with.
void EquipmentRentalDetailPage::buildBanner(QVBoxLayout *column)
{
    const auto shades = rentalStatusShades(m_rental.status);
    auto *banner = new TintedBox(shades.dark);
    banner->setObjectName(u"statusBanner"_s);
    auto *inside = new QVBoxLayout(banner);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(12);
    auto *pill = boldChip(displayName(m_rental.status), shades.dark, Qt::white);
    pill->setObjectName(u"statusPill"_s);
    inside->addWidget(pill, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // This stretch and the one after the switch hold the buttons in the middle between them,
    // whether there are two, one or none.
    buttons->addStretch();
    inside->addLayout(buttons);
    // Every status button goes through here, because being in m_statusButtons is what lets setBusy
    // switch it off. The list keeps the order of the calls, which is also the order on screen.
    const auto add = [this, buttons](const QString &icon, const QString &label, ButtonRole role,
                                     void (EquipmentRentalDetailPage::*action)()) {
        auto *button = new QPushButton(label);
        setButtonRole(button, role, icon);
        button->setAccessibleName(label);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
        m_statusButtons.append(button);
    };
    // A pending rental can be approved or rejected, an approved one activated and an active one
    // completed; rejected and completed ones offer no further step. Without a default branch a
    // compiler can warn here about a status added later.
    switch (m_rental.status) {
    case RentalStatus::pending:
        add(u"check"_s, u"Genehmigen"_s, ButtonRole::Approve, &EquipmentRentalDetailPage::askApprove);
        add(u"close"_s, u"Ablehnen"_s, ButtonRole::Decline, &EquipmentRentalDetailPage::askReject);
        break;
    case RentalStatus::approved:
        add(u"play_arrow"_s, u"Aktivieren"_s, ButtonRole::Approve, &EquipmentRentalDetailPage::askActivate);
        break;
    case RentalStatus::active:
        add(u"done_all"_s, u"Abschließen"_s, ButtonRole::Filled, &EquipmentRentalDetailPage::askComplete);
        break;
    case RentalStatus::rejected:
    case RentalStatus::completed:
        break;
    }
    buttons->addStretch();
    column->addWidget(banner);
}

// Adds the cards from top to bottom. Client, category, period, delivery address and documents are
// there for every rental, while equipment, site, daily rate and the two kinds of notes get a card
// only when the record has them.
void EquipmentRentalDetailPage::buildSections(QVBoxLayout *column)
{
    const auto &scheme = AppTheme::scheme();
    const EquipmentRentalModel &r = m_rental;
    // The card joins the column as soon as this is called, so the order of the calls is the order
    // on the page. It returns the card's body for the content.
    const auto section = [column](const QString &icon, const QString &title) {
        auto *card = new SectionCard(icon, title);
        column->addWidget(card);
        return card->body();
    };

    auto *client = section(u"person"_s, u"Kunde"_s);
    // A rental whose client was not expanded still gets its card, with a placeholder for the name
    // and without address and phone.
    client->addWidget(text(r.client ? r.client->displayName() : u"Unbekannt"_s, u"bodyLarge"_s, true));
    if (r.client) {
        client->addWidget(text(r.client->fullAddress()));
        client->addWidget(text(u"Tel: "_s + r.client->phone));
    }

    section(u"category"_s, u"Angefragte Kategorie"_s)
        ->addWidget(
            boldChip(displayName(r.requestedCategory), scheme.primaryContainer, scheme.onPrimaryContainer), 0,
            Qt::AlignLeft);

    if (r.equipment)
        section(u"construction"_s, u"Zugewiesenes Gerät"_s)
            ->addWidget(boldChip(r.equipment->identifier + u" - "_s + r.equipment->name, kLightGreen, kGreen),
                        0, Qt::AlignLeft);

    if (r.constructionSite) {
        auto *site = section(u"location_city"_s, u"Baustelle"_s);
        site->addWidget(text(r.constructionSite->nickname, u"bodyLarge"_s, true));
        site->addWidget(text(r.constructionSite->fullAddress()));
    }

    auto *period = new QHBoxLayout;
    period->setSpacing(12);
    period->addWidget(dateColumn(u"Startdatum"_s, r.startDate));
    auto *arrow = new QLabel;
    arrow->setPixmap(Icons::pixmap(u"arrow_forward"_s, scheme.onSurfaceVariant, 20));
    period->addWidget(arrow);
    period->addWidget(dateColumn(u"Enddatum"_s, r.endDate));
    period->addStretch();
    period->addWidget(boldChip(QString::number(r.durationDays()) + u" Tage"_s, scheme.primaryContainer,
                               scheme.onPrimaryContainer));
    section(u"date_range"_s, u"Zeitraum"_s)->addLayout(period);

    // The total depends on a second condition: with a rate but no result from totalCost the card
    // shows the rate alone.
    if (r.dailyRate) {
        auto *rate = new QHBoxLayout;
        rate->addWidget(text(formatTwoDecimals(*r.dailyRate) + u" €/Tag"_s, u"bodyLarge"_s));
        rate->addStretch();
        if (const auto total = r.totalCost())
            rate->addWidget(boldChip(u"Gesamt: "_s + formatTwoDecimals(*total) + u" €"_s,
                                     scheme.primaryContainer, scheme.onPrimaryContainer));
        section(u"euro"_s, u"Tagessatz"_s)->addLayout(rate);
    }

    auto *delivery = section(u"place"_s, u"Lieferadresse"_s);
    delivery->addWidget(text(r.fullAddress()));
    // Without a position there is nothing to centre on and no marker to set.
    if (r.latitude != 0 || r.longitude != 0) {
        // One coordinate other than 0 is enough: 0 and 8.5 still gives a map, only 0 and 0 gives
        // the text below. In that case m_map stays null, and so does what mapView returns.
        m_map = detailMap(MapSettings::fromBuild(), {r.latitude, r.longitude}, u"place"_s,
                          rentalStatusShades(r.status).dark, r.id);
        delivery->addSpacing(8);
        delivery->addWidget(m_map);
    } else {
        auto *none = text(u"Keine Koordinaten hinterlegt"_s, u"bodySmall"_s);
        none->setProperty("muted", true);
        delivery->addWidget(none);
    }

    if (!r.notes.isEmpty())
        section(u"notes"_s, u"Notizen"_s)->addWidget(text(r.notes));
    if (!r.adminNotes.isEmpty())
        section(u"shield"_s, u"Interne Notizen"_s)->addWidget(text(r.adminNotes));

    auto *documents = section(u"folder"_s, u"Dokumente"_s);
    if (r.linkedOffers.isEmpty()) {
        auto *none = text(u"Keine Dokumente vorhanden"_s);
        none->setProperty("muted", true);
        documents->addWidget(none);
    } else {
        // The rows keep the order of linkedOffers, and openDocument relies on it when it uses the
        // tapped row as an index into that list. Without documents no view is made and m_documents
        // stays null.
        QList<CardListModel::Row> rows;
        for (const auto &offer : r.linkedOffers)
            rows.append({offer.id, documentCard(offer)});
        m_documents = CardListView::fixedCards(std::move(rows));
        m_documents->setAccessibleName(u"Dokumente"_s);
        connect(m_documents, &CardListView::tapped, this, &EquipmentRentalDetailPage::openDocument);
        documents->addWidget(m_documents);
    }
}

// Null before the first approval and again once the dialog has been deleted, because the QPointer
// clears itself.
ApproveRentalDialog *EquipmentRentalDetailPage::approveDialog() const
{
    return m_approveDialog.data();
}

QStringList EquipmentRentalDetailPage::sectionTitles() const
{
    QStringList titles;
    for (const auto *card : findChildren<SectionCard *>())
        titles.append(card->title());
    return titles;
}

// The heading is itself a label inside the card, so texts equal to the title are left out; that
// also drops a note consisting of just that word. Labels without text, such as the arrow between
// the two dates, are skipped too.
QStringList EquipmentRentalDetailPage::sectionTexts(const QString &title) const
{
    QStringList texts;
    for (const auto *card : findChildren<SectionCard *>()) {
        if (card->title() != title)
            continue;
        for (const auto *label : card->findChildren<QLabel *>())
            if (!label->text().isEmpty() && label->text() != title)
                texts.append(label->text());
    }
    return texts;
}

// Disabling the buttons is only the visible half. The document cards stay enabled, and
// openDocument turns taps away by looking at the flag.
void EquipmentRentalDetailPage::setBusy(bool busy)
{
    m_busy = busy;
    for (auto *action :
         {static_cast<QWidget *>(m_offer), static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_delete)})
        action->setEnabled(!busy);
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (auto *button : std::as_const(m_statusButtons))
        button->setEnabled(!busy);
}

void EquipmentRentalDetailPage::askApprove()
{
    if (m_busy)
        return;
    auto *dialog = new ApproveRentalDialog(m_rental, m_cubit, this);
    // Closing the dialog deletes it. The page may therefore hold it only through the QPointer,
    // which turns null at that moment.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_approveDialog = dialog;
    // The dialog stays open while the server answers, and the connection stays with it, so another
    // machine can be chosen after a refusal.
    connect(dialog, &ApproveRentalDialog::approveChosen, this,
            [this](const QString &equipmentId) { launch(approveWith(equipmentId)); });
    // open() returns at once, and the choice arrives later through the signal.
    dialog->open();
}

// Takes the id by value: the signal's reference need not outlive the first suspension, while the
// coroutine goes on after it.
QCoro::Task<> EquipmentRentalDetailPage::approveWith(QString equipmentId)
{
    QPointer<EquipmentRentalDetailPage> self(this); // the page may go while the server answers
    QPointer<ApproveRentalDialog> dialog(m_approveDialog);
    // The cubit and the rental's id are copied so that the request does not depend on members of a
    // page that may be gone.
    const auto cubit = m_cubit;
    const QString id = m_rental.id;
    // everything handed over is made before the co_await: g++ 12 frees temporaries of an
    // awaited call twice
    std::function<void(bool)> busy = [self, dialog](bool on) {
        // Page and dialog are checked one by one, since the dialog can be closed while the page
        // remains.
        if (self)
            self->setBusy(on);
        if (dialog)
            dialog->setBusy(on);
    };
    DeleteCall approve = [cubit, id, equipmentId] { return cubit->approveRental(id, equipmentId); };
    auto pending =
        changeAndLeave(this, m_router, std::move(approve), std::move(busy), u"Vermietung genehmigt"_s);
    const bool approved = co_await pending;
    // From here on only the dialog is touched, never the page. It may be gone because it was
    // closed or because it was deleted together with its parent, the page.
    if (!dialog)
        co_return;
    if (approved)
        dialog->close();
    else
        dialog->reload(); // what was offered may be taken by now
}

// The common path of the changes that need nothing but the rental's id. The caller passes the
// cubit's method as a member pointer, and it is called only from the function handed to
// confirmChangeAndLeave.
void EquipmentRentalDetailPage::askChange(ChangeQuestion question, StatusChange change, QString doneText)
{
    if (m_busy)
        return;
    const auto cubit = m_cubit;
    const QString id = m_rental.id;
    // The cubit and the id are captured by value because the call can come long after this method
    // has returned. A shared_ptr has no operator for member pointers, hence the dereference before
    // it.
    launch(confirmChangeAndLeave(
        this, m_router, std::move(question), [cubit, id, change] { return ((*cubit).*change)(id); },
        [this](bool on) { setBusy(on); }, std::move(doneText)));
}

// This and the next two methods supply just the question, the role of its button, the cubit's
// method and the closing notice; askChange does the rest.
void EquipmentRentalDetailPage::askReject()
{
    askChange({u"Ablehnen"_s, u"Möchten Sie diese Vermietung wirklich ablehnen?"_s, u"Ablehnen"_s,
               ButtonRole::Destructive},
              &EquipmentRentalListCubit::rejectRental, u"Vermietung abgelehnt"_s);
}

void EquipmentRentalDetailPage::askActivate()
{
    askChange({u"Aktivieren"_s, u"Gerät wurde geliefert und Vermietung wird aktiviert?"_s, u"Aktivieren"_s,
               ButtonRole::Approve},
              &EquipmentRentalListCubit::activateRental, u"Vermietung aktiviert"_s);
}

void EquipmentRentalDetailPage::askComplete()
{
    askChange({u"Abschließen"_s, u"Gerät wurde zurückgegeben und Vermietung wird abgeschlossen?"_s,
               u"Abschließen"_s, ButtonRole::Filled},
              &EquipmentRentalListCubit::completeRental, u"Vermietung abgeschlossen"_s);
}

// Does not go through askChange, because confirmDeleteAndLeave needs no question from here.
void EquipmentRentalDetailPage::askDelete()
{
    if (m_busy)
        return;
    const auto cubit = m_cubit;
    const QString id = m_rental.id;
    launch(confirmDeleteAndLeave(
        this, m_router, [cubit, id] { return cubit->deleteRental(id); }, [this](bool on) { setBusy(on); },
        u"Vermietung gelöscht"_s));
}

void EquipmentRentalDetailPage::openOffer()
{
    if (m_busy)
        return;
    // The payload gets its own copy of the rental, as the page still needs its record afterwards.
    m_router.push(paths::orders.create(),
                  NewOrderPayload{OfferSourceType::equipmentRental, m_rental, std::nullopt});
}

void EquipmentRentalDetailPage::openEdit()
{
    if (m_busy)
        return;
    // The record travels along with the path that names its id, so the edit page can start from
    // the same data.
    pushEditThenLeave(m_router, this, paths::equipmentRentals.edit(m_rental.id), m_rental);
}

void EquipmentRentalDetailPage::openDocument(int row)
{
    // A row outside the list, for example -1 or the row count itself, is ignored, so at() below
    // stays within its range.
    if (m_busy || row < 0 || row >= m_rental.linkedOffers.size())
        return;
    const OfferModel &offer = m_rental.linkedOffers.at(row);
    m_router.push(paths::orders.detail(offer.id), offer);
}
