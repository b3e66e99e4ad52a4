/*
 * Shows the cubit's state in a panel, with a search that narrows the loaded users without asking
 * the server again. The changed signal drives render, while typing drives showFiltered directly.
 * Both paths filter the full list held in the state, so a shorter query brings users back.
 */
#include "features/users/presentation/pages/user_list_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/list_page_frame.h"
#include "core/widgets/record_navigation.h"
#include "core/widgets/search_field.h"
#include "core/widgets/state_panel.h"
#include "features/shared/routes/paths.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "features/users/presentation/widgets/user_list_content.h"

using namespace Qt::StringLiterals;

UserListPage::UserListPage(std::shared_ptr<UserListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *frame = new ListPageFrame(
        this, {.title = u"Benutzer"_s, .addLabel = u"Neuer Benutzer"_s}, [this] { reload(); },
        [this] { openNew(); });
    m_search = new SearchField(u"Benutzer suchen..."_s);
    m_content = new UserListContent(m_cubit, m_router);
    m_panel = frame->setFacedList({searchRow(m_search)}, m_content);

    connect(m_search, &SearchField::queryChanged, this, [this](const QString &query) {
        // Kept as a member so that a reloaded list is filtered by the same query.
        m_query = query;
        showFiltered();
    });

    connect(m_cubit.get(), &CubitBase::changed, this, &UserListPage::render);
    render();
}

void UserListPage::reload()
{
    launch(m_cubit->loadUsers());
}

void UserListPage::openNew()
{
    // The callback holds the cubit itself and not the page, so the reload does not depend on the
    // page's members.
    pushThenReload(m_router, this, paths::users.create(), {}, ReloadAfter::Save,
                   [cubit = m_cubit] { launch(cubit->loadUsers()); });
}

void UserListPage::showFiltered()
{
    // Typing during a load or after an error only stores the query; render applies it once a list
    // has arrived.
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
        // The cards are filled in before the panel turns to them, so it does not reveal the
        // previous ones.
        showFiltered();
        m_panel->showContent();
    } else {
        // Nothing is shown before the first load starts.
        m_panel->showEmpty(QString(), QString());
    }
}
