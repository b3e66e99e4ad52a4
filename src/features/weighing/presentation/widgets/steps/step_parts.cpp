/*
 * Makes the small widgets and texts the steps share, without keeping any state. The widgets come
 * back without a parent, so the caller has to put them into a layout that belongs to a widget.
 * Their look is chosen through dynamic properties such as "variant" and "muted".
 */
#include "features/weighing/presentation/widgets/steps/step_parts.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/wrap_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stepparts
{

QString money(double amount)
{
    return formatCurrencyDe(amount);
}

QLabel *noticeLabel(const QString &text, bool error)
{
    auto *label = new WrapLabel(text);
    label->setProperty("noticeBox", error ? "error" : "plain");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setNotice(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setText(text);
    showIf(label, !text.isEmpty());
}

void showIf(QWidget *widget, bool shown)
{
    // isHidden() tells the widget's own state. isVisible() would also be false while only a parent
    // is hidden, and each call would then show the widget again.
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

QWidget *headingBlock(const QString &title, const QString &text)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);
    auto *titleLabel = new WrapLabel(title);
    titleLabel->setObjectName(u"sectionHeading"_s);
    titleLabel->setProperty("textStyle", "headlineSmall");
    layout->addWidget(titleLabel);
    auto *textLabel = new WrapLabel(text);
    textLabel->setProperty("muted", true);
    layout->addWidget(textLabel);
    return box;
}

QPushButton *button(const QString &text, const QString &icon, const char *variant)
{
    // Qt takes a single "&" in a button's text as a shortcut mark, so the visible text is treated
    // first while the accessible name gets the original.
    auto *b = new QPushButton(withoutMnemonic(text));
    b->setProperty("variant", variant);
    const bool filled = qstrcmp(variant, "filled") == 0;
    if (!icon.isEmpty())
        b->setIcon(Icons::icon(icon, filled ? AppTheme::scheme().onPrimary : AppTheme::scheme().primary, 18));
    b->setAccessibleName(text);
    // Keeps Enter in a surrounding dialog from pressing the button.
    b->setAutoDefault(false);
    return b;
}

QWidget *leftAligned(QWidget *widget)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    // The stretch takes the spare width that would otherwise go to the widget.
    layout->addStretch();
    return row;
}

QString withAddress(const QString &name, const QString &address)
{
    // An address counts only if it holds a letter or digit: "Hof" with ", " stays "Hof", while
    // "Hof" with "Weg 1" becomes "Hof · Weg 1".
    static const QRegularExpression anything(u"[\\p{L}\\p{N}]"_s);
    return address.contains(anything) ? name + u" · "_s + address : name;
}

} // namespace stepparts
