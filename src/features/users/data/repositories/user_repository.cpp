/*
 * Reads and writes user records through the client of the base class, as tasks the caller awaits.
 * Only create() adds to the data it is given; update() passes it on as it is.
 */
#include "features/users/data/repositories/user_repository.h"

#include "core/utils/random_id.h"

using namespace Qt::StringLiterals;

namespace
{

const QString usersCollection = u"users"_s;

// Sent once in the create request and kept nowhere: the account needs a password, but nobody
// ever signs in with it.
QString generateRandomPassword()
{
    static const QString alphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;
    return randomString(UserRepository::passwordLength, alphabet);
}

} // namespace

QCoro::Task<QList<UserModel>> UserRepository::getAll() const
{
    pb::QueryOptions options;
    options.sort = u"name"_s;
    const auto records = co_await pb().collection(usersCollection).getFullList(options);
    co_return pb::modelsOf<UserModel>(records);
}

// Both password keys must carry the same value, so it is generated once and reused. insert()
// replaces a password the caller may have put into data.
QCoro::Task<UserModel> UserRepository::create(QJsonObject data) const
{
    const QString password = generateRandomPassword();
    data.insert(u"password"_s, password);
    data.insert(u"passwordConfirm"_s, password);
    return createModel<UserModel>(usersCollection, std::move(data));
}

QString UserRepository::signedInUserId() const
{
    const auto user = pb().authStore().record();
    return user ? user->id() : QString();
}

QCoro::Task<UserModel> UserRepository::update(QString id, QJsonObject data) const
{
    return updateModel<UserModel>(usersCollection, std::move(id), std::move(data));
}

QCoro::Task<> UserRepository::remove(QString id) const
{
    // The id is taken by value, so it lives in the coroutine's frame while the request is pending.
    co_await pb().collection(usersCollection).remove(id);
}
