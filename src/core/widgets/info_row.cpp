/*
 * Lays out an icon beside a caption and its value, and keeps both texts only in their labels, from
 * which label() and value() read them back. The row and the value label both carry the caption as
 * accessible name and the value as description.
 */
#include "core/widgets/info_row.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

InfoRow::InfoRow(const QString &icon, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"infoRow"_s);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);
    auto *glyph = new QLabel;
    glyph->setObjectName(u"infoRowIcon"_s);
    glyph->setPixmap(Icons::pixmap(icon, AppTheme::scheme().onSurfaceVariant, 20));
    glyph->setFixedSize(20, 20);
    // Top alignment keeps the icon beside the caption when a long value wraps.
    line->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_label = new QLabel(label);
    m_label->setObjectName(u"infoRowLabel"_s);
    m_label->setProperty("textStyle", u"bodySmall"_s);
    m_label->setProperty("muted", true);
    m_label->setWordWrap(true);
    texts->addWidget(m_label);
    m_value = new QLabel(value);
    m_value->setObjectName(u"infoRowValue"_s);
    m_value->setProperty("textStyle", u"bodyLarge"_s);
    m_value->setWordWrap(true);
    // A value such as "<b>x</b>" is shown as typed; by default a QLabel would guess and draw it as
    // rich text.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_value->setAccessibleName(label);
    m_value->setAccessibleDescription(value);
    texts->addWidget(m_value);
    // The labels were made without a parent; joining this layout to the row's gives them the row
    // as their owner.
    line->addLayout(texts, 1);
    setAccessibleName(label);
    setAccessibleDescription(value);
}

QString InfoRow::label() const
{
    return m_label->text();
}

QString InfoRow::value() const
{
    return m_value->text();
}
