#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/tours/data/models/tour_model.h"

#include <QWidget>
#include <memory>
#include <optional>

class BusyButton;
class DropdownFormField;
class DropdownFormField;
class QToolButton;
class QVBoxLayout;
class TourFormCubit;
class TourStepRow;
class Router;
struct TourDraft;

// Creating a tour (/tours/new) or editing one (/tours/:id/edit) with its ordered stops. The
// stops live in one draft kept across save attempts, so a retry after a partial failure writes
// over what the failed attempt stored. Closes with true after a save.
class TourFormPage : public QWidget
{
    Q_OBJECT
public:
    TourFormPage(std::shared_ptr<TourFormCubit> cubit, Router &router, std::optional<TourModel> tour,
                 QWidget *parent = nullptr);
    ~TourFormPage() override;

    Form *form() const { return m_form; }
    BusyButton *saveButton() const { return m_save; }
    // The bar under the scrolling form that holds "Speichern".
    QWidget *footer() const { return m_footer; }
    QToolButton *addButton() const { return m_add; }
    const TourDraft &draft() const { return *m_draft; }
    QList<TourStepRow *> rows() const { return m_rows; }

    void addStep();
    void removeStep(int index);
    // Moves the stop at from into the drop slot (0 above the first stop, count below the last).
    void moveToSlot(int from, int slot);
    void save();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void render();
    void showRows(int focusRow = -1, int focusControl = 0);
    int dropSlot(int y) const;

    std::shared_ptr<TourFormCubit> m_cubit;
    Router &m_router;
    std::optional<TourModel> m_tour;
    std::shared_ptr<TourDraft> m_draft;
    FormBinding<TourFormValues> m_binding;
    Form *m_form;
    DropdownFormField *m_vehicle = nullptr;
    QToolButton *m_add;
    QWidget *m_rowBox;
    QVBoxLayout *m_rowLayout;
    QWidget *m_empty;
    QList<TourStepRow *> m_rows;
    BusyButton *m_save;
    QWidget *m_footer;
};
