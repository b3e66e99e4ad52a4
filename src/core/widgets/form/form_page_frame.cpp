/*
 * Builds the parts of a form page: a title bar with a back action, a scrolling body, and a button
 * either inside the form or in a fixed bar. addFormPageBar() comes first, since it creates the
 * column to which the scrolling form and then the fixed bar are appended. The fixed bar gets a
 * shadow painted over the widget above it, which tracks the bar through an event filter.
 */
#include "core/widgets/form/form_page_frame.h"

#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/form.h"
#include "core/widgets/narrow_body.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

// The shadow a bar casts upwards over what scrolls above it: a sibling of the bar lying over the
// strip above it, following it on every move and resize; it takes no clicks.
class CastShadow : public QWidget
{
public:
    static constexpr int depth = 8;

    // The bar needs its parent before this runs: the shadow becomes a child of that parent, which
    // then owns it.
    explicit CastShadow(QWidget *bar) : QWidget(bar->parentWidget()), m_bar(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        bar->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QColor dark = AppTheme::scheme().shadow;
        dark.setAlphaF(0.16f);
        QColor clear = dark;
        clear.setAlphaF(0);
        // Runs from the bottom edge, darkest next to the bar, to fully clear at the top.
        QLinearGradient fade(0, height(), 0, 0);
        fade.setColorAt(0, dark);
        fade.setColorAt(1, clear);
        QPainter(this).fillRect(rect(), fade);
    }

private:
    void follow()
    {
        // A bar at y 600 puts the shadow on rows 592 to 599; no layout manages it.
        setGeometry(m_bar->x(), m_bar->y() - depth, m_bar->width(), depth);
        // isHidden() rather than !isVisible(), which is also true while the page has not been
        // shown yet.
        setVisible(!m_bar->isHidden());
        raise();
    }

    QWidget *m_bar;
};

} // namespace

QVBoxLayout *addFormPageBar(QWidget *page, const QString &title, Router &router)
{
    page->setAccessibleName(title);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(title);
    // The router is held by reference and has to outlive the bar.
    bar->setBackAction([&router] { router.pop(); });
    layout->addWidget(bar);
    return layout;
}

void addScrollingForm(QVBoxLayout *column, QWidget *form)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(form));
    column->addWidget(scroll, 1);
}

// Call this after the last field is placed, since later ones would land below the button and the
// stretch.
BusyButton *addSaveButton(Form *form)
{
    auto *save = new BusyButton(QStringLiteral("Speichern"));
    save->setProperty("variant", QStringLiteral("filled"));
    form->column()->addSpacing(8);
    form->column()->addWidget(save);
    // Takes the spare height, so the fields stay together at the top.
    form->column()->addStretch();
    return save;
}

QWidget *addFixedFormButton(QVBoxLayout *column, QWidget *button)
{
    auto *bar = new QFrame;
    bar->setProperty("formFooter", true);
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(button);
    barColumn->addWidget(new NarrowBody(inner));
    column->addWidget(bar);
    // Comes after addWidget(), through which the bar gets the column's widget as its parent.
    new CastShadow(bar);
    return bar;
}
