/*
 * Builds a page's top bar as a column: a row with the back button, title and actions, and below it
 * a tab row that exists only once tabBar() has been called. Actions and foreign widgets all go
 * into one nested layout, so they appear in the order they were added. Callbacks are stored in the
 * click connections, and an empty one makes the click do nothing.
 */
#include "core/widgets/app_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/literal_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

// The icon's colour is read from the scheme at this moment and becomes part of the icon. The
// button shows no text, so the tooltip supplies the name a screen reader gives.
QToolButton *makeIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, AppTheme::scheme().onSurfaceVariant, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

AppBar::AppBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);

    m_back = makeIconButton(QStringLiteral("arrow_back"), QStringLiteral("Zurück"), this);
    // Stays hidden until setBackAction() provides something to do.
    m_back->hide();

    // a long record name ends in "…" rather than holding a narrow window wide
    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    m_title->setFont(titleFont);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_actions->setContentsMargins(0, 0, 0, 0);

    m_row = new QHBoxLayout;
    m_row->setContentsMargins(8, 12, 12, 12);
    m_row->setSpacing(4);
    m_row->addWidget(m_back);
    m_row->addSpacing(8);
    // The title alone has a stretch factor, so it takes the spare width and pushes the actions to
    // the far end.
    m_row->addWidget(m_title, 1);
    m_row->addLayout(m_actions);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_row);
    // The fixed vertical policy keeps the bar at its size hint, so spare height goes to the rest
    // of the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitle(title);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

QSize AppBar::minimumSizeHint() const
{
    // never squeezed below its rows in a short window: the page's body gives way instead
    return {QWidget::minimumSizeHint().width(), qMax(64, sizeHint().height())};
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setBackAction(std::function<void()> onBack)
{
    // Drops every earlier connection to the back button's click, including ones made from outside
    // through backButton(), so a second call replaces the action instead of running both.
    disconnect(m_back, &QToolButton::clicked, nullptr, nullptr);
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    m_back->show();
}

QToolButton *AppBar::addAction(const QString &icon, const QString &tooltip, std::function<void()> onTriggered)
{
    auto *button = makeIconButton(icon, tooltip, this);
    connect(button, &QToolButton::clicked, this, [onTriggered = std::move(onTriggered)] {
        if (onTriggered)
            onTriggered();
    });
    m_actions->addWidget(button);
    return button;
}

void AppBar::addWidget(QWidget *widget)
{
    // The nested layout belongs to the bar's own layout, so adding the widget also makes it a
    // child of the bar.
    m_actions->addWidget(widget);
}

QPushButton *AppBar::addTextAction(const QString &icon, const QString &text,
                                   std::function<void()> onTriggered)
{
    auto *button =
        new QPushButton(Icons::icon(icon, AppTheme::scheme().primary, 18), withoutMnemonic(text), this);
    button->setProperty("variant", QStringLiteral("text"));
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [onTriggered = std::move(onTriggered)] {
        if (onTriggered)
            onTriggered();
    });
    m_actions->addWidget(button);
    return button;
}

QTabBar *AppBar::tabBar()
{
    // Created once; later calls return the same tab bar and add no second divider.
    if (!m_tabs) {
        m_tabs = new QTabBar(this);
        m_tabs->setExpanding(false);
        m_tabs->setDrawBase(false);
        m_tabs->setDocumentMode(true);
        // in a narrow window every tab stays in view, its text shortened, rather than behind
        // scroll buttons at the edge
        m_tabs->setUsesScrollButtons(false);
        m_tabs->setElideMode(Qt::ElideRight);
        // The cast relies on the constructor having installed a QVBoxLayout as the bar's layout;
        // it must change along with that.
        auto *column = static_cast<QVBoxLayout *>(layout());
        // Left alignment keeps the tab bar at its own width, while the divider added next has no
        // alignment and spans the column.
        column->addWidget(m_tabs, 0, Qt::AlignLeft);
        column->addWidget(new Divider(Qt::Horizontal, this)); // the full width under the tabs
    }
    return m_tabs;
}
