/*
 * Turns the form's values into a record body and hands the repository's task to guardedRun, which
 * is given the states for loading, success and failure.
 */
#include "features/users/presentation/cubits/user_form_cubit.h"

#include "features/users/data/repositories/user_repository.h"

UserFormCubit::UserFormCubit(std::shared_ptr<UserRepository> repository)
    : Cubit<UserFormState>(UserFormInitial{}), m_repository(std::move(repository))
{
}

bool UserFormCubit::isSignedInUser(const QString &id) const
{
    // An empty id never matches, even if the repository reports an empty signed-in id.
    return !id.isEmpty() && id == m_repository->signedInUserId();
}

QCoro::Task<> UserFormCubit::createUser(UserFormValues values)
{
    return guardedRun<UserFormLoading, UserFormSuccess, UserFormError>(
        m_repository->create(userFormBody(values)));
}

QCoro::Task<> UserFormCubit::updateUser(QString id, UserFormValues values)
{
    return guardedRun<UserFormLoading, UserFormSuccess, UserFormError>(
        m_repository->update(std::move(id), userFormBody(values)));
}
