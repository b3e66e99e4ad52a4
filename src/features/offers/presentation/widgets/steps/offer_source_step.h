#pragma once
#include "core/constants/enums.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/offers/presentation/widgets/steps/offer_draft.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;
class SegmentedButton;
class TapFrame;

// The step "Quelle": the document type, a card per kind of source, the records
// of the open kind to pick from, "Preise werden berechnet..." while a source is
// priced, and the sources added. It shows the draft and the lists; what the
// user picks it only signals.
class OfferSourceStep : public QWidget
{
    Q_OBJECT
public:
    explicit OfferSourceStep(DocumentType documentType, QWidget *parent = nullptr);

    SegmentedButton *documentTypeChoice() const { return m_documentChoice; }
    // Builds the cards, the picker and the added sources afresh.
    void render(const OfferDraft &draft, const OfferFormLists &lists);
    // The keyboard goes to the kind's card.
    void focusType(OfferSourceType type);

Q_SIGNALS:
    void documentTypeChosen(DocumentType type);
    void typeChosen(OfferSourceType type);
    void tourPicked(int index);
    void bookingPicked(int index);
    void rentalPicked(int index);
    void sourceRemoved(int position);

private:
    void renderOptions(const OfferDraft &draft);
    void renderPicker(const OfferDraft &draft, const OfferFormLists &lists);
    void renderAdded(const OfferDraft &draft);
    // A heading, the empty card when there is nothing, and a card per record.
    void addPickerCards(const QString &title, const QString &none, const QList<TapFrame *> &cards,
                        bool calculating);

    SegmentedButton *m_documentChoice;
    QVBoxLayout *m_options;
    QList<TapFrame *> m_optionCards;
    QVBoxLayout *m_picker;
    QWidget *m_calculatingRow;
    QVBoxLayout *m_added;
};
