/*
 * Shows a date in a read-only line edit that works like a button: the event filter turns clicks
 * and keys into opening the calendar or clearing. Values from the form arrive through
 * applyValue(), the user's choices through pick(). Both go on to display(), the one place that
 * sets the date, its text and the clear button together. Only pick() reports a change.
 */
#include "core/widgets/form/date_form_field.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/calendar_popup.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace
{
const QString kFormat = QStringLiteral("dd.MM.yyyy");
// Without bounds of its own a field takes the dates an office plans with; the calendar's own
// bounds (the whole QDate range) let typed digits produce years such as -4714.
const QDate kEarliest(1900, 1, 1);
const QDate kLatest(2199, 12, 31);
} // namespace

// Each bound falls back on its own, so a field given only a first date still ends at kLatest.
DateFormField::DateFormField(const QString &key, const Options &options, QWidget *parent)
    : FormField(key, options.label, parent),
      m_first(options.firstDate.isValid() ? options.firstDate : kEarliest),
      m_last(options.lastDate.isValid() ? options.lastDate : kLatest)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    m_edit = new QLineEdit(row);
    m_edit->setReadOnly(true);
    m_edit->setPlaceholderText(options.hint);
    m_edit->setAccessibleName(options.label.isEmpty() ? options.hint : options.label);
    m_edit->setCursor(Qt::PointingHandCursor);
    if (!options.prefixIcon.isEmpty())
        m_edit->addAction(Icons::icon(options.prefixIcon, iconColor, 24), QLineEdit::LeadingPosition);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit, 1);
    if (options.clearable) {
        m_clear = new QToolButton(row);
        m_clear->setIcon(Icons::icon(QStringLiteral("clear"), iconColor, 20));
        m_clear->setToolTip(QStringLiteral("Datum entfernen"));
        m_clear->setAccessibleName(m_clear->toolTip());
        m_clear->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(m_clear);
        connect(m_clear, &QToolButton::clicked, this, [this] { pick(QDate()); });
    }
    setControlRow(row);
    // Puts the field in its empty state, which also hides the clear button, so the button has to
    // exist by now.
    display(QDate());
}

DateFormField::~DateFormField()
{
    // The calendar's callback holds this field, so an open one must not outlive it. If it has
    // already gone, the QPointer is null and delete does nothing.
    delete m_calendar;
}

QVariant DateFormField::value() const
{
    return m_date.isValid() ? QVariant(m_date) : QVariant();
}

QString DateFormField::text() const
{
    return m_edit->text();
}

void DateFormField::applyValue(const QVariant &value)
{
    QDate date;
    // A date with time loses its time. Any other type, a text for instance, leaves the date null
    // and so empties the field.
    if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    display(date);
}

QWidget *DateFormField::control() const
{
    return m_edit;
}

bool DateFormField::accepts(const QDate &date) const
{
    return date.isValid() && date >= m_first && date <= m_last;
}

void DateFormField::display(const QDate &date)
{
    // A date out of range empties the field and is not moved to the nearest bound: with the
    // default range, 31.12.1899 shows as no date.
    m_date = accepts(date) ? date : QDate();
    m_edit->setText(m_date.isValid() ? m_date.toString(kFormat) : QString());
    if (m_clear)
        m_clear->setVisible(m_date.isValid());
}

void DateFormField::pick(const QDate &date)
{
    // Returns before display(), which would wipe the date held so far. A null date passes, as that
    // is how the field is cleared.
    if (date.isValid() && !accepts(date))
        return;
    const QDate before = m_date;
    display(date);
    // Picking the same day again, or clearing an empty field, reports nothing.
    if (m_date != before)
        notifyChanged();
}

void DateFormField::openCalendar()
{
    // m_calendar is set while a popup exists, so a second click or key opens no other. The
    // QPointer turns null when the popup is destroyed, and the field can open again.
    if (m_calendar || !isEnabled())
        return;
    m_calendar =
        openCalendarPopup(m_edit, m_date, m_first, m_last, [this](const QDate &date) { pick(date); });
}

bool DateFormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openCalendar();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4) {
                openCalendar();
                return true;
            }
            // Without a clear button the field cannot be emptied by key either; the event then
            // goes on to the base class.
            if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && m_clear) {
                pick(QDate());
                return true;
            }
        }
    }
    return FormField::eventFilter(watched, event);
}
