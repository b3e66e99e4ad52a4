#pragma once
#include "features/users/data/models/user_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>

class CardListView;
class EmptyPanel;
class QStackedWidget;
class Router;
class UserListCubit;

// The user cards shared by the user list page and the settings page's users tab: tapping a card
// opens its form, a long press asks before deleting. Both go through the list's cubit.
class UserListContent : public QWidget
{
    Q_OBJECT
public:
    UserListContent(std::shared_ptr<UserListCubit> cubit, Router &router, QWidget *parent = nullptr);

    void setUsers(QList<UserModel> users);
    const QList<UserModel> &users() const { return m_users; }

    CardListView *listView() const { return m_list; }
    bool showsEmpty() const;

private:
    void openUser(int row);
    void askDelete(int row);
    QCoro::Task<> confirmAndDelete(QString id);

    std::shared_ptr<UserListCubit> m_cubit;
    Router &m_router;
    QList<UserModel> m_users;
    QStackedWidget *m_faces;
    CardListView *m_list;
    EmptyPanel *m_empty;
};

// The line under the e-mail on the signed-in user's own card.
QString ownAccountNote();

// The role's icon on a user card.
QString userRoleIcon(UserRole role);
