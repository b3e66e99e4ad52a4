/*
 * Shows a chosen position as an outlined form field and lets the user change it through
 * LocationPickerDialog. A click or key calls openPicker(), the dialog's answer comes back to
 * picked(), and that goes through setValue(), the same path the program uses. The state is
 * m_value, m_showsError and the enabled flag; refresh() turns it into icons, texts and colours,
 * and paintEvent() draws the outline and the label by hand. Code that changes this state must call
 * refresh() afterwards.
 */
#include "core/map/location_picker_field.h"

#include "core/map/location_picker_dialog.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace
{

const QColor kChosenGreen(0xFF4CAF50);
const QString kLabel = QStringLiteral("Koordinaten");
// Sets the label's font size and also the room above the box: 12 / 2 + 2 = 8 pixels, so the upper
// half of the label fits.
constexpr int kLabelPixels = 12;

QColor disabledColor()
{
    QColor color = AppTheme::scheme().onSurface;
    color.setAlphaF(0.38f);
    return color;
}

// Sets the colour in the palette and in the label's own style sheet, which takes precedence over
// one set for the application. HexArgb keeps the alpha: the disabled colour at 38 % starts with
// "#61", and the plain form would lose it.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

} // namespace

LocationPickerField::LocationPickerField(MapSettings settings, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings))
{
    setObjectName(key());
    setAccessibleName(kLabel);
    // Focus by tab and by click; keyPressEvent() needs it, and paintEvent() shows it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    m_box = new QWidget(this);
    // Clicks on the box and its labels go to the field itself, so mouseReleaseEvent() gets them in
    // the field's coordinates.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusIcon = new QLabel(m_box);
    m_statusIcon->setFixedSize(24, 24);
    m_status = new QLabel(m_box);
    m_status->setObjectName(QStringLiteral("locationStatus"));
    m_coordinates = new QLabel(m_box);
    m_coordinates->setObjectName(QStringLiteral("locationCoordinates"));
    m_mapIcon = new QLabel(m_box);
    m_mapIcon->setFixedSize(24, 24);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_status);
    texts->addWidget(m_coordinates);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 16, 12, 16);
    row->setSpacing(12);
    row->addWidget(m_statusIcon);
    row->addLayout(texts, 1);
    row->addWidget(m_mapIcon);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("locationError"));
    m_error->setFont(AppFonts::text(12));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *column = new QVBoxLayout(this);
    // Room above the outline for the label that sits on it.
    column->setContentsMargins(0, kLabelPixels / 2 + 2, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_box);
    auto *errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(16, 0, 16, 0);
    errorRow->addWidget(m_error);
    column->addLayout(errorRow);
    // Comes last because it writes to each label made above, m_error included.
    refresh();
}

// An equal value is dropped without a signal, which also ends a loop of two fields that set each
// other. The signal is sent after the refresh, so a slot reads the new state. A shown error
// message is left as it is; picked() runs the validator again.
void LocationPickerField::setValue(const Value &value)
{
    if (value == m_value)
        return;
    m_value = value;
    refresh();
    Q_EMIT valueChanged();
}

// Without a validator every value is fine. The refresh repaints the outline, whose colour depends
// on m_showsError.
bool LocationPickerField::validate()
{
    const QString message = m_validator ? m_validator(m_value) : QString();
    m_showsError = !message.isEmpty();
    m_error->setText(message);
    m_error->setVisible(m_showsError);
    refresh();
    return !m_showsError;
}

QString LocationPickerField::errorText() const
{
    return m_showsError ? m_error->text() : QString();
}

// Reads the labels, so refresh() must have set their texts first; it does so before it calls this
// itself.
QStringList LocationPickerField::lines() const
{
    QStringList lines{m_status->text()};
    if (m_value)
        lines.append(m_coordinates->text());
    return lines;
}

void LocationPickerField::refresh()
{
    const ColorScheme &scheme = AppTheme::scheme();
    const bool enabled = isEnabled();
    const QColor off = disabledColor();
    m_statusIcon->setPixmap(
        Icons::pixmap(m_value ? QStringLiteral("location_on") : QStringLiteral("add_location"),
                      !enabled  ? off
                      : m_value ? kChosenGreen
                                : scheme.onSurfaceVariant,
                      24, IconStyle::Filled));
    m_mapIcon->setPixmap(Icons::pixmap(QStringLiteral("map"), enabled ? scheme.onSurfaceVariant : off, 24));
    if (m_value) {
        m_status->setText(QStringLiteral("Standort ausgewählt"));
        m_status->setFont(AppFonts::text(16, QFont::Medium));
        // Four decimals, about 11 m of latitude, are for display: 52.123456 reads "52.1235" while
        // m_value keeps the full number and goes to the dialog.
        m_coordinates->setText(formatGeoPoint(*m_value, 4));
        m_coordinates->show();
    } else {
        m_status->setText(QStringLiteral("Standort wählen"));
        m_status->setFont(AppFonts::text(16));
        m_coordinates->clear();
        m_coordinates->hide();
    }
    m_coordinates->setFont(AppFonts::text(14));
    setTextColor(m_status, enabled ? scheme.onSurface : off);
    setTextColor(m_coordinates, enabled ? scheme.onSurfaceVariant : off);
    setTextColor(m_error, scheme.error);
    setAccessibleDescription(lines().join(QLatin1Char('\n')));
    // The outline and the label are not child widgets, so they need a repaint of their own.
    update();
}

void LocationPickerField::openPicker()
{
    // m_dialog becomes null by itself once the dialog is destroyed. Until then a second click or
    // key press opens no second dialog.
    if (!isEnabled() || m_dialog)
        return;
    // The field is passed as the context too, so the callback with its captured this does not run
    // after the field is gone.
    m_dialog = LocationPickerDialog::open(this, m_settings, m_value, this,
                                          [this](LocationPickerDialog::Answer point) { picked(point); });
}

// An empty answer means cancelled and keeps the old value. Otherwise valueChanged() comes first
// and edited() last. Confirming the same position again sends edited() alone, because setValue()
// drops equal values.
void LocationPickerField::picked(Value point)
{
    if (!point)
        return;
    setValue(point);
    if (m_showsError) // a shown message follows the new value
        validate();
    Q_EMIT edited();
}

void LocationPickerField::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::scheme();
    // The first match wins: disabled, then error, then focus. A focused field with an error
    // therefore keeps the error colour, though its line is 2 pixels wide.
    QColor border = !isEnabled()   ? disabledColor()
                    : m_showsError ? scheme.error
                    : hasFocus()   ? scheme.primary
                                   : scheme.outline;
    QColor labelColor = !isEnabled()   ? disabledColor()
                        : m_showsError ? scheme.error
                        : hasFocus()   ? scheme.primary
                                       : scheme.onSurfaceVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = AppFonts::text(kLabelPixels);
    const QFontMetrics metrics(font);
    const QRectF outline = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal width = hasFocus() && isEnabled() ? 2 : 1;
    // The outline with a gap on its top edge for the label.
    const qreal gapLeft = outline.left() + 12;
    const qreal gapRight = gapLeft + metrics.horizontalAdvance(kLabel) + 8;
    painter.save();
    // The label's place is cut out of the clip, so the outline is not drawn there. With the box at
    // (0, 8) and a label 70 pixels wide the gap runs from 12.5 to 90.5, and columns 12 to 90 of
    // rows 0 to 10 are left out.
    painter.setClipRegion(QRegion(rect()).subtracted(
        QRect(QPoint(int(gapLeft), 0), QPoint(int(gapRight), int(outline.top()) + 2))));
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 4, 4);
    painter.restore();
    painter.setFont(font);
    painter.setPen(labelColor);
    // Centred on the top edge of the outline, with 4 pixels of air after the start of the gap.
    painter.drawText(
        QRectF(gapLeft + 4, outline.top() - metrics.height() / 2.0, gapRight - gapLeft, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, kLabel);
}

void LocationPickerField::mouseReleaseEvent(QMouseEvent *event)
{
    // The release decides, so a press dragged off the box opens nothing. The error text lies
    // outside the box and does not react.
    if (event->button() == Qt::LeftButton && m_box->geometry().contains(event->position().toPoint()))
        openPicker();
    QWidget::mouseReleaseEvent(event);
}

void LocationPickerField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openPicker();
        // Stops here so that Return does not go on to a surrounding dialog and press its default
        // button.
        return;
    }
    QWidget::keyPressEvent(event);
}

// The colours are set explicitly and would not turn grey by themselves, so a change of the enabled
// state needs a refresh.
void LocationPickerField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refresh();
}
