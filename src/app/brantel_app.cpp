/*
 * Sets up the main window: the sign-in state is stored first, the app router built from it, and
 * the router's view fills the window.
 */
#include "app/brantel_app.h"

#include "app/app_router.h"
#include "core/router/router.h"
#include "core/router/router_view.h"

BrantelApp::BrantelApp(std::shared_ptr<AuthCubit> auth, QWidget *parent)
    : QMainWindow(parent), m_auth(std::move(auth)), m_appRouter(std::make_unique<AppRouter>(m_auth))
{
    setWindowTitle(QStringLiteral("Brantel"));
    setMinimumSize(360, 480);
    resize(1280, 800);
    setCentralWidget(new RouterView(m_appRouter->router(), this));
}

BrantelApp::~BrantelApp() = default;
