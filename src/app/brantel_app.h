#pragma once
#include <QMainWindow>
#include <memory>

class AppRouter;
class AuthCubit;

// The application root: the one window "Brantel" with the router's pages, created once with the
// process's sign-in state holder.
class BrantelApp : public QMainWindow
{
    Q_OBJECT
public:
    explicit BrantelApp(std::shared_ptr<AuthCubit> auth, QWidget *parent = nullptr);
    ~BrantelApp() override;

    AppRouter &appRouter() const { return *m_appRouter; }

private:
    std::shared_ptr<AuthCubit> m_auth;
    std::unique_ptr<AppRouter> m_appRouter;
};
