#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/containers/data/models/container_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class ChipRow;
class ContainerFormCubit;
class DropdownFormField;
class QLabel;
class QPushButton;
class Router;

// Creating a container (/containers/new) or editing one (/containers/:id/edit), with where it
// stands: the home yard or an active or planned site. Closes with true after a save.
class ContainerFormPage : public QWidget
{
    Q_OBJECT
public:
    ContainerFormPage(std::shared_ptr<ContainerFormCubit> cubit, Router &router,
                      std::optional<ContainerModel> container, QWidget *parent = nullptr);

    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    DropdownFormField *siteField() const { return m_site; }
    DropdownFormField *typeField() const { return m_type; }
    // The chip texts under the type field.
    QStringList typeChips() const;
    // The notice over the site field after the site list failed, with its retry; null otherwise.
    QLabel *sitesProblem() const { return m_sitesProblem; }
    QPushButton *sitesRetry() const { return m_sitesRetry; }
    void save();

private:
    void render();
    void showSites();
    void showTypeChips();
    void followSwitch();

    std::shared_ptr<ContainerFormCubit> m_cubit;
    Router &m_router;
    std::optional<ContainerModel> m_container;
    FormBinding<ContainerFormValues> m_binding;
    Form *m_form;
    DropdownFormField *m_type;
    DropdownFormField *m_site;
    ChipRow *m_typeChips;
    QLabel *m_sitesProblem;
    QPushButton *m_sitesRetry;
    QWidget *m_siteBox;
    BusyButton *m_save;
    bool m_saving = false; // a save was started and has not ended
};
