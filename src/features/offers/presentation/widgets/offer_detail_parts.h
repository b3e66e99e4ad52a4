#pragma once
// The pieces the offer detail page and the partial invoice form are made of.
#include "core/constants/enums.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/offer_model.h"

#include <QFrame>
#include <QString>
#include <QWidget>

class ChipRow;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class SectionCard;

// "1234.50 €": two decimals, a decimal point, no grouping.
QString offerAmountText(double amount);
// The icon of a document type, on its chip and on the offer cards.
QString documentTypeIcon(DocumentType type);
// Whether the invoicing service holds the document.
bool hasNinjaId(const OfferModel &offer);

// The document's chips: its type, its status and "Synchronisiert" once the
// service holds it.
ChipRow *offerChips(const OfferModel &offer);
// "Kunde": the client's name and address, or "Unbekannt".
SectionCard *offerClientCard(const OfferModel &offer);
// The title, "Belegdatum", "Quelle" and the site.
QFrame *offerFactsCard(const OfferModel &offer);
// "Positionen", a card per line and the tinted "Summen"; nothing without lines.
void addOfferLines(QVBoxLayout *column, const OfferModel &offer);
// A plain card of the detail page, its content column handed back.
QVBoxLayout *detailCard(QVBoxLayout *column, QFrame **card = nullptr);
// A partial or final invoice of an order: its symbol, title, gross amount and
// status. The row is handed back for a trailing button.
QHBoxLayout *addChildInvoiceRow(QVBoxLayout *column, const OfferModel &child);

// A label on the left and its value on the right.
class ValueRow : public QWidget
{
    Q_OBJECT
public:
    enum class Look {
        Detail,  // the label in small muted type
        Summary, // label and value in body type
    };
    ValueRow(const QString &label, const QString &value, Look look, bool bold = false,
             QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    bool isBold() const { return m_bold; }

private:
    QLabel *m_label;
    QLabel *m_value;
    bool m_bold;
};

// One line of a document: name and description on the left; quantity with unit,
// net unit price and net amount on the right.
class OfferLineCard : public QFrame
{
    Q_OBJECT
public:
    explicit OfferLineCard(const LineItemModel &line, QWidget *parent = nullptr);

    // Name, description (when there is one), quantity with unit, unit price,
    // amount.
    QStringList texts() const;

private:
    QList<QLabel *> m_labels;
};

// What an order has billed in partial invoices: "Brutto gesamt", "Bereits
// berechnet", a divider and "Verbleibender Betrag"; with the bar, also how much
// of the gross total is billed.
class BillingSummary : public QWidget
{
    Q_OBJECT
public:
    struct Look {
        bool boldGross = false;
        bool withBar = false;
    };
    BillingSummary(double gross, double billed, double remaining, Look look, QWidget *parent = nullptr);

    // The value shown beside a label, empty for a label it does not show.
    QString valueOf(const QString &label) const;
    // Null without the bar, or when the gross total is not above 0.
    QProgressBar *progressBar() const { return m_bar; }

private:
    QList<ValueRow *> m_rows;
    QProgressBar *m_bar = nullptr;
};
