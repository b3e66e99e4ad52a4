#include "features/offers/presentation/widgets/offer_detail_parts.h"

#include "core/utils/number_format.h"
#include "core/widgets/divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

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
    return u"description"_s;
}

ValueRow::ValueRow(const QString &label, const QString &value, Look look, bool bold, QWidget *parent)
    : QWidget(parent), m_bold(bold)
{
    setAccessibleName(label + u": "_s + value);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(12);
    m_label = new QLabel(label);
    m_label->setWordWrap(true);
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
    row->addWidget(m_value, 1);
}

QString ValueRow::label() const
{
    return m_label->text();
}

QString ValueRow::value() const
{
    return m_value->text();
}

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
    if (line.description && !line.description->isEmpty()) {
        auto *description = new QLabel(*line.description);
        description->setWordWrap(true);
        description->setProperty("muted", true);
        description->setProperty("textStyle", u"bodySmall"_s);
        texts->addWidget(description);
        m_labels.append(description);
    }
    row->addLayout(texts, 1);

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
    column(offerAmountText(line.quantity * line.unitPriceNet), true);
}

QStringList OfferLineCard::texts() const
{
    QStringList shown;
    for (auto *label : m_labels)
        shown.append(label->text());
    return shown;
}

BillingSummary::BillingSummary(double gross, double billed, double remaining, Look look, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto add = [this, column](const QString &label, double amount, bool bold) {
        auto *row = new ValueRow(label, offerAmountText(amount), ValueRow::Look::Summary, bold);
        m_rows.append(row);
        column->addWidget(row);
    };
    add(u"Brutto gesamt"_s, gross, look.boldGross);
    add(u"Bereits berechnet"_s, billed, false);
    column->addWidget(new Divider);
    add(u"Verbleibender Betrag"_s, remaining, true);
    if (look.withBar && gross > 0) {
        m_bar = new QProgressBar;
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        m_bar->setAccessibleName(u"Bereits berechnet"_s);
        const double share = std::clamp(billed / gross, 0.0, 1.0);
        m_bar->setValue(int(std::lround(share * 1000)));
        column->addSpacing(8);
        column->addWidget(m_bar);
    }
}

QString BillingSummary::valueOf(const QString &label) const
{
    for (auto *row : m_rows)
        if (row->label() == label)
            return row->value();
    return {};
}
