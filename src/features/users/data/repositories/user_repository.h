#pragma once
#include "core/pocketbase/repository_base.h"
#include "features/users/data/models/user_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Data access on users. Keeps the session's record-server client; no work at construction.
// Every failure of the client reaches the caller unchanged.
class UserRepository : public RepositoryBase
{
public:
    using RepositoryBase::RepositoryBase;

    // Every user, sorted by name on the server.
    QCoro::Task<QList<UserModel>> getAll() const;
    // Stores data plus a generated password (the server wants one; users sign in by code).
    QCoro::Task<UserModel> create(QJsonObject data) const;
    // Sends only the keys of data.
    QCoro::Task<UserModel> update(QString id, QJsonObject data) const;
    QCoro::Task<> remove(QString id) const;
    // The id of the user signed in on this client (empty when none): the server keeps that user
    // from deleting the account or changing its role.
    QString signedInUserId() const;

    static constexpr int passwordLength = 32;
};
