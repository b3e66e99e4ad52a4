#pragma once
#include "core/widgets/form/form_binding.h"
#include "features/offer_builder/domain/offer_document.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class ExpansionTile;
class OfferBuilderCubit;
class QPushButton;
class QVBoxLayout;
class SegmentedButton;

// 1 → "1,0", 12.5 → "12,5": the shortest exact form with at least one decimal, decimal comma.
QString offerFieldText(double value);
// At most three decimals, no trailing zeros, no grouping, decimal comma: 2.5 → "2,5", 9 → "9".
QString offerQuantityText(double value);

// What the entry dialog reads back: the row's text (trimmed) and, for a position, its amounts and
// its costing (no unit cost: the costing goes).
struct OfferEntryValues {
    QString text{};
    double quantity = 1;
    QString unit{};
    std::optional<double> price{};
    double taxRate = 19;
    bool onRequest = false;
    std::optional<double> unitCost{};
    double markup = 0;
};

// Writes or changes one row of the offer. On "Übernehmen" it checks the shown fields, keeps the
// row's costing in the holder's costings and adds (new) or updates the row through the holder;
// "Abbrechen" changes nothing. Deletes itself when it closes.
class OfferEntryDialog : public QDialog
{
    Q_OBJECT
public:
    OfferEntryDialog(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, OfferEntry entry, bool isNew);

    const OfferEntry &entry() const { return m_entry; }
    bool isNew() const { return m_isNew; }
    TextFormField *textField() const { return m_text; }
    TextFormField *quantityField() const { return m_quantity; }
    TextFormField *unitField() const { return m_unit; }
    TextFormField *priceField() const { return m_price; }
    TextFormField *taxField() const { return m_tax; }
    TextFormField *unitCostField() const { return m_unitCost; }
    TextFormField *markupField() const { return m_markup; }
    SwitchFormField *onRequestField() const { return m_onRequest; }
    ExpansionTile *costingPanel() const { return m_costing; }
    QPushButton *measureButton() const { return m_measure; }
    QPushButton *suggestButton() const { return m_suggest; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    const QList<OfferMeasurement> &measurements() const { return m_measurements; }

private:
    void buildPositionFields(QVBoxLayout *column);
    void measure();
    void suggestPrice();
    void apply();

    std::shared_ptr<OfferBuilderCubit> m_cubit;
    OfferEntry m_entry;
    bool m_isNew;
    QList<OfferMeasurement> m_measurements;
    FormBinding<OfferEntryValues> m_binding;
    Form *m_form;
    TextFormField *m_text;
    TextFormField *m_quantity = nullptr;
    TextFormField *m_unit = nullptr;
    TextFormField *m_price = nullptr;
    TextFormField *m_tax = nullptr;
    TextFormField *m_unitCost = nullptr;
    TextFormField *m_markup = nullptr;
    SwitchFormField *m_onRequest = nullptr;
    ExpansionTile *m_costing = nullptr;
    QPushButton *m_measure = nullptr;
    QPushButton *m_suggest = nullptr;
    QPushButton *m_accept;
    QPushButton *m_cancel;
};

// "Menge aus Maßen": one line of length and width (and depth for a volume) per measured area.
// "Menge übernehmen" hands the checked list to onResult; "Abbrechen" hands none. Deletes itself
// when it closes.
class MeasurementDialog : public QDialog
{
    Q_OBJECT
public:
    using Result = std::function<void(std::optional<QList<OfferMeasurement>>)>;

    MeasurementDialog(QWidget *parent, const QList<OfferMeasurement> &measurements, const QString &unit,
                      Result onResult);

    bool isVolume() const;
    void setVolume(bool volume);
    int lineCount() const { return int(m_lines.size()); }
    // The line's length, width and depth fields.
    QList<TextFormField *> fieldsOf(int line) const;
    // Null while the line may not be removed (the only line).
    QPushButton *removeButtonOf(int line) const;
    QPushButton *addButton() const { return m_add; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    struct Line {
        QWidget *row;
        TextFormField *length;
        TextFormField *width;
        TextFormField *depth;
        QPushButton *remove;
    };
    void addLine(const OfferMeasurement *measurement);
    void removeLine(QWidget *row);
    void showModeAndButtons();
    void answer();

    Result m_onResult;
    SegmentedButton *m_mode;
    QVBoxLayout *m_linesLayout;
    QList<Line> m_lines;
    QPushButton *m_add;
    QPushButton *m_accept;
    QPushButton *m_cancel;
    bool m_answered = false;
};

// Opens the measurement dialog (with open(), not blocking); onResult runs once when it closes.
MeasurementDialog *measureOfferQuantity(QWidget *parent, const QList<OfferMeasurement> &measurements,
                                        const QString &unit, MeasurementDialog::Result onResult);

// A blank row of the kind ("position", "section", "text") in the entry dialog; it joins the offer
// only when the dialog is accepted.
void openNewEntry(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, const QString &kind);
// The row with this id in the entry dialog; nothing when the offer has no such row.
void openEditEntry(QWidget *parent, std::shared_ptr<OfferBuilderCubit> cubit, const QString &rowId);
