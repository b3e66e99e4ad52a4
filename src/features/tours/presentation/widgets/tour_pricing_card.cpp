/*
 * Keeps a fixed title row and swaps what stands below it. setPricing() and setError() both begin
 * with clearBody() and then fill m_body afresh, so the last call alone decides what the card
 * shows. The file's helper functions build labels and rows without a parent; adding them to a
 * layout hands them to the card. Everything put into m_body is a widget, because clearBody()
 * disposes of widgets only.
 */
#include "features/tours/presentation/widgets/tour_pricing_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/divider.h"
#include "core/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

QLabel *iconLabel(const QString &ligature, const QColor &color, int size)
{
    // Created without a parent: the layout it is added to gives it one, and with that an owner.
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(ligature, color, size));
    label->setFixedSize(size, size);
    return label;
}

// The default value true suits flag properties such as "muted" or "bold"; others, like
// "textStyle", are set with a text of their own.
QLabel *styledLabel(const QString &text, const char *property, const QVariant &value = true)
{
    auto *label = new QLabel(text);
    label->setProperty(property, value);
    return label;
}

// "Zwischensumme ........ 442.50 €"
QWidget *sumRow(const QString &label, const QString &amount, QLabel **amountLabel = nullptr)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    layout->addStretch();
    auto *value = new QLabel(amount);
    // The amount is announced together with its label, because the number alone would not say what
    // it is the sum of.
    value->setAccessibleName(label + u": "_s + amount);
    layout->addWidget(value);
    if (amountLabel)
        *amountLabel = value;
    return row;
}

QWidget *stopRow(const TourStepPricing &step)
{
    const auto &scheme = AppTheme::scheme();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(step.locationName);
    texts->addWidget(name);
    auto *action = styledLabel(step.actionDisplay(), "muted");
    action->setProperty("textStyle", u"bodySmall"_s);
    texts->addWidget(action);
    layout->addLayout(texts, 1);
    // The info icon appears only for a step with a note, which is put in the tooltip and, for
    // screen readers, in the accessible name.
    if (const auto note = step.estimateNote()) {
        auto *info = iconLabel(u"info"_s, scheme.tertiary, 16);
        info->setToolTip(*note);
        info->setAccessibleName(*note);
        layout->addWidget(info);
    }
    auto *price = new QLabel(step.priceDisplay());
    price->setObjectName(u"stopPrice"_s);
    // A price of exactly zero is set in the error style so that it stands out among the priced
    // stops.
    if (step.price == 0)
        price->setProperty("errorText", true);
    layout->addWidget(price);
    row->setAccessibleName(step.locationName + u", "_s + step.actionDisplay() + u": "_s +
                           step.priceDisplay());
    return row;
}

} // namespace

TourPricingCard::TourPricingCard(QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setAccessibleName(u"Preisübersicht"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(iconLabel(u"euro"_s, AppTheme::scheme().primary, 24));
    auto *title = styledLabel(u"Preisübersicht"_s, "bold");
    title->setProperty("textStyle", u"titleMedium"_s);
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    layout->addLayout(m_body);
    layout->addStretch(1); // given more height than it needs, the card keeps its rows at the top
    // Starts the card on the "nothing to price" text, so the body is not blank before the first
    // real call.
    setPricing(std::nullopt, false);
}

// Empties m_body from the front until takeAt() returns null. Deleting a layout item does not
// delete its widget, so both are handled. A nested layout added directly would leave its widgets
// behind on the card; rows are therefore wrapped in a widget first.
void TourPricingCard::clearBody()
{
    while (auto *item = m_body->takeAt(0)) {
        if (auto *widget = item->widget()) {
            // deleteLater() waits for the event loop; without hiding, the old row would stay
            // visible over the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// Loading takes precedence: with isLoading set, a pricing passed along is not shown. A missing
// pricing and one without steps lead to the same text.
void TourPricingCard::setPricing(const std::optional<TourPricing> &pricing, bool isLoading)
{
    clearBody();
    if (isLoading) {
        m_body->addWidget(new ProgressSpinner(32), 0, Qt::AlignHCenter);
        return;
    }
    if (!pricing || pricing->steps.isEmpty()) {
        m_body->addWidget(styledLabel(u"Keine Preisberechnung möglich"_s, "muted"));
        return;
    }

    for (const auto &step : pricing->steps)
        m_body->addWidget(stopRow(step));
    m_body->addWidget(new Divider);
    m_body->addWidget(sumRow(u"Zwischensumme"_s, pricing->formattedSubtotal()));
    // The toll row is left out when there is no toll, while subtotal and total always follow the
    // stops.
    if (pricing->totalMaut() > 0)
        m_body->addWidget(sumRow(u"Maut"_s, pricing->formattedTotalMaut()));

    // The total sits in a named frame of its own, which sets it apart from the plain sum rows and
    // lets it be found by object name.
    auto *totalBox = new QFrame;
    totalBox->setObjectName(u"priceTotalBox"_s);
    auto *totalLayout = new QHBoxLayout(totalBox);
    totalLayout->setContentsMargins(12, 12, 12, 12);
    auto *label = new QLabel(u"Gesamt"_s);
    label->setProperty("bold", true);
    totalLayout->addWidget(label);
    totalLayout->addStretch();
    auto *total = new QLabel(pricing->formattedTotal());
    total->setObjectName(u"priceTotal"_s);
    total->setAccessibleName(u"Gesamt: "_s + pricing->formattedTotal());
    totalLayout->addWidget(total);
    m_body->addWidget(totalBox);

    // When present, the note goes below the total, as it concerns the pricing as a whole; notes on
    // single stops are in their rows.
    if (const auto note = pricing->fallbackNote()) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(iconLabel(u"info"_s, AppTheme::scheme().tertiary, 16));
        auto *text = styledLabel(*note, "tertiaryText");
        text->setProperty("textStyle", u"bodySmall"_s);
        rowLayout->addWidget(text, 1);
        m_body->addWidget(row);
    }
}

// Replaces whatever was shown, a spinner included, and stays until the next setPricing() or
// setError().
void TourPricingCard::setError(const QString &message)
{
    clearBody();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top so that the icon stays beside the first line when a long message wraps.
    layout->addWidget(iconLabel(u"error_outline"_s, AppTheme::scheme().error, 20), 0, Qt::AlignTop);
    auto *text = styledLabel(message, "errorText");
    text->setObjectName(u"pricingError"_s);
    text->setWordWrap(true);
    // Lets the user copy the message with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    m_body->addWidget(row);
}
