/*
 * Queues notices per top-level window and shows them one at a time in a bar laid over the content.
 * Notices::show() finds or creates the window's NoticeHost and adds to its queue; an idle host
 * shows the notice at once, and each timeout moves on to the next until the queue is empty and the
 * bar hides. A running timer is the mark that a notice is on display. The host also filters the
 * window's events to keep the bar in place and on top.
 */
#include "core/widgets/notices.h"

#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace
{

struct Notice {
    QString text;
    NoticeKind kind;
    // Counted from the moment the notice appears, not from when it was queued.
    int ms;
};

// One per window, a child of it: queue, timer and the bar.
class NoticeHost : public QObject
{
public:
    // Host and bar are both children of the window and are deleted with it, along with whatever
    // still waits in the queue.
    explicit NoticeHost(QWidget *window) : QObject(window), m_window(window), m_bar(new NoticeBar(window))
    {
        setObjectName(QStringLiteral("noticeHost"));
        // An explicit hide, since Qt otherwise shows child widgets together with their window and
        // an empty bar would appear.
        m_bar->hide();
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
        window->installEventFilter(this);
    }

    static NoticeHost *of(QWidget *anyWidget, bool create)
    {
        if (!anyWidget)
            return nullptr;
        QWidget *window = anyWidget->window();
        // The host is a direct child of the window. It has no Q_OBJECT macro, so the lookup uses
        // dynamic_cast instead of qobject_cast.
        for (QObject *child : window->children())
            if (auto *host = dynamic_cast<NoticeHost *>(child))
                return host;
        return create ? new NoticeHost(window) : nullptr;
    }

    void add(Notice notice)
    {
        // Three notices of 4000 ms added together: the first shows at once, two wait, and the
        // second follows after 4 seconds.
        m_queue.enqueue(std::move(notice));
        if (!m_timer.isActive())
            next();
    }

    // Hidden-ness, not visibility: a window that is not on screen still has its notice.
    QString currentText() const { return m_bar->isHidden() ? QString() : m_bar->text(); }
    NoticeKind currentKind() const { return m_bar->isHidden() ? NoticeKind::Info : m_bar->kind(); }
    // Leaves out the notice on display, which next() has already taken from the queue.
    int pending() const { return static_cast<int>(m_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        // A hidden bar needs no placing here, as next() places it when it is shown. The deferred
        // call below has the bar as its context, so it is dropped if the bar is deleted first.
        if (event->type() == QEvent::Resize && !m_bar->isHidden()) {
            m_bar->place();
            // Again once the frame has followed the new size (it may swap rail and bottom bar).
            QTimer::singleShot(0, m_bar, [bar = m_bar] {
                if (!bar->isHidden())
                    bar->place();
            });
        }
        // A page or frame added to the window later must not cover the notice.
        if (event->type() == QEvent::ChildAdded)
            m_bar->raise();
        // The filter only watches; the window still handles the event itself.
        return false;
    }

private:
    // Runs from add() while the timer is idle and from each timeout. It either starts the timer
    // again or hides the bar and leaves the timer stopped, which lets the next add() show its
    // notice directly.
    void next()
    {
        if (m_queue.isEmpty()) {
            m_bar->hide();
            return;
        }
        const Notice notice = m_queue.dequeue();
        m_bar->setNotice(notice.text, notice.kind);
        m_bar->show();
        // Has to follow setNotice(), because the size is measured from the new text.
        m_bar->place();
        m_bar->raise();
        // Sent after setNotice() has put the text into the accessible name, so that the alert
        // refers to the new notice.
        QAccessibleEvent announce(m_bar, QAccessible::Alert);
        QAccessible::updateAccessibility(&announce);
        // A negative time becomes 0. The timer must start in any case, as its timeout is what
        // brings the next notice or hides the bar.
        m_timer.start(qMax(0, notice.ms));
    }

    QWidget *m_window;
    NoticeBar *m_bar;
    QQueue<Notice> m_queue;
    QTimer m_timer;
};

} // namespace

NoticeBar::NoticeBar(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("noticeBar"));
    // A plain QWidget subclass draws a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    // Markup in a message is shown literally instead of being interpreted.
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_label);
}

void NoticeBar::setNotice(const QString &text, NoticeKind kind)
{
    m_label->setText(text);
    m_kind = kind;
    setAccessibleName(text);
    // Without the style sheet the colours come from the palette.
    const ColorScheme &c = AppTheme::scheme();
    QColor background = c.inverseSurface;
    QColor foreground = c.onInverseSurface;
    const char *name = "info";
    if (kind == NoticeKind::Error) {
        background = c.error;
        foreground = c.onError;
        name = "error";
    } else if (kind == NoticeKind::Success) {
        background = c.success;
        foreground = c.onSuccess;
        name = "success";
    }
    // Qt does not re-evaluate style sheet selectors when a property changes, hence the repolish
    // calls at the end.
    setProperty("kind", name);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, foreground);
    setPalette(p);
    m_label->setPalette(p);
    setAutoFillBackground(true);
    repolish(this);
    repolish(m_label);
}

QString NoticeBar::text() const
{
    return m_label->text();
}

void NoticeBar::place()
{
    QWidget *window = parentWidget();
    constexpr int margin = 16;
    // A window narrower than 32 pixels gives 0 instead of a negative width.
    const int available = qMax(0, window->width() - 2 * margin);
    // 32 is the layout's left and right margin together, with 2 pixels to spare.
    const int wanted = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 32 + 2;
    // In a window 1000 wide, a 200 pixel text wants 234 and gets 288, and a 700 pixel text wants
    // 734 and gets 640, where it wraps. In a window 300 wide the available 268 wins even over the
    // minimum of 288.
    const int width = qMin(available, qBound(288, wanted, 640));
    const int height = qMax(48, heightForWidth(width));
    // Above a bottom navigation bar, as it would otherwise hide the bar's entries.
    int bottom = window->height() - margin;
    for (const auto *bar : window->findChildren<QWidget *>(QStringLiteral("navigationBar")))
        if (bar->isVisibleTo(window))
            bottom = qMin(bottom, bar->mapTo(window, QPoint(0, 0)).y() - margin);
    // With a window 800 high and a navigation bar whose top is at 720, bottom is min(784, 704) =
    // 704, so a bar 48 high sits at y = 656.
    setGeometry((window->width() - width) / 2, bottom - height, width, height);
}

void Notices::show(QWidget *anyWidgetInWindow, const QString &text, NoticeKind kind, int ms)
{
    // The host is created with the window's first notice. A null widget has no window, and the
    // notice is dropped.
    if (auto *host = NoticeHost::of(anyWidgetInWindow, true))
        host->add({text, kind, ms});
}

QString Notices::currentText(QWidget *anyWidgetInWindow)
{
    // The queries pass false, so asking creates no host; a window without one answers as if
    // nothing were shown.
    const auto *host = NoticeHost::of(anyWidgetInWindow, false);
    return host ? host->currentText() : QString();
}

int Notices::pendingCount(QWidget *anyWidgetInWindow)
{
    const auto *host = NoticeHost::of(anyWidgetInWindow, false);
    return host ? host->pending() : 0;
}

NoticeKind Notices::currentKind(QWidget *anyWidgetInWindow)
{
    const auto *host = NoticeHost::of(anyWidgetInWindow, false);
    return host ? host->currentKind() : NoticeKind::Info;
}
