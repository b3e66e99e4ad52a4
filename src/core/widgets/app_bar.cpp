#include "core/widgets/app_bar.h"

#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/divider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

namespace
{

const char *const kFullTitle = "fullTitle";

// Shows the label's full title, cut with an ellipsis when the bar is too narrow for it: a long
// title must not widen the window.
class TitleElider : public QObject
{
public:
    explicit TitleElider(QLabel *label) : QObject(label), m_label(label) { label->installEventFilter(this); }

    void apply()
    {
        const QString full = m_label->property(kFullTitle).toString();
        const int room = m_label->width();
        const QString shown = m_label->isVisible() && room > 0
                                  ? m_label->fontMetrics().elidedText(full, Qt::ElideRight, room)
                                  : full;
        m_label->setText(shown);
        m_label->setToolTip(shown == full ? QString() : full);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_label;
};

} // namespace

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
    m_back->hide();

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    m_title->setFont(titleFont);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    new TitleElider(m_title);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    m_actions->setContentsMargins(0, 0, 0, 0);

    m_row = new QHBoxLayout;
    m_row->setContentsMargins(8, 12, 12, 12);
    m_row->setSpacing(4);
    m_row->addWidget(m_back);
    m_row->addSpacing(8);
    m_row->addWidget(m_title, 1);
    m_row->addLayout(m_actions);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_row);
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitle(title);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setProperty(kFullTitle, title);
    m_title->setAccessibleName(title);
    m_title->setText(title);
    for (QObject *child : m_title->children())
        if (auto *elider = dynamic_cast<TitleElider *>(child))
            elider->apply();
}

QString AppBar::title() const
{
    return m_title->property(kFullTitle).toString();
}

void AppBar::setBackAction(std::function<void()> onBack)
{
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

QTabBar *AppBar::tabBar()
{
    if (!m_tabs) {
        m_tabs = new QTabBar(this);
        m_tabs->setExpanding(false);
        m_tabs->setDrawBase(false);
        m_tabs->setDocumentMode(true);
        auto *column = static_cast<QVBoxLayout *>(layout());
        column->addWidget(m_tabs, 0, Qt::AlignLeft);
        column->addWidget(new Divider(Qt::Horizontal, this)); // the full width under the tabs
    }
    return m_tabs;
}
