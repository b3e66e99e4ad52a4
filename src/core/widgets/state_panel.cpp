/*
 * Shows one of four child widgets at a time and reports which one. The stack's current page is the
 * whole state: the show methods change it and face() works backwards from it, so no separate flag
 * has to be kept in step. The empty and error texts are set in the same call that shows their
 * panel, while setContent swaps the content page without changing which face is on screen.
 */
#include "core/widgets/state_panel.h"

#include "core/widgets/empty_panel.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/loading_panel.h"

StatePanel::StatePanel(QWidget *content, QWidget *parent)
    : QStackedWidget(parent), m_loading(new LoadingPanel(this)), m_error(new ErrorPanel({}, {}, this)),
      m_empty(new EmptyPanel({}, {}, this)), m_content(content ? content : new QWidget(this))
{
    addWidget(m_loading);
    addWidget(m_content);
    addWidget(m_empty);
    addWidget(m_error);
    setCurrentWidget(m_loading);
}

void StatePanel::setContent(QWidget *content)
{
    if (content && content == m_content)
        return;
    // Read before the swap, because removing the current page makes the stack pick another one by
    // itself.
    const bool shown = currentWidget() == m_content;
    QWidget *old = m_content;
    m_content = content ? content : new QWidget(this);
    // The new page goes in while the old one still has an index; after the removal indexOf(old)
    // would give -1.
    insertWidget(indexOf(old), m_content);
    removeWidget(old);
    delete old;
    if (shown)
        setCurrentWidget(m_content);
}

void StatePanel::setOnRetry(std::function<void()> onRetry)
{
    m_error->setOnRetry(std::move(onRetry));
}

void StatePanel::showLoading()
{
    setCurrentWidget(m_loading);
}

void StatePanel::showContent()
{
    setCurrentWidget(m_content);
}

void StatePanel::showEmpty(const QString &icon, const QString &text)
{
    m_empty->set(icon, text);
    setCurrentWidget(m_empty);
}

void StatePanel::showError(const QString &message)
{
    m_error->setMessage(message);
    setCurrentWidget(m_error);
}

StatePanel::Face StatePanel::face() const
{
    const QWidget *current = currentWidget();
    if (current == m_content)
        return Face::Content;
    if (current == m_empty)
        return Face::Empty;
    if (current == m_error)
        return Face::Error;
    return Face::Loading;
}
