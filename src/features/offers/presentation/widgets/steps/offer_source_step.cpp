/*
 * Draws the source step from the draft and the lists and reports the user's choices as signals,
 * changing neither itself. The constructor lays down the fixed parts and three inner columns for
 * options, picker and added sources; render empties and refills those columns. The cards show the
 * state at that moment, so the owner must render again after changing the draft. Indices and
 * positions in the signals refer to the lists and the draft last rendered. While draft.calculating
 * is set, the option and picker cards are disabled and the progress row shows.
 */
#include "features/offers/presentation/widgets/steps/offer_source_step.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/heading.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/tap_frame.h"
#include "features/offers/domain/source_lines.h"
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace offersteps;

namespace
{

// The tables of this step are made at their first use, not as the program
// loads: the program starts on another page, and what it makes as it loads it
// also takes apart as it ends.
struct SourceLook {
    OfferSourceType type;
    QString icon;
    QString description;
};

// The list lives until the program ends, so the references lookOf hands out stay valid.
const QList<SourceLook> &sourceLooks()
{
    static const QList<SourceLook> looks{
        {OfferSourceType::tours, u"route"_s, u"Positionen aus Touren-Preisen generieren"_s},
        {OfferSourceType::equipmentRental, u"construction"_s,
         u"Positionen aus Gerätevermietung generieren"_s},
        {OfferSourceType::containerBooking, u"calendar_month"_s,
         u"Positionen aus Containerbuchung generieren"_s},
        {OfferSourceType::constructionSite, u"location_city"_s, u"Artikel für eine Baustelle auswählen"_s},
        {OfferSourceType::manual, u"edit_note"_s, u"Positionen manuell eingeben"_s},
    };
    return looks;
}

// A type without an entry, such as combined, gets the last one. The table must therefore never be
// empty, and manual has to stay at its end to remain the fallback.
const SourceLook &lookOf(OfferSourceType type)
{
    for (const auto &look : sourceLooks())
        if (look.type == type)
            return look;
    return sourceLooks().last();
}

// The order here is the order of the segments. The constructor turns a segment's index back into a
// type through this same list, so both uses must go on sharing it.
const QList<std::pair<DocumentType, QString>> &documentTypes()
{
    static const QList<std::pair<DocumentType, QString>> types{
        {DocumentType::quotation, u"request_quote"_s},
        {DocumentType::orderConfirmation, u"assignment_turned_in"_s},
        {DocumentType::invoice, u"receipt_long"_s},
        {DocumentType::deliveryNote, u"local_shipping"_s}};
    return types;
}

// The kind's icon; one already added carries a green badge with a check mark.
QPixmap optionIcon(OfferSourceType type, bool open, bool added)
{
    const auto &colors = AppTheme::scheme();
    QPixmap pixmap = Icons::pixmap(lookOf(type).icon, open ? colors.onPrimaryContainer : colors.primary, 28);
    if (added) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ratio = pixmap.devicePixelRatio();
        // The badge sits in the lower right corner of the 28 wide icon, from 15 to 28 on both
        // axes. These are logical units; the painter scales them by the pixmap's device pixel
        // ratio.
        const QRectF badge(28 - 13, 28 - 13, 13, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.success);
        painter.drawEllipse(badge);
        // The check mark is made at the icon's own pixel ratio, so it is as sharp as the icon on a
        // dense screen. Drawing into the badge's rectangle stretches it from 11 to 13.
        painter.drawPixmap(badge.toRect(),
                           Icons::pixmap(u"check"_s, Qt::white, 11, IconStyle::Filled, ratio));
    }
    return pixmap;
}

// The vehicle's line is left out when the tour has none, so the list holds one or two texts.
QStringList tourLines(const TourModel &tour)
{
    QStringList lines;
    if (tour.vehicle)
        lines.append(tour.vehicle->nickname);
    lines.append(u"%1 Stopps - %2"_s.arg(tour.steps.size()).arg(displayName(tour.status)));
    return lines;
}

QStringList bookingLines(const ContainerBookingModel &booking)
{
    return {booking.requestedContainerDescription(), day(booking.startDate) + u" - "_s + day(booking.endDate),
            booking.city};
}

QStringList rentalLines(const EquipmentRentalModel &rental)
{
    // Without an expanded client the bare client id stands in, so the first line still tells whose
    // rental it is.
    QStringList lines{rental.client ? rental.client->displayName() : rental.clientId,
                      u"%1 - %2 (%3 Tage)"_s.arg(day(rental.startDate), day(rental.endDate))
                          .arg(source_lines::rentalSpanDays(rental))};
    // The rate is optional, and without one its line is dropped rather than shown as zero.
    if (rental.dailyRate)
        lines.append(formatTwoDecimals(*rental.dailyRate) + u" €/Tag"_s);
    lines.append(rental.city);
    return lines;
}

} // namespace

OfferSourceStep::OfferSourceStep(DocumentType documentType, QWidget *parent) : QWidget(parent)
{
    auto *column = stepColumn(this);
    column->setSpacing(8);

    column->addWidget(heading(u"Dokumenttyp"_s));
    m_documentChoice = new SegmentedButton;
    m_documentChoice->setAccessibleName(u"Dokumenttyp"_s);
    for (const auto &[type, icon] : documentTypes()) {
        m_documentChoice->addSegment(icon, displayName(type));
        // The segment just added is the last, so its index is the count less one. This runs before
        // the signal is connected below, so the initial choice is not reported as a choice by the
        // user.
        if (type == documentType)
            m_documentChoice->setSelected(int(m_documentChoice->segments().size()) - 1);
    }
    connect(m_documentChoice, &SegmentedButton::selectedChanged, this, [this](int index) {
        // An index outside the table, such as -1 for no selection, falls back to quotation.
        Q_EMIT documentTypeChosen(documentTypes().value(index, {DocumentType::quotation, QString()}).first);
    });
    column->addWidget(m_documentChoice);

    column->addSpacing(8);
    column->addWidget(heading(u"Quelle auswählen"_s));
    // This column and the two below it stay in place for the life of the step; only their contents
    // are replaced. That keeps the order of the sections fixed, even while one is empty.
    m_options = new QVBoxLayout;
    m_options->setSpacing(8);
    column->addLayout(m_options);

    m_picker = new QVBoxLayout;
    m_picker->setSpacing(8);
    column->addLayout(m_picker);

    m_calculatingRow = new QWidget;
    auto *calculating = new QHBoxLayout(m_calculatingRow);
    calculating->addWidget(new ProgressSpinner(24));
    calculating->addWidget(wrapped(u"Preise werden berechnet..."_s), 1);
    m_calculatingRow->hide();
    column->addWidget(m_calculatingRow);

    m_added = new QVBoxLayout;
    m_added->setSpacing(8);
    column->addLayout(m_added);
    column->addStretch(1);
}

// The document type is not refreshed here: the segments keep what the constructor or the user
// selected.
void OfferSourceStep::render(const OfferDraft &draft, const OfferFormLists &lists)
{
    renderOptions(draft);
    renderPicker(draft, lists);
    m_calculatingRow->setVisible(draft.calculating);
    renderAdded(draft);
}

void OfferSourceStep::focusType(OfferSourceType type)
{
    // Cards are stored in the order of selectableOfferSourceTypes, so the type's index there finds
    // its card. Before the first render, or for a type not offered, value yields a null pointer
    // and the focus stays where it is. Call this after render, since render replaces the cards and
    // a focus set earlier goes with them.
    if (TapFrame *card = m_optionCards.value(int(selectableOfferSourceTypes().indexOf(type))))
        card->setFocus();
}

void OfferSourceStep::renderOptions(const OfferDraft &draft)
{
    const auto &colors = AppTheme::scheme();
    QList<OfferSourceType> added;
    for (const auto &source : draft.sources)
        if (!added.contains(source.type))
            added.append(source.type);

    clearColumn(m_options);
    // The old cards are already due for deletion, so their pointers must go too, or focusType
    // could reach a dead card.
    m_optionCards.clear();
    for (const OfferSourceType type : selectableOfferSourceTypes()) {
        const bool open = draft.openType == type;
        auto *card = new TapFrame([this, type] { Q_EMIT typeChosen(type); });
        card->setProperty("card", true);
        card->setProperty("selected", open);
        card->setAccessibleName(displayName(type));
        // The badge on the icon is only visible, so a screen reader gets the same information as
        // words in the description.
        card->setAccessibleDescription(lookOf(type).description +
                                       (added.contains(type) ? u" (hinzugefügt)"_s : QString()));
        // No other kind can be opened while prices are being worked out.
        card->setEnabled(!draft.calculating);
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel;
        icon->setPixmap(optionIcon(type, open, added.contains(type)));
        icon->setFixedSize(32, 32);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(displayName(type), "titleSmall"));
        texts->addWidget(wrapped(lookOf(type).description, "bodySmall", true));
        row->addLayout(texts, 1);
        row->addWidget(iconLabel(open ? u"expand_less"_s : u"chevron_right"_s, colors.onSurfaceVariant));
        m_options->addWidget(card);
        m_optionCards.append(card);
    }
}

void OfferSourceStep::renderPicker(const OfferDraft &draft, const OfferFormLists &lists)
{
    clearColumn(m_picker);
    QList<TapFrame *> cards;
    const QString add = u"add_circle_outline"_s;
    // An empty openType equals none of these kinds, so the picker then stays empty. The same holds
    // for kinds without a branch here, such as manual and constructionSite.
    if (draft.openType == OfferSourceType::tours) {
        for (int i = 0; i < lists.tours.size(); ++i) {
            const TourModel &tour = lists.tours.at(i);
            // The card keeps only the index into lists.tours, not the tour. Whoever receives the
            // signal must look it up in the list this render was given; bookings and rentals work
            // the same way.
            cards.append(recordCard(u"route"_s, u"Tour "_s + day(tour.date), tourLines(tour), add,
                                    [this, i] { Q_EMIT tourPicked(i); }));
        }
        addPickerCards(u"Tour auswählen"_s, u"Keine Touren verfügbar"_s, cards, draft.calculating);
    } else if (draft.openType == OfferSourceType::containerBooking) {
        for (int i = 0; i < lists.bookings.size(); ++i) {
            const ContainerBookingModel &booking = lists.bookings.at(i);
            // A booking without an expanded client is titled with its city.
            const QString title = booking.client ? booking.client->displayName() : booking.city;
            cards.append(recordCard(u"inventory_2"_s, title, bookingLines(booking), add,
                                    [this, i] { Q_EMIT bookingPicked(i); }));
        }
        addPickerCards(u"Buchung auswählen"_s, u"Keine Buchungen verfügbar"_s, cards, draft.calculating);
    } else if (draft.openType == OfferSourceType::equipmentRental) {
        for (int i = 0; i < lists.rentals.size(); ++i) {
            const EquipmentRentalModel &rental = lists.rentals.at(i);
            cards.append(recordCard(u"construction"_s, source_lines::rentalItemName(rental),
                                    rentalLines(rental), add, [this, i] { Q_EMIT rentalPicked(i); }));
        }
        addPickerCards(u"Vermietung auswählen"_s, u"Keine Vermietungen verfügbar"_s, cards,
                       draft.calculating);
    }
}

void OfferSourceStep::addPickerCards(const QString &title, const QString &none,
                                     const QList<TapFrame *> &cards, bool calculating)
{
    m_picker->addWidget(heading(title, HeadingWeight::Plain, u"titleSmall"_s));
    if (cards.isEmpty())
        m_picker->addWidget(emptyCard(none));
    // The cards arrive without a parent; adding them to the column hands them to the step.
    for (TapFrame *card : cards) {
        card->setEnabled(!calculating);
        m_picker->addWidget(card);
    }
}

void OfferSourceStep::renderAdded(const OfferDraft &draft)
{
    const auto &colors = AppTheme::scheme();
    clearColumn(m_added);
    // Without sources the heading and the total are left out as well.
    if (draft.sources.isEmpty())
        return;
    m_added->addWidget(heading(u"Hinzugefügte Quellen"_s, HeadingWeight::Plain, u"titleSmall"_s));
    for (int i = 0; i < draft.sources.size(); ++i) {
        const OfferAddedSource &source = draft.sources.at(i);
        auto *card = new QFrame;
        card->setProperty("card", true);
        auto *row = new QHBoxLayout(card);
        row->addWidget(iconLabel(lookOf(source.type).icon, colors.success), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(source.label, "titleSmall"));
        // This is the number of lines the source gave when it was added, not a count of those
        // still in the draft.
        texts->addWidget(wrapped(QString::number(source.lineCount) + u" "_s + u"Positionen hinzugefügt"_s,
                                 "bodySmall", true));
        row->addLayout(texts, 1);
        auto *remove = new QToolButton;
        remove->setIcon(Icons::icon(u"remove_circle_outline"_s, colors.error, 22));
        remove->setToolTip(u"Quelle entfernen"_s);
        remove->setAccessibleName(remove->toolTip());
        remove->setAutoRaise(true);
        // The position holds until the next render, which builds new buttons with new positions. A
        // receiver may render straight from this signal, because clearColumn defers deleting the
        // clicked button.
        connect(remove, &QToolButton::clicked, this, [this, i] { Q_EMIT sourceRemoved(i); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        m_added->addWidget(card);
    }
    // Counts the lines as they stand now, those entered by hand included.
    m_added->addWidget(wrapped(u"%1 Positionen gesamt"_s.arg(draft.lines.size()), "titleSmall"));
}
