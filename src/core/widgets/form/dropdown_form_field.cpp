/*
 * Keeps the chosen value in m_value, apart from the combo box, which only mirrors it; that is how
 * a value without a matching item survives. The form's values, the user's choice, the clear button
 * and new items all pass through display(), which sets value, index, hint and clear button
 * together. Only the user's actions report a change. The combo box paints itself in order to
 * shorten long labels.
 */
#include "core/widgets/form/dropdown_form_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

namespace
{

// Qt draws a choice longer than the box cut off mid-letter; a long client name ends in "…" instead.
class ElidingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // Draws frame and arrow first, then the label over them with the shortened text. Only the
    // style option is changed, so the item keeps its full label.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // With nothing chosen the hint takes the label's place in the placeholder colour. This
        // comes before the shortening, so a long hint is cut the same way.
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // An icon 20 wide takes 24 with its gap, so a field of 200 leaves 200 - 24 - 2 = 174 for
        // the text.
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        // the label is drawn one pixel in from each side of the field
        option.currentText =
            fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom - 2);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

DropdownFormField::DropdownFormField(const QString &key, QList<DropdownItem> items, const Options &options,
                                     QWidget *parent)
    : FormField(key, options.label, parent), m_hint(options.hint)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    if (!options.prefixIcon.isEmpty()) {
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(options.prefixIcon, iconColor, 24));
        layout->addWidget(icon);
    }
    m_combo = new ElidingComboBox(row);
    m_combo->setAccessibleName(options.label.isEmpty() ? options.hint : options.label);
    // The width does not follow the longest item, so a long label cannot widen the form; it is
    // shortened when painted.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(m_combo, 1);
    if (options.clearable) {
        m_clear = new QToolButton(row);
        m_clear->setIcon(Icons::icon(QStringLiteral("clear"), iconColor, 20));
        m_clear->setToolTip(QStringLiteral("Auswahl entfernen"));
        m_clear->setAccessibleName(m_clear->toolTip());
        m_clear->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(m_clear);
        connect(m_clear, &QToolButton::clicked, this, [this] {
            if (m_value.isNull())
                return;
            display(QVariant());
            notifyChanged();
        });
    }
    setControlRow(row);
    setItems(std::move(items));
    // activated comes only from the user's choice, not from setCurrentIndex(), so display() cannot
    // set it off. Choosing the value already held changes nothing and reports nothing.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_items.size() || m_items.at(index).value == m_value)
            return;
        display(m_items.at(index).value);
        notifyChanged();
    });
}

void DropdownFormField::setItems(QList<DropdownItem> items)
{
    m_items = std::move(items);
    // Clearing and filling the box move its current index by themselves. The blocker hides these
    // steps from listeners, and display() then sets the index that belongs to the held value.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    for (const auto &item : std::as_const(m_items)) {
        if (item.icon.isEmpty())
            m_combo->addItem(item.label);
        else
            m_combo->addItem(Icons::icon(item.icon, iconColor, 20), item.label);
    }
    // The held value is looked up among the new items, so one that was set before its items
    // arrived gets selected now.
    display(m_value);
}

QVariant DropdownFormField::value() const
{
    return m_value;
}

void DropdownFormField::applyValue(const QVariant &value)
{
    display(value);
}

QWidget *DropdownFormField::control() const
{
    return m_combo;
}

int DropdownFormField::indexOf(const QVariant &value) const
{
    return indexOfValue(m_items, value);
}

void DropdownFormField::display(const QVariant &value)
{
    // Invalid and null variants become the same empty QVariant, so isNull() is enough of a test
    // for "nothing chosen" elsewhere.
    m_value = value.isValid() && !value.isNull() ? value : QVariant();
    const int index = indexOf(m_value);
    const QSignalBlocker blocker(m_combo);
    // An index of -1 leaves the box without a selection, while m_value still holds what was given
    // and value() returns it.
    m_combo->setCurrentIndex(index);
    // With no item chosen the combo shows its hint; a held value that is not among the items (or
    // whose items have not arrived) is never shown raw: it may be a record id.
    m_combo->setPlaceholderText(m_hint);
    if (m_clear)
        m_clear->setVisible(!m_value.isNull());
}
