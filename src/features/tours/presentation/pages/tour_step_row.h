#pragma once
#include "features/tours/data/repositories/tour_repository.h"

#include <QFrame>
#include <functional>

class DropdownFormField;
class TextFormField;
class QToolButton;
struct TourFormInitial;

// One stop of the tour form: its place (the badge, dragged or moved by keyboard), site, action,
// container and hours. Edits go straight into the stop of the draft.
class TourStepRow : public QFrame
{
    Q_OBJECT
public:
    TourStepRow(int index, TourStepDraft *step, const TourFormInitial *lists, QWidget *parent = nullptr);

    QToolButton *badge() const { return m_badge; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *removeButton() const { return m_remove; }
    DropdownFormField *siteField() const { return m_site; }
    DropdownFormField *actionField() const { return m_action; }
    DropdownFormField *containerField() const { return m_container; }
    TextFormField *hoursField() const { return m_hours; }

Q_SIGNALS:
    void moveRequested(int from, int slot);
    void removeRequested(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_index;
    TourStepDraft *m_step;
    QToolButton *m_badge;
    QToolButton *m_up;
    QToolButton *m_down;
    QToolButton *m_remove;
    DropdownFormField *m_site;
    DropdownFormField *m_action;
    DropdownFormField *m_container;
    TextFormField *m_hours;
    QPoint m_pressAt;
};

// The MIME type a dragged stop carries its index in.
extern const char *const tourStepMimeType;
