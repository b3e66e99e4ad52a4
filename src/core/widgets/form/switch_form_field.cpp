/*
 * Paints an on/off switch and builds the form row around it, with a title and a subtitle that
 * depends on the state. The switch's checked state is the only store of the value: clicks on the
 * switch, its keyboard use and clicks elsewhere in the row all end in toggled, which renews the
 * subtitle and then reports the change. A value from outside takes a silent path that renews the
 * subtitle alone.
 */
#include "core/widgets/form/switch_form_field.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SwitchButton::SwitchButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    const auto &c = AppTheme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    QColor trackColor = on ? c.primary : c.surfaceContainerHighest;
    QColor border = on ? c.primary : c.outline;
    QColor thumb = on ? c.onPrimary : c.outline;
    // A disabled switch fades its track and border, but the thumb of one that is on stays opaque
    // in the surface colour so that it still stands out.
    if (!isEnabled()) {
        trackColor.setAlphaF(on ? 0.12 : 0.12);
        border.setAlphaF(0.12);
        thumb = on ? c.surface : c.onSurface;
        thumb.setAlphaF(on ? 1.0 : 0.38);
    }
    painter.setPen(QPen(border, 2));
    painter.setBrush(trackColor);
    // The 2 px pen straddles the outline, so the shape is drawn 1 px further in to keep the border
    // inside the track. At 52 x 32 the track is 50 x 30 with radius 15, and the drawn shape is 48
    // x 28 with radius 14.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    const qreal thumbRadius = on ? 12 : 8;
    // The thumb sits at the centre of the track's rounded end: at a width of 52 that is x = 51 -
    // 15 = 36 when on and 1 + 15 = 16 when off.
    const qreal centreX = on ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(QPointF(centreX, track.center().y()), thumbRadius, thumbRadius);
    if (hasFocus()) {
        painter.setPen(QPen(c.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}

SwitchFormField::SwitchFormField(const QString &key, const QString &title, Subtitle subtitle, QWidget *parent)
    : FormField(key, {}, parent), m_subtitleFor(std::move(subtitle))
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setProperty("textStyle", QStringLiteral("bodyLarge"));
    titleLabel->setWordWrap(true);
    m_subtitle = new QLabel(row);
    m_subtitle->setProperty("muted", true);
    m_subtitle->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    m_switch = new SwitchButton(row);
    m_switch->setAccessibleName(title);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    setControlRow(row);
    showSubtitle();
    connect(m_switch, &QAbstractButton::toggled, this, [this] {
        showSubtitle();
        notifyChanged();
    });
}

QVariant SwitchFormField::value() const
{
    return m_switch->isChecked();
}

bool SwitchFormField::isOn() const
{
    return m_switch->isChecked();
}

QString SwitchFormField::subtitle() const
{
    return m_subtitle->text();
}

void SwitchFormField::applyValue(const QVariant &value)
{
    // Blocking toggled keeps a value set by the form from being reported as a user's change; the
    // subtitle hangs on the same signal, so it is renewed by hand below.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(value.toBool());
    showSubtitle();
}

void SwitchFormField::mousePressEvent(QMouseEvent *event)
{
    // Accepting the left press makes this row receive the matching release; other buttons pass on
    // to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SwitchFormField::mouseReleaseEvent(QMouseEvent *event)
{
    // The whole row toggles, as a list tile does.
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        m_switch->toggle();
    FormField::mouseReleaseEvent(event);
}

void SwitchFormField::showSubtitle()
{
    // Without a subtitle function, or when it returns an empty text, the label is hidden and takes
    // no space.
    const QString text = m_subtitleFor ? m_subtitleFor(m_switch->isChecked()) : QString();
    m_subtitle->setText(text);
    m_subtitle->setVisible(!text.isEmpty());
    m_switch->setAccessibleDescription(text);
}
