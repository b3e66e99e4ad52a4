#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/settings/data/models/app_settings_model.h"

#include <QWidget>
#include <memory>

class AppBar;
class BusyButton;
class ExtendedFab;
class QStackedWidget;
class Router;
class SettingsCubit;
class StatePanel;
class UserListContent;
class UserListCubit;

// The scale tab of the settings page: the scale's address, saving it and trying it once.
class ScaleSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScaleSettingsTab(std::shared_ptr<SettingsCubit> cubit, QWidget *parent = nullptr);

    // Null while the tab shows no form (loading, nothing loaded).
    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    BusyButton *testButton() const { return m_test; }
    StatePanel *panel() const { return m_panel; }

private:
    void render();
    void buildForm(const AppSettingsModel &settings);
    void dropForm();
    void save();
    void test();

    std::shared_ptr<SettingsCubit> m_cubit;
    StatePanel *m_panel;
    FormBinding<AppSettingsFormValues> m_binding;
    Form *m_form = nullptr;
    BusyButton *m_save = nullptr;
    BusyButton *m_test = nullptr;
};

// The page at /settings: the users tab and the scale tab.
// A composing page: the users tab is the users feature's list.
class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(std::shared_ptr<UserListCubit> users, std::shared_ptr<SettingsCubit> settings,
                 Router &router, QWidget *parent = nullptr);

    AppBar *appBar() const { return m_bar; }
    UserListContent *userContent() const { return m_userContent; }
    StatePanel *userPanel() const { return m_userPanel; }
    ScaleSettingsTab *scaleTab() const { return m_scaleTab; }
    ExtendedFab *newUserButton() const { return m_fab; }

private:
    void renderUsers();
    void selectTab(int index);
    void openNewUser();

    std::shared_ptr<UserListCubit> m_users;
    std::shared_ptr<SettingsCubit> m_settings;
    Router &m_router;
    AppBar *m_bar;
    QStackedWidget *m_tabs;
    StatePanel *m_userPanel;
    UserListContent *m_userContent;
    ScaleSettingsTab *m_scaleTab;
    ExtendedFab *m_fab;
};
