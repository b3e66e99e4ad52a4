/*
 * Builds the labels, cards and columns that the wizard's steps share, and empties columns for a
 * new render. The builders return widgets without a parent, so the caller has to add them to a
 * layout, which hands them to the step. Looks are requested through the properties card, textStyle
 * and muted, set before the widget is first shown.
 */
#include "features/offers/presentation/widgets/steps/offer_step_parts.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/tap_frame.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace offersteps
{

QString day(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

QString euros(double amount)
{
    return formatTwoDecimals(amount) + u" €"_s;
}

QLabel *wrapped(const QString &text, const char *style, bool muted)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (style)
        label->setProperty("textStyle", style);
    if (muted)
        label->setProperty("muted", true);
    return label;
}

// The label is 4 larger than the icon, so the default 24 gives a 28 square with the icon centred.
QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, size));
    label->setFixedSize(size + 4, size + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void clearColumn(QVBoxLayout *column)
{
    // takeAt returns null once the column is empty, which ends the loop. It hands over ownership
    // of the item, hence the delete at the end.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, since the widget may be the very card whose tap
            // led here. Hiding it keeps it from showing beside its replacement until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Deleting a layout does not delete the widgets placed in it, so they are released
            // first.
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget())
                    child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
}

TapFrame *recordCard(const QString &icon, const QString &title, const QStringList &lines,
                     const QString &trailing, std::function<void()> onTap)
{
    const auto &colors = AppTheme::scheme();
    auto *card = new TapFrame(std::move(onTap));
    card->setProperty("card", true);
    card->setAccessibleName(title);
    // The lines are read out as one description, so the card is announced as a whole.
    card->setAccessibleDescription(lines.join(u", "_s));
    auto *row = new QHBoxLayout(card);
    row->addWidget(iconLabel(icon, colors.primary), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(title, "titleSmall"));
    for (const QString &line : lines)
        texts->addWidget(wrapped(line, "bodySmall", true));
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(trailing, colors.primary), 0, Qt::AlignVCenter);
    return card;
}

QFrame *emptyCard(const QString &text)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *column = new QVBoxLayout(card);
    auto *label = wrapped(text, nullptr, true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return card;
}

QVBoxLayout *stepColumn(QWidget *step)
{
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(16, 16, 16, 16);
    return column;
}

} // namespace offersteps
