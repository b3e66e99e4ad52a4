#include "features/users/presentation/pages/user_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/extended_fab.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/shared/routes/paths.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "features/users/presentation/widgets/user_list_content.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UserListPage::UserListPage(std::shared_ptr<UserListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Benutzer"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new AppBar(u"Benutzer"_s);
    bar->addAction(u"refresh"_s, u"Aktualisieren"_s, [this] { reload(); });
    layout->addWidget(bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new SearchField(u"Benutzer suchen..."_s);
    bodyLayout->addWidget(searchRow(m_search));
    m_content = new UserListContent(m_cubit, m_router);
    bodyLayout->addWidget(m_content, 1);

    m_panel = new StatePanel(body);
    m_panel->setOnRetry([this] { reload(); });
    layout->addWidget(m_panel, 1);

    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        m_query = query;
        showFiltered();
    });

    auto *fab = new ExtendedFab(u"add"_s, u"Neuer Benutzer"_s, this);
    connect(fab, &QPushButton::clicked, this, &UserListPage::openNew);

    connect(m_cubit.get(), &CubitBase::changed, this, &UserListPage::render);
    render();
}

void UserListPage::reload()
{
    launch(m_cubit->loadUsers());
}

void UserListPage::openNew()
{
    pushThenReload(m_router, this, paths::users.create(), {}, ReloadAfter::Save,
                   [cubit = m_cubit] { launch(cubit->loadUsers()); });
}

void UserListPage::showFiltered()
{
    if (const auto *loaded = std::get_if<UserListLoaded>(&m_cubit->state()))
        m_content->setUsers(filterUsers(loaded->users, m_query));
}

void UserListPage::render()
{
    const auto &state = m_cubit->state();
    if (std::holds_alternative<UserListLoading>(state)) {
        m_panel->showLoading();
    } else if (const auto *error = std::get_if<UserListError>(&state)) {
        m_panel->showError(error->message);
    } else if (std::holds_alternative<UserListLoaded>(state)) {
        showFiltered();
        m_panel->showContent();
    } else {
        // Nothing is shown before the first load starts.
        m_panel->showEmpty(QString(), QString());
    }
}
