/*
 * Builds the widgets that show one document in detail: chips, client and facts cards, line items
 * with totals, child invoice rows and the billing summary. The free functions take an OfferModel
 * and either return a new widget or append to a column the caller passes in. ValueRow is the
 * shared label and value pair; the facts card, the totals and BillingSummary are put together from
 * it. Amounts pass through offerAmountText(double), so they read alike everywhere here. Each
 * widget is filled once, when it is built, and a changed offer needs new ones.
 */
#include "features/offers/presentation/widgets/offer_detail_parts.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/divider.h"
#include "core/widgets/filter_chip.h"
#include "core/widgets/heading.h"
#include "core/widgets/section_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// Unlike the overload for an OfferModel, this one has no lower limit: 0 gives a text too, so a row
// of sums is not left blank.
QString offerAmountText(double amount)
{
    return formatTwoDecimals(amount) + u" €"_s;
}

QString documentTypeIcon(DocumentType type)
{
    switch (type) {
    case DocumentType::quotation:
        return u"description"_s;
    case DocumentType::orderConfirmation:
        return u"assignment_turned_in"_s;
    case DocumentType::invoice:
        return u"receipt"_s;
    case DocumentType::deliveryNote:
        return u"local_shipping"_s;
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a new
    // type not handled above. A value outside the enumerators gets the same icon as a quotation.
    return u"description"_s;
}

bool hasNinjaId(const OfferModel &offer)
{
    // The optional is tested before it is dereferenced. An id that is set but empty counts as no
    // id.
    return offer.invoiceNinjaId && !offer.invoiceNinjaId->isEmpty();
}

ChipRow *offerChips(const OfferModel &offer)
{
    const auto &scheme = AppTheme::scheme();
    auto *chips = new ChipRow;
    // Builds one chip as a box with an optional symbol and the tinted label. The scheme is
    // captured by reference, which is enough because the lambda is used only during this call.
    const auto chip = [chips, &scheme](const QString &icon, const QString &text) {
        auto *label = new StatusChip(text, scheme.secondaryContainer, scheme.onSecondaryContainer);
        label->setAccessibleName(text);
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        if (!icon.isEmpty()) {
            auto *symbol = new QLabel;
            symbol->setPixmap(Icons::pixmap(icon, scheme.onSurfaceVariant, 18));
            row->addWidget(symbol);
        }
        row->addWidget(label);
        chips->addChip(box);
    };
    chip(documentTypeIcon(offer.documentType), displayName(offer.documentType));
    // The empty icon name skips the symbol, so the status chip is text alone.
    chip(QString(), displayName(offer.status));
    if (hasNinjaId(offer))
        chip(u"cloud_done"_s, u"Synchronisiert"_s);
    return chips;
}

SectionCard *offerClientCard(const OfferModel &offer)
{
    auto *client = new SectionCard(u"person"_s, u"Kunde"_s);
    if (offer.expandedClient) {
        client->addText(offer.expandedClient->displayName(), true);
        const QString address = offer.expandedClient->fullAddress();
        // Without this test a client that has no address would get an empty text entry below the
        // name.
        if (!address.isEmpty())
            client->addText(address);
    } else {
        client->addText(u"Unbekannt"_s, true);
    }
    return client;
}

QFrame *offerFactsCard(const OfferModel &offer)
{
    auto *facts = new QFrame;
    facts->setProperty("card", true);
    auto *column = new QVBoxLayout(facts);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    // The title is optional and may also be set but empty; in both cases the card starts with the
    // date row.
    if (offer.title && !offer.title->isEmpty()) {
        QLabel *title = heading(*offer.title, HeadingWeight::Bold, u"titleMedium"_s);
        title->setWordWrap(true);
        column->addWidget(title);
    }
    column->addWidget(new ValueRow(u"Belegdatum"_s, offer.voucherDate.date().toString(u"dd.MM.yyyy"_s),
                                   ValueRow::Look::Detail));
    column->addWidget(new ValueRow(u"Quelle"_s, displayName(offer.sourceType), ValueRow::Look::Detail));
    if (offer.expandedConstructionSite)
        column->addWidget(
            new ValueRow(u"Baustelle"_s, offer.expandedConstructionSite->nickname, ValueRow::Look::Detail));
    return facts;
}

void addOfferLines(QVBoxLayout *column, const OfferModel &offer)
{
    // Leaves before the heading is made, so an offer without lines adds neither "Positionen" nor a
    // box of zero sums.
    if (offer.lineItems.isEmpty())
        return;
    column->addWidget(heading(u"Positionen"_s, HeadingWeight::Bold));
    for (const auto &line : offer.lineItems)
        column->addWidget(new OfferLineCard(line));
    auto *totals = new TintedBox(AppTheme::scheme().primary);
    totals->setAccessibleName(u"Summen"_s);
    auto *totalColumn = new QVBoxLayout(totals);
    totalColumn->setContentsMargins(16, 12, 16, 12);
    // Both sums are asked of the offer and not added up from the cards above, which show net
    // amounts only.
    totalColumn->addWidget(new ValueRow(u"Netto gesamt"_s, offerAmountText(offer.calculatedTotalNet()),
                                        ValueRow::Look::Summary));
    totalColumn->addWidget(new ValueRow(u"Brutto gesamt"_s, offerAmountText(offer.calculatedTotalGross()),
                                        ValueRow::Look::Summary, true));
    column->addWidget(totals);
}

// Callers put their content into the returned layout, not into the column they passed, which only
// receives the frame. The second argument may be null; otherwise it is given the frame itself. The
// layout belongs to the frame and goes with it, so it must not be deleted by the caller.
QVBoxLayout *detailCard(QVBoxLayout *column, QFrame **made)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    column->addWidget(card);
    if (made)
        *made = card;
    return cardColumn;
}

QHBoxLayout *addChildInvoiceRow(QVBoxLayout *column, const OfferModel &child)
{
    auto *row = new QFrame;
    row->setProperty("card", true);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 8, 10);
    line->setSpacing(12);
    auto *symbol = new QLabel;
    // The final invoice (isSchlussrechnung) has its own symbol; the other child invoices share the
    // plain receipt.
    symbol->setPixmap(Icons::pixmap(child.isSchlussrechnung ? u"receipt_long"_s : u"receipt"_s,
                                    AppTheme::scheme().primary, 24));
    line->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // An unset or empty title is replaced by the number of the partial invoice: 2 gives "2.
    // Abschlag". The same text becomes the row's accessible name below.
    const QString title = child.title && !child.title->isEmpty()
                              ? *child.title
                              : QString::number(child.abschlagNumber.value_or(0)) + u". Abschlag"_s;
    auto *name = new QLabel(title);
    name->setWordWrap(true);
    name->setProperty("textStyle", u"labelLarge"_s);
    texts->addWidget(name);
    auto *amount =
        new QLabel(offerAmountText(child.calculatedTotalGross()) + u" - "_s + displayName(child.status));
    amount->setProperty("muted", true);
    amount->setProperty("textStyle", u"bodySmall"_s);
    amount->setWordWrap(true);
    texts->addWidget(amount);
    // The stretch of 1 gives the texts all spare width, so a button the caller appends to the
    // returned layout ends up at the right edge.
    line->addLayout(texts, 1);
    row->setAccessibleName(title);
    column->addWidget(row);
    return line;
}

// The accessible name joins both parts, as in "Netto gesamt: 100.00 €", so the pair is read out as
// one. It is set only here, and there is no setter that would let the labels drift away from it.
ValueRow::ValueRow(const QString &label, const QString &value, Look look, bool bold, QWidget *parent)
    : QWidget(parent), m_bold(bold)
{
    setAccessibleName(label + u": "_s + value);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    m_label = new QLabel(label);
    m_label->setWordWrap(true);
    // Only the label changes with the look; the value keeps the same type in Detail and Summary.
    if (look == Look::Detail) {
        m_label->setProperty("muted", true);
        m_label->setProperty("textStyle", u"bodySmall"_s);
    }
    m_value = new QLabel(value);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        m_label->setProperty("bold", true);
        m_value->setProperty("bold", true);
    }
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    // The value takes the remaining width and aligns its text to the right, so the values of rows
    // stacked in one column line up at their right edge.
    row->addWidget(m_value, 1);
}

QString ValueRow::label() const
{
    // Read back from the label widget, so the answer is the text on display and not a second copy.
    return m_label->text();
}

QString ValueRow::value() const
{
    return m_value->text();
}

// Each label is also appended to m_labels as it is made, in reading order, which is what texts()
// relies on. A label added to the card without that step would be displayed but absent from
// texts().
OfferLineCard::OfferLineCard(const LineItemModel &line, QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setAccessibleName(line.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(line.name);
    name->setWordWrap(true);
    name->setProperty("textStyle", u"labelLarge"_s);
    texts->addWidget(name);
    m_labels.append(name);
    // The description is the only optional label, so m_labels holds four entries without it and
    // five with it. Positions after the name shift by one accordingly.
    if (line.description && !line.description->isEmpty()) {
        auto *description = new QLabel(*line.description);
        description->setWordWrap(true);
        description->setProperty("muted", true);
        description->setProperty("textStyle", u"bodySmall"_s);
        texts->addWidget(description);
        m_labels.append(description);
    }
    row->addLayout(texts, 1);

    // Adds a right-hand column that keeps its natural width, since the stretch went to the texts.
    // The order of the three calls below sets both the order on screen and the order in texts().
    const auto column = [this, row](const QString &text, bool bold) {
        auto *label = new QLabel(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (bold)
            label->setProperty("bold", true);
        row->addWidget(label, 0, Qt::AlignVCenter);
        m_labels.append(label);
    };
    column(formatShortest(line.quantity) + u' ' + line.unitName, false);
    column(offerAmountText(line.unitPriceNet), false);
    // The amount is worked out here from quantity and net unit price: 2.5 at 40.00 shows as
    // "100.00 €". It is rounded only for display.
    column(offerAmountText(line.quantity * line.unitPriceNet), true);
}

QStringList OfferLineCard::texts() const
{
    QStringList shown;
    for (auto *label : m_labels)
        shown.append(label->text());
    return shown;
}

// All three amounts come from the caller and are shown as given; the remaining amount is not
// derived here from the other two. The header's Look decides whether the gross row is bold and
// whether a bar is wanted.
BillingSummary::BillingSummary(double gross, double billed, double remaining, Look look, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto add = [this, column](const QString &label, double amount, bool bold) {
        auto *row = new ValueRow(label, offerAmountText(amount), ValueRow::Look::Summary, bold);
        // Kept for valueOf(), which searches these rows by their label.
        m_rows.append(row);
        column->addWidget(row);
    };
    add(u"Brutto gesamt"_s, gross, look.boldGross);
    add(u"Bereits berechnet"_s, billed, false);
    column->addWidget(new Divider);
    add(u"Verbleibender Betrag"_s, remaining, true);
    // The test on gross also guards the division below. Without the bar m_bar stays null, and
    // progressBar() hands that on.
    if (look.withBar && gross > 0) {
        m_bar = new QProgressBar;
        // Steps of a tenth of a percent, finer than the default range of 0 to 100.
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        m_bar->setAccessibleName(u"Bereits berechnet"_s);
        // Billed 300 of 1200 gives 0.25 and a bar value of 250. Billed 1500 of 1200 gives 1.25,
        // which is clamped to 1 and fills the bar at 1000; a negative billed amount leaves it at
        // 0.
        const double share = std::clamp(billed / gross, 0.0, 1.0);
        m_bar->setValue(int(std::lround(share * 1000)));
        column->addSpacing(8);
        column->addWidget(m_bar);
    }
}

// The label must match the text on display exactly, for example "Bereits berechnet". What comes
// back is the formatted amount with its euro sign, not a number.
QString BillingSummary::valueOf(const QString &label) const
{
    for (auto *row : m_rows)
        if (row->label() == label)
            return row->value();
    return {};
}
