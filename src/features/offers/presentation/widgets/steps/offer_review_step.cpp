/*
 * Shows the draft as a summary for a last look before saving. The constructor only prepares an
 * empty column; render fills it with the summary card and one card per line. Nothing of the draft
 * is kept, so a later change to it appears only after another render.
 */
#include "features/offers/presentation/widgets/steps/offer_review_step.h"

#include "core/utils/number_format.h"
#include "core/widgets/divider.h"
#include "core/widgets/heading.h"
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace offersteps;

namespace
{

QFrame *summaryCard(const OfferDraft &draft)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *rows = new QVBoxLayout(card);
    // Both labels get the same stretch, so names and values share the width equally. A bold row
    // styles both sides and leaves the name unmuted, which sets the gross sum apart.
    auto addRow = [rows](const QString &name, const QString &value, bool bold = false) {
        auto *row = new QHBoxLayout;
        auto *left = wrapped(name, bold ? "titleSmall" : nullptr, !bold);
        auto *right = wrapped(value, bold ? "titleSmall" : nullptr);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        rows->addLayout(row);
    };
    addRow(u"Dokumenttyp"_s, displayName(draft.documentType));
    const OfferSourceType effective = draft.effectiveSourceType();
    // For mixed sources the type names are listed, joined by commas, in place of the general name
    // for combined.
    addRow(u"Quelle"_s, effective == OfferSourceType::combined ? draft.sourceTypeNames().join(u", "_s)
                                                               : displayName(effective));
    addRow(u"Positionen"_s, u"%1 Positionen"_s.arg(draft.lines.size()));
    rows->addWidget(new Divider);
    addRow(u"Netto gesamt"_s, euros(line_items::netSum(draft.lines)));
    addRow(u"Brutto gesamt"_s, euros(line_items::grossSum(draft.lines)), true);
    return card;
}

QFrame *lineCard(const LineItemModel &line)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *row = new QHBoxLayout(card);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(line.name.isEmpty() ? u"-"_s : line.name, "bodyLarge"));
    texts->addWidget(wrapped(formatShortest(line.quantity) + u' ' + line.unitName + u" × "_s +
                                 formatTwoDecimals(line.unitPriceNet) + u" €"_s,
                             "bodySmall", true));
    row->addLayout(texts, 1);
    // The total is worked out from the unrounded net price: 3 units at 12.5 give 37.5.
    auto *total = new QLabel(euros(line.quantity * line.unitPriceNet));
    total->setProperty("textStyle", "titleSmall");
    row->addWidget(total, 0, Qt::AlignVCenter);
    return card;
}

} // namespace

OfferReviewStep::OfferReviewStep(QWidget *parent) : QWidget(parent)
{
    m_column = stepColumn(this);
    m_column->setSpacing(8);
}

void OfferReviewStep::render(const OfferDraft &draft)
{
    // This also takes out the stretch of the previous render, which is why it is added again as
    // the last item.
    clearColumn(m_column);
    m_column->addWidget(heading(u"Überprüfen"_s));
    m_column->addWidget(summaryCard(draft));
    m_column->addWidget(heading(u"Positionen"_s, HeadingWeight::Plain, u"titleSmall"_s));
    for (const auto &line : draft.lines)
        m_column->addWidget(lineCard(line));
    m_column->addStretch(1);
}
