#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/equipment/data/models/equipment_model.h"
#include "features/shared/data/models/named_refs.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class DateFormField;
class DropdownFormField;
class EquipmentFormCubit;
class ListsFailedBanner;
class QPushButton;
class Router;
class SwitchFormField;
class TextFormField;
struct EquipmentFormInitial;

// The page at /equipment/new (no item) and /equipment/:id/edit (the item to edit). The rate field
// shows only for a rentable item, the site and dates only away from the home yard. The page keeps
// the last site list it got and always offers the item's stored site, so neither a failed site
// read nor a failed save clears it.
class EquipmentFormPage : public QWidget
{
    Q_OBJECT
public:
    EquipmentFormPage(std::shared_ptr<EquipmentFormCubit> cubit, Router &router,
                      std::optional<EquipmentModel> item = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_item.has_value(); }
    Form *form() const { return m_form; }
    TextFormField *rateField() const { return m_rate; }
    DropdownFormField *siteField() const { return m_site; }
    DateFormField *startField() const { return m_start; }
    DateFormField *endField() const { return m_end; }
    BusyButton *saveButton() const { return m_save; }
    QWidget *sitesFailedBanner() const;
    QPushButton *sitesRetryButton() const;

    void save();

private:
    void render();
    void applySites(const EquipmentFormInitial &lists);
    void offerSites();
    void followSwitches();

    std::shared_ptr<EquipmentFormCubit> m_cubit;
    Router &m_router;
    std::optional<EquipmentModel> m_item;
    QList<SiteRef> m_sites;
    FormBinding<EquipmentFormValues> m_binding;
    Form *m_form;
    TextFormField *m_rate = nullptr;
    SwitchFormField *m_rentable = nullptr;
    SwitchFormField *m_atHome = nullptr;
    ListsFailedBanner *m_sitesFailed;
    QWidget *m_away;
    DropdownFormField *m_site;
    DateFormField *m_start;
    DateFormField *m_end;
    BusyButton *m_save;
    bool m_busy = false;
    bool m_sitesMissing = false; // the last read of the sites failed
};
