/*
 * Holds the progress of one save as a variant of four states. Creating and updating go through the
 * same states, so a page can render both alike.
 */
#pragma once
#include "core/state/cubit.h"
#include "features/users/data/models/user_model.h"

#include <QString>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>

class UserRepository;

struct UserFormInitial {
    bool operator==(const UserFormInitial &) const = default;
};
struct UserFormLoading {
    bool operator==(const UserFormLoading &) const = default;
};
// Carries no saved user: a page that needs the stored record has to read it again.
struct UserFormSuccess {
    bool operator==(const UserFormSuccess &) const = default;
};
struct UserFormError {
    QString message;
    bool operator==(const UserFormError &) const = default;
};

using UserFormState = std::variant<UserFormInitial, UserFormLoading, UserFormSuccess, UserFormError>;

// Saving one user from the form.
class UserFormCubit : public Cubit<UserFormState>
{
    Q_OBJECT
public:
    explicit UserFormCubit(std::shared_ptr<UserRepository> repository);

    // Arguments are taken by value, so the caller's own copies may go away while the task is
    // pending.
    QCoro::Task<> createUser(UserFormValues values);
    QCoro::Task<> updateUser(QString id, UserFormValues values);
    // Whether the user is the one signed in, whose role cannot be changed.
    bool isSignedInUser(const QString &id) const;

private:
    std::shared_ptr<UserRepository> m_repository;
};
