#include "features/users/presentation/cubits/user_form_cubit.h"

#include "features/users/data/repositories/user_repository.h"

UserFormCubit::UserFormCubit(std::shared_ptr<UserRepository> repository)
    : Cubit<UserFormState>(UserFormInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> UserFormCubit::createUser(QJsonObject data)
{
    const auto self = shared_from_this();
    setState(UserFormLoading{});
    try {
        co_await m_repository->create(std::move(data));
        setState(UserFormSuccess{});
    } catch (const std::exception &error) {
        setState(UserFormError{QString::fromUtf8(error.what())});
    }
}

QCoro::Task<> UserFormCubit::updateUser(QString id, QJsonObject data)
{
    const auto self = shared_from_this();
    setState(UserFormLoading{});
    try {
        co_await m_repository->update(std::move(id), std::move(data));
        setState(UserFormSuccess{});
    } catch (const std::exception &error) {
        setState(UserFormError{QString::fromUtf8(error.what())});
    }
}
