#include "features/users/presentation/pages/user_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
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

    m_form = new Form(QVariantMap{
        {u"name"_s, m_user ? m_user->name : QString()},
        {u"email"_s, m_user ? m_user->email : QString()},
        {u"role"_s, wireString(m_user ? m_user->role : UserRole::driver)},
    });
    m_form->column()->setContentsMargins(16, 16, 16, 16);

    auto *name = m_form->add(new TextFormField(u"name"_s, {.label = u"Name"_s, .prefixIcon = u"person"_s}));
    name->setValidators({requiredValidator()});
    auto *email = m_form->add(new TextFormField(
        u"email"_s,
        {.label = u"E-Mail"_s, .prefixIcon = u"email"_s, .inputHints = Qt::ImhEmailCharactersOnly}));
    email->setValidators({requiredValidator(), emailValidator()});
    auto *role = m_form->add(new DropdownFormField(u"role"_s, enumChoices<UserRole>(),
                                                   {.label = u"Rolle"_s, .prefixIcon = u"badge"_s}));
    role->setValidators({requiredValidator()});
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

    connect(m_cubit.get(), &CubitBase::changed, this, &UserFormPage::render);
    render();
}

void UserFormPage::save()
{
    if (!m_form->validate())
        return;
    UserFormValues values{
        .name = m_form->value(u"name"_s).toString().trimmed(),
        .email = m_form->value(u"email"_s).toString().trimmed(),
        .role = m_form->value(u"role"_s).toString(),
    };
    if (m_user)
        launch(m_cubit->updateUser(m_user->id, values));
    else
        launch(m_cubit->createUser(values));
}

void UserFormPage::render()
{
    showSaveOutcome<UserFormLoading, UserFormSuccess, UserFormError>(
        this, m_router, m_form, m_save, m_cubit->state(), u"Benutzer gespeichert"_s);
}
