#include "core/router/router_view.h"

#include "core/router/router.h"

#include <QVBoxLayout>

RouterView::RouterView(Router &router, QWidget *parent)
    : QWidget(parent), m_router(&router), m_host(router.host())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_host);
    m_host->show();
}

RouterView::~RouterView()
{
    // The root navigator belongs to the router: hand it back instead of deleting it with the view.
    if (m_router && m_host)
        m_host->setParent(nullptr);
}
