#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/shared/data/models/offer_model.h"

#include <QList>
#include <QWidget>
#include <memory>

class AppBar;
class BillingSummary;
class BusyButton;
class DateFormField;
class LineItemEditor;
class OfferDetailCubit;
class TextFormField;

// What the invoice's form holds besides its lines.
struct AbschlagFormValues {
    QDate voucherDate = QDate::currentDate();
    std::optional<QString> notes{};
};

// One partial invoice of an order, or its final invoice, written over the order's detail page and
// saved through that page's state holder. The number and the starting lines come from the children
// the detail page read. It closes (closed(true)) once the record is saved; a refused save keeps
// everything entered.
class AbschlagFormPage : public QWidget
{
    Q_OBJECT
public:
    AbschlagFormPage(OfferModel order, QList<OfferModel> children, bool schluss,
                     std::shared_ptr<OfferDetailCubit> cubit, QWidget *parent = nullptr);

    bool isSchluss() const { return m_schluss; }
    int number() const { return m_number; }
    const QList<LineItemModel> &lines() const { return m_lines; }
    AppBar *appBar() const { return m_bar; }
    BillingSummary *summary() const { return m_summary; }
    Form *form() const { return m_form; }
    DateFormField *dateField() const { return m_date; }
    TextFormField *notesField() const { return m_notes; }
    LineItemEditor *editor() const { return m_editor; }
    BusyButton *draftButton() const { return m_draft; }
    BusyButton *syncButton() const { return m_sync; }

    // As "Als Entwurf speichern" (transfer false) and "Synchronisieren" (transfer true).
    void save(bool transfer);

Q_SIGNALS:
    // The form is done: saved true after a save, false when the user went back.
    void closed(bool saved);

private:
    void onState();
    void setLines(QList<LineItemModel> lines);

    OfferModel m_order;
    QList<OfferModel> m_children;
    bool m_schluss;
    int m_number;
    std::shared_ptr<OfferDetailCubit> m_cubit;
    QList<LineItemModel> m_lines;
    bool m_saving = false;
    bool m_closed = false;

    AppBar *m_bar;
    BillingSummary *m_summary;
    FormBinding<AbschlagFormValues> m_binding;
    Form *m_form;
    DateFormField *m_date;
    TextFormField *m_notes;
    LineItemEditor *m_editor;
    BusyButton *m_draft;
    BusyButton *m_sync;
};
