#pragma once
#include <QPointer>
#include <QWidget>

class Router;

// Shows the router's root navigator (the page outside the shell, the shell, or the error page):
// the main window's central widget. The router keeps its pages when the view goes first.
class RouterView : public QWidget
{
    Q_OBJECT
public:
    explicit RouterView(Router &router, QWidget *parent = nullptr);
    ~RouterView() override;

    Router *router() const { return m_router; }

private:
    QPointer<Router> m_router;
    QPointer<QWidget> m_host;
};
