/*
 * Builds two small display widgets from labels in a horizontal layout: an icon row with a label
 * and a value, and a rounded icon chip. Both take their content in the constructor and offer no
 * setters, so showing another value means making another widget. The text getters read from the
 * labels, which hold the only copy of the text.
 */
#include "features/construction_sites/presentation/widgets/site_info_row.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SiteInfoRow::SiteInfoRow(const QString &icon, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    const QColor muted = AppTheme::scheme().onSurfaceVariant;
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto *glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, muted, 20));
    glyph->setAlignment(Qt::AlignTop);
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_label = new QLabel(label);
    m_label->setProperty("textStyle", u"bodySmall"_s);
    m_label->setProperty("muted", true);
    texts->addWidget(m_label);
    m_value = new QLabel(value);
    m_value->setProperty("textStyle", u"bodyLarge"_s);
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_value);
    // Stretch 1 gives the texts all the width beside the icon, which a long value needs to wrap
    // well.
    line->addLayout(texts, 1);
    // The label becomes the accessible name and the value its description, so assistive tools can
    // present the row as one item.
    setAccessibleName(label);
    setAccessibleDescription(value);
}

QString SiteInfoRow::label() const
{
    return m_label->text();
}

QString SiteInfoRow::value() const
{
    return m_value->text();
}

SiteIconChip::SiteIconChip(const QString &icon, const QString &text, const QColor &background,
                           const QColor &foreground, QWidget *parent)
    : QWidget(parent), m_background(background), m_foreground(foreground)
{
    setObjectName(u"siteIconChip"_s);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the radius off the child labels. HexArgb keeps the
    // alpha: white at alpha 128 is written as #80ffffff.
    setStyleSheet(u"#siteIconChip { background: %1; border-radius: 16px; }"_s.arg(background.name(QColor::HexArgb)));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(6);
    auto *glyph = new QLabel;
    glyph->setPixmap(Icons::pixmap(icon, foreground, 16));
    line->addWidget(glyph);
    m_text = new QLabel(text);
    m_text->setStyleSheet(u"color: %1; font-weight: 600; background: transparent;"_s.arg(foreground.name()));
    line->addWidget(m_text);
    setAccessibleName(text);
}

QString SiteIconChip::text() const
{
    return m_text->text();
}
