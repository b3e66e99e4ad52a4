#pragma once
#include <QString>
#include <QWidget>
#include <memory>

class Router;
class SearchField;
class StatePanel;
class UserListContent;
class UserListCubit;

// The page at /users: the users of the loaded list that the search keeps, as cards.
class UserListPage : public QWidget
{
    Q_OBJECT
public:
    UserListPage(std::shared_ptr<UserListCubit> cubit, Router &router, QWidget *parent = nullptr);

    SearchField *searchField() const { return m_search; }
    UserListContent *content() const { return m_content; }
    StatePanel *panel() const { return m_panel; }

private:
    void render();
    void showFiltered();
    void reload();
    void openNew();

    std::shared_ptr<UserListCubit> m_cubit;
    Router &m_router;
    StatePanel *m_panel;
    SearchField *m_search;
    UserListContent *m_content;
    QString m_query;
};
