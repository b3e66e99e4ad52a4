/*
 * Shows the settings page, with the user list in one tab and the scale's address form in the
 * other. Each tab follows its own state holder: a change signal runs renderUsers() or
 * ScaleSettingsTab::render(), while buttons and retries only launch work on the holder and let the
 * next state bring the result. The scale form is built from the first state that carries settings
 * and is dropped again on loading or when there are none, so its pointers can be null.
 */
#include "composing/settings_page.h"

#include "core/config/build_settings.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/form.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/state_panel.h"
#include "core/widgets/tab_bodies.h"
#include "features/settings/presentation/cubits/settings_cubit.h"
#include "features/shared/routes/paths.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "features/users/presentation/widgets/user_list_content.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The settings a state carries, if it carries any to show in the form.
std::optional<AppSettingsModel> shownSettings(const SettingsState &state)
{
    // The lambda is compiled once for each kind of state, so the two kinds answered with nullopt
    // never need a settings member. The written return type lets both branches agree.
    return std::visit(
        [](const auto &s) -> std::optional<AppSettingsModel> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, SettingsInitial> || std::is_same_v<S, SettingsLoading>)
                return std::nullopt;
            else
                return s.settings;
        },
        state);
}

} // namespace

ScaleSettingsTab::ScaleSettingsTab(std::shared_ptr<SettingsCubit> cubit, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new StatePanel;
    m_panel->setOnRetry([this] { launch(m_cubit->loadSettings()); });
    layout->addWidget(m_panel);
    connect(m_cubit.get(), &CubitBase::changed, this, &ScaleSettingsTab::render);
    // The holder may have a state already, which the connection alone would not deliver.
    render();
}

// Takes the form off the panel and clears the binding and all three pointers together. render()
// tests only m_form to decide whether to build, so none of the others may outlive it. A call
// without a form does nothing.
void ScaleSettingsTab::dropForm()
{
    if (!m_form)
        return;
    m_panel->setContent(nullptr);
    m_binding = {};
    m_form = nullptr;
    m_save = nullptr;
    m_test = nullptr;
}

// Expects that no form is present: it overwrites the binding and the pointers, and render() calls
// it only while m_form is null.
void ScaleSettingsTab::buildForm(const AppSettingsModel &settings)
{
    using V = AppSettingsFormValues;
    // the port reads as a whole number; its check rules out anything else before a save
    const FieldCodec<int> port{[](const int &number) { return QVariant(QString::number(number)); },
                               [](const QVariant &text) { return scalePortValue(text.toString()); }};
    // The binding makes the form and holds its starting values; the fields placed below are tied
    // to it through the member pointers.
    m_binding = FormBinding<V>({.scaleIp = settings.scaleIp, .scalePort = settings.scalePort});
    m_form = m_binding.form();
    m_binding.place({
        textField(&V::scaleIp, u"scaleIp"_s,
                  {.label = u"Waagen-IP"_s,
                   .hint = QString::fromUtf8(brantel::build::defaultScaleHost),
                   .prefixIcon = u"lan"_s})
            .check(requiredValidator()),
        textField(&V::scalePort, u"scalePort"_s,
                  {.label = u"Waagen-Port"_s,
                   .hint = u"1234"_s,
                   .prefixIcon = u"pin"_s,
                   .inputHints = Qt::ImhDigitsOnly},
                  port)
            .check([](const QVariant &value) { return scalePortCheck(value.toString()); }),
    });

    const QColor onPrimary = AppTheme::scheme().onPrimary;
    const QColor primary = AppTheme::scheme().primary;
    m_save = new BusyButton(u"Speichern"_s);
    m_save->setProperty("variant", u"filled"_s);
    m_save->setIcon(Icons::icon(u"save"_s, onPrimary, 18));
    m_test = new BusyButton(u"Verbindung testen"_s);
    m_test->setProperty("variant", u"outlined"_s);
    m_test->setIcon(Icons::icon(u"network_check"_s, primary, 18));
    // The buttons stand in the form's own column, so they leave the panel together with it.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_test, 1);
    m_form->column()->addSpacing(8);
    m_form->column()->addLayout(buttons);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &ScaleSettingsTab::save);
    connect(m_test, &QPushButton::clicked, this, &ScaleSettingsTab::test);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(m_form));
    m_panel->setContent(scroll);
}

// Brings the tab in line with the holder's state in two steps: first the panel and the form, then
// a notice for states that report a result. Only the second step depends on the tab being visible,
// so a hidden tab still has the right form when it is shown.
void ScaleSettingsTab::render()
{
    const SettingsState &state = m_cubit->state();
    if (std::holds_alternative<SettingsLoading>(state)) {
        // A reload starts the form afresh from what it reads.
        dropForm();
        m_panel->showLoading();
        return;
    }
    const std::optional<AppSettingsModel> settings = shownSettings(state);
    if (!settings) {
        dropForm();
        m_panel->showError(u"Fehler beim Laden"_s);
    } else {
        // An existing form is kept, and the settings of later states are not written into it. What
        // the user typed thus survives a save, a connection test and their results.
        if (!m_form)
            buildForm(*settings);
        const bool saving = std::holds_alternative<SettingsSaving>(state);
        const bool testing = std::holds_alternative<SettingsTestingConnection>(state);
        // Either kind of work locks the form and both buttons, but only the button that started it
        // looks busy. During a test, saving is false and testing true: both buttons are disabled
        // and m_test alone is busy.
        m_form->setEnabled(!saving && !testing);
        m_save->setBusy(saving);
        m_test->setBusy(testing);
        m_save->setEnabled(!saving && !testing);
        m_test->setEnabled(!saving && !testing);
        m_panel->showContent();
    }

    // The bars belong to this tab: while the users tab is selected they stay away.
    if (!isVisible())
        return;
    if (std::holds_alternative<SettingsSaved>(state)) {
        Notices::show(this, u"Einstellungen gespeichert"_s);
    } else if (const auto *result = std::get_if<SettingsConnectionResult>(&state)) {
        const QString head = result->success ? u"Verbindung erfolgreich"_s : u"Verbindung fehlgeschlagen"_s;
        Notices::show(this, head + u": "_s + result->message,
                      result->success ? NoticeKind::Success : NoticeKind::Error);
    } else if (const auto *error = std::get_if<SettingsError>(&state)) {
        Notices::show(this, pb::errorText(error->message));
    }
}

void ScaleSettingsTab::save()
{
    // Validation comes before the read, so that the binding is read only from fields that passed
    // their checks, the port among them.
    if (!m_form || !m_form->validate())
        return;
    launch(m_cubit->saveSettings(m_binding.read()));
}

void ScaleSettingsTab::test()
{
    if (!m_form || !m_form->validate())
        return;
    // The test uses the values typed in the form, so an address can be tried before it is saved.
    const AppSettingsFormValues values = m_binding.read();
    launch(m_cubit->testScaleConnection(values.scaleIp, values.scalePort));
}

SettingsPage::SettingsPage(std::shared_ptr<UserListCubit> users, std::shared_ptr<SettingsCubit> settings,
                           Router &router, QWidget *parent)
    : QWidget(parent), m_users(std::move(users)), m_settings(std::move(settings)), m_router(router)
{
    setAccessibleName(u"Einstellungen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new AppBar(u"Einstellungen"_s);
    // Reloads both tabs, whichever is in front. The loading state drops the scale form, so input
    // not yet saved there is lost.
    m_bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] {
        launch(m_users->loadUsers());
        launch(m_settings->loadSettings());
    });
    const QColor iconColor = AppTheme::scheme().onSurfaceVariant;
    QTabBar *tabBar = m_bar->tabBar();
    tabBar->addTab(Icons::icon(u"people"_s, iconColor), u"Benutzer"_s);
    tabBar->addTab(Icons::icon(u"scale"_s, iconColor), u"Waage"_s);
    layout->addWidget(m_bar);

    // The bodies are added in the order of the bar's tabs, users at 0 and scale at 1, because
    // selectTab() uses one index for both.
    m_tabs = new TabBodies;
    m_userContent = new UserListContent(m_users, m_router);
    m_userPanel = new StatePanel(m_userContent);
    m_userPanel->setOnRetry([this] { launch(m_users->loadUsers()); });
    m_tabs->addWidget(m_userPanel);
    m_scaleTab = new ScaleSettingsTab(m_settings);
    m_tabs->addWidget(m_scaleTab);
    layout->addWidget(m_tabs, 1);

    m_fab = new ExtendedFab(u"add"_s, u"Neuer Benutzer"_s, this);
    connect(m_fab, &QPushButton::clicked, this, &SettingsPage::openNewUser);

    // Connected only now because adding the first tab already emits currentChanged, and
    // selectTab() needs m_tabs and m_fab. That missed signal is made up for by the direct call at
    // the end.
    connect(tabBar, &QTabBar::currentChanged, this, &SettingsPage::selectTab);
    connect(m_users.get(), &CubitBase::changed, this, &SettingsPage::renderUsers);
    renderUsers();
    selectTab(tabBar->currentIndex());
}

void SettingsPage::selectTab(int index)
{
    m_tabs->setCurrentIndex(index);
    // Only the users tab has a floating button.
    m_fab->setVisible(index == 0);
}

void SettingsPage::openNewUser()
{
    // The callback holds the user list holder itself rather than the page, so it does not depend
    // on the page's members.
    pushThenReload(m_router, this, paths::users.create(), {}, ReloadAfter::Save,
                   [cubit = m_users] { launch(cubit->loadUsers()); });
}

void SettingsPage::renderUsers()
{
    const auto &state = m_users->state();
    if (std::holds_alternative<UserListLoading>(state)) {
        m_userPanel->showLoading();
    } else if (const auto *error = std::get_if<UserListError>(&state)) {
        m_userPanel->showError(error->message);
    } else if (const auto *loaded = std::get_if<UserListLoaded>(&state)) {
        // The list is filled before the panel shows it.
        m_userContent->setUsers(loaded->users);
        m_userPanel->showContent();
    } else {
        m_userPanel->showEmpty(QString(), QString());
    }
}
