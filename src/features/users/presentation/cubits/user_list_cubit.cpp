/*
 * Loads the users into the list state and filters them on the client. A deletion ends in a fresh
 * load instead of editing the held list.
 */
#include "features/users/presentation/cubits/user_list_cubit.h"

#include "features/users/data/repositories/user_repository.h"

QList<UserModel> filterUsers(const QList<UserModel> &users, const QString &query)
{
    if (query.isEmpty())
        return users;
    const QString needle = query.toLower();
    QList<UserModel> kept;
    for (const auto &user : users)
        if (user.name.toLower().contains(needle) || user.email.toLower().contains(needle))
            kept.append(user);
    return kept;
}

UserListCubit::UserListCubit(std::shared_ptr<UserRepository> repository)
    : Cubit<UserListState>(UserListInitial{}), m_repository(std::move(repository))
{
}

bool UserListCubit::isSignedInUser(const QString &id) const
{
    return !id.isEmpty() && id == m_repository->signedInUserId();
}

QCoro::Task<> UserListCubit::loadUsers()
{
    return guardedRun<UserListLoading, UserListLoaded, UserListError>(m_repository->getAll());
}

QCoro::Task<> UserListCubit::deleteUser(QString id)
{
    // Keeps the cubit alive across the waits, since its last outside owner may go away while the
    // server answers.
    const auto self = shared_from_this();
    const auto refusal = co_await attempt<UserListError>(m_repository->remove(std::move(id)));
    // Reloading after a refusal would replace the error before the user could read it.
    if (!refusal)
        co_await loadUsers();
}
