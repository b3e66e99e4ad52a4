/*
 * Shows a tappable head that opens and closes a body below it. Taps and calls from code both go
 * through setExpanded(), which keeps the flag, the body's visibility and the arrow in step and
 * then reports the change. The head also carries the title and subtitle for assistive tools.
 */
#include "core/widgets/expansion_tile.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ExpansionTile::ExpansionTile(const QString &title, const QString &subtitle, QWidget *parent) : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_head = new TapFrame([this] { setExpanded(!m_expanded); });
    auto *headLayout = new QHBoxLayout(m_head);
    headLayout->setContentsMargins(16, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title);
    m_title->setProperty("textStyle", "titleSmall");
    m_title->setWordWrap(true);
    m_subtitle = new QLabel(subtitle);
    m_subtitle->setProperty("muted", true);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The stretch gives the texts the spare width and keeps the arrow at the right edge.
    headLayout->addLayout(texts, 1);
    m_arrow = new QLabel;
    headLayout->addWidget(m_arrow);
    layout->addWidget(m_head);

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(16, 0, 16, 12);
    m_bodyLayout->setSpacing(8);
    // An explicit hide persists when the tile itself is shown, so the body stays closed until
    // setExpanded(true).
    m_body->hide();
    layout->addWidget(m_body);

    m_head->setAccessibleName(title);
    m_head->setAccessibleDescription(subtitle);
    m_arrow->setPixmap(Icons::pixmap(u"expand_more"_s, AppTheme::scheme().onSurfaceVariant, 24));
}

QWidget *ExpansionTile::head() const
{
    return m_head;
}

QString ExpansionTile::title() const
{
    return m_title->text();
}

QString ExpansionTile::subtitle() const
{
    return m_subtitle->text();
}

void ExpansionTile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // The description is a separate copy of the subtitle and must be updated along with the label.
    m_head->setAccessibleDescription(subtitle);
}

void ExpansionTile::setExpanded(bool expanded)
{
    // Setting the same state again does nothing, so two calls with true in a row emit the signal
    // at most once.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_arrow->setPixmap(Icons::pixmap(expanded ? u"expand_less"_s : u"expand_more"_s,
                                     AppTheme::scheme().onSurfaceVariant, 24));
    // Emitted last, so handlers find the body and arrow already in the new state.
    Q_EMIT expandedChanged(expanded);
}
