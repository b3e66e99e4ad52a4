/*
 * Builds one form for both creating and editing a user: a given user fills the fields and makes a
 * save an update, no user makes it a create. A click on the button validates the form, reads the
 * bound values and launches the cubit's task. The outcome comes back through the cubit's changed
 * signal, which runs render; save itself does not wait for it.
 */
#include "features/users/presentation/pages/user_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "features/users/presentation/cubits/user_form_cubit.h"

#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UserFormPage::UserFormPage(std::shared_ptr<UserFormCubit> cubit, Router &router,
                           std::optional<UserModel> user, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_user(std::move(user))
{
    const QString title = m_user ? u"Benutzer bearbeiten"_s : u"Neuer Benutzer"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);

    using V = UserFormValues;
    // A new user starts with an empty name and e-mail and the role driver. The role is held in its
    // wire form, not as the enum.
    m_binding = FormBinding<V>(m_user ? V{m_user->name, m_user->email, wireString(m_user->role)}
                                      : V{.role = wireString(UserRole::driver)});
    m_form = m_binding.form();
    DropdownFormField *role = nullptr;
    m_binding.place({
        textField(&V::name, u"name"_s, {.label = u"Name"_s, .prefixIcon = u"person"_s})
            .check(requiredValidator()),
        textField(&V::email, u"email"_s,
                  {.label = u"E-Mail"_s, .prefixIcon = u"email"_s, .inputHints = Qt::ImhEmailCharactersOnly})
            .check(requiredValidator())
            .check(emailValidator()),
        choiceField(&V::role, u"role"_s, enumChoices<UserRole>(),
                    {.label = u"Rolle"_s, .prefixIcon = u"badge"_s})
            .check(requiredValidator())
            .into(&role),
    });
    // Must follow place(), which fills the role pointer used below.
    if (m_user && m_cubit->isSignedInUser(m_user->id)) {
        // the server refuses it as well; here it is not offered at all
        role->setEnabled(false);
        m_ownRoleNote = new QLabel(u"Die eigene Rolle kann nicht geändert werden."_s);
        m_ownRoleNote->setProperty("muted", true);
        m_ownRoleNote->setWordWrap(true);
        m_form->column()->addWidget(m_ownRoleNote);
    }

    m_save = new BusyButton(u"Speichern"_s);
    m_form->column()->addSpacing(8);
    m_form->column()->addWidget(m_save);
    m_form->column()->addStretch();
    connect(m_save, &QPushButton::clicked, this, &UserFormPage::save);

    addScrollingForm(layout, m_form);

    // The signal reports later changes only, so the state the cubit already holds is rendered once
    // by hand.
    connect(m_cubit.get(), &CubitBase::changed, this, &UserFormPage::render);
    render();
}

void UserFormPage::save()
{
    // An invalid form stops here: no task is launched and the cubit keeps its state.
    if (!m_form->validate())
        return;
    const UserFormValues values = m_binding.read();
    if (m_user)
        launch(m_cubit->updateUser(m_user->id, values));
    else
        launch(m_cubit->createUser(values));
}

// Also runs from the constructor, so m_form and m_save must exist before the first call.
void UserFormPage::render()
{
    showSaveOutcome<UserFormLoading, UserFormSuccess, UserFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Benutzer gespeichert"_s);
}
