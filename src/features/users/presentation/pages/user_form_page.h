#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/users/data/models/user_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class QLabel;
class Router;
class UserFormCubit;

// The page at /users/new (no user) and /users/:id/edit (the user to edit).
class UserFormPage : public QWidget
{
    Q_OBJECT
public:
    UserFormPage(std::shared_ptr<UserFormCubit> cubit, Router &router,
                 std::optional<UserModel> user = std::nullopt, QWidget *parent = nullptr);

    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    // Why the role cannot be chosen: on the signed-in user's own form only, else null.
    QLabel *ownRoleNote() const { return m_ownRoleNote; }

private:
    void save();
    void render();

    std::shared_ptr<UserFormCubit> m_cubit;
    Router &m_router;
    std::optional<UserModel> m_user;
    FormBinding<UserFormValues> m_binding;
    Form *m_form;
    BusyButton *m_save;
    QLabel *m_ownRoleNote = nullptr;
};
