#pragma once
#include "core/state/cubit.h"
#include "features/users/data/models/user_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class UserRepository;

struct UserListInitial {
    bool operator==(const UserListInitial &) const = default;
};
struct UserListLoading {
    bool operator==(const UserListLoading &) const = default;
};
struct UserListLoaded {
    QList<UserModel> users;
    bool operator==(const UserListLoaded &) const = default;
};
struct UserListError {
    QString message;
    bool operator==(const UserListError &) const = default;
};

using UserListState = std::variant<UserListInitial, UserListLoading, UserListLoaded, UserListError>;

// What the list's search keeps: every user for an empty query; otherwise those whose name or
// e-mail, lower-cased, contains the lower-cased query (not trimmed). The order stays.
QList<UserModel> filterUsers(const QList<UserModel> &users, const QString &query);

// The user list and deleting from it.
class UserListCubit : public Cubit<UserListState>
{
    Q_OBJECT
public:
    explicit UserListCubit(std::shared_ptr<UserRepository> repository);

    QCoro::Task<> loadUsers();
    // Reloads after the deletion; a failed deletion shows its error and loads nothing.
    QCoro::Task<> deleteUser(QString id);
    // Whether the user is the one signed in, whose account cannot be deleted.
    bool isSignedInUser(const QString &id) const;

private:
    std::shared_ptr<UserRepository> m_repository;
};
