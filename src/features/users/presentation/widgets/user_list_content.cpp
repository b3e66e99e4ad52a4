/*
 * Turns a list of users into cards and swaps between the card list and an empty panel. The list
 * reports taps and long presses by row, which is looked up in m_users to open the form or ask for
 * a deletion. Neither action edits the cards: changes go through the cubit, and whoever listens to
 * it calls setUsers with the new list.
 */
#include "features/users/presentation/widgets/user_list_content.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_list_model.h"
#include "core/widgets/card_list_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/record_navigation.h"
#include "features/shared/routes/paths.h"
#include "features/users/presentation/cubits/user_list_cubit.h"

#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString ownAccountNote()
{
    return u"Ihr eigenes Konto: nicht löschbar, Rolle fest"_s;
}

QString userRoleIcon(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return u"admin_panel_settings"_s;
    case UserRole::dispatcher:
        return u"event_note"_s;
    case UserRole::driver:
        return u"local_shipping"_s;
    case UserRole::worker:
        return u"construction"_s;
    }
    // Reached only by a value outside the named roles. The switch has no default, so a compiler
    // can warn when a new role gets no icon.
    return u"person"_s;
}

UserListContent::UserListContent(std::shared_ptr<UserListCubit> cubit, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget;
    layout->addWidget(m_faces);

    m_list = new CardListView;
    // The order of adding matters: the list becomes index 0 and the empty panel index 1, and
    // setUsers switches by these numbers.
    m_faces->addWidget(new NarrowBody(m_list));
    m_empty = new EmptyPanel(u"people"_s, u"Keine Benutzer vorhanden"_s);
    m_faces->addWidget(m_empty);
    m_faces->setCurrentWidget(m_empty);

    connect(m_list, &CardListView::tapped, this, &UserListContent::openUser);
    connect(m_list, &CardListView::longPressed, this, &UserListContent::askDelete);
}

bool UserListContent::showsEmpty() const
{
    return m_faces->currentWidget() == m_empty;
}

void UserListContent::setUsers(QList<UserModel> users)
{
    // The rows are built from m_users in the same order, so a row reported by the list is an index
    // into m_users. Change both together.
    m_users = std::move(users);
    const auto &scheme = AppTheme::scheme();
    QList<CardListModel::Row> rows;
    rows.reserve(m_users.size());
    for (const auto &user : std::as_const(m_users)) {
        CardSpec card;
        card.avatarIcon = userRoleIcon(user.role);
        card.avatarTint = scheme.primary;
        card.title = user.name;
        card.subtitles = {user.email};
        if (m_cubit->isSignedInUser(user.id))
            card.subtitles.append(ownAccountNote());
        card.chips = {
            CardChip{displayName(user.role), scheme.secondaryContainer, scheme.onSecondaryContainer}};
        rows.append({user.id, card});
    }
    m_list->cardModel()->setRows(std::move(rows));
    // Three users give face 0, none gives face 1. A search without a match also passes an empty
    // list and shows the same panel.
    m_faces->setCurrentIndex(m_users.isEmpty() ? 1 : 0);
}

void UserListContent::openUser(int row)
{
    // Ignores a row that the current, perhaps shorter, list no longer has.
    if (row < 0 || row >= m_users.size())
        return;
    // A copy, because a later setUsers replaces m_users.
    const UserModel user = m_users.at(row);
    pushThenReload(m_router, this, paths::users.edit(user.id), user, ReloadAfter::Save,
                   [cubit = m_cubit] { launch(cubit->loadUsers()); });
}

void UserListContent::askDelete(int row)
{
    if (row < 0 || row >= m_users.size())
        return;
    // The id goes on to the dialog, not the row: a reload while it is open could put another user
    // at that row.
    const QString id = m_users.at(row).id;
    // the server refuses it as well; here it is not offered at all
    if (m_cubit->isSignedInUser(id)) {
        Notices::show(this, u"Das eigene Benutzerkonto kann nicht gelöscht werden."_s);
        return;
    }
    launch(confirmAndDelete(id));
}

QCoro::Task<> UserListContent::confirmAndDelete(QString id)
{
    const auto cubit = m_cubit; // the cubit outlives the list while the server answers
    const bool confirmed = co_await ConfirmDialog::askDelete(this);
    // After the dialog only the local cubit and id are used, no member of the widget.
    if (confirmed)
        co_await cubit->deleteUser(std::move(id));
}
