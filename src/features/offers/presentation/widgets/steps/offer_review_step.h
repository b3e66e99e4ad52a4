#pragma once
#include "features/offers/presentation/widgets/steps/offer_draft.h"

#include <QWidget>

class QVBoxLayout;

// The step "Überprüfen": document type, source, the count of lines and the
// sums, then each line with its net amount.
class OfferReviewStep : public QWidget
{
    Q_OBJECT
public:
    explicit OfferReviewStep(QWidget *parent = nullptr);

    // Built afresh from the draft.
    void render(const OfferDraft &draft);

private:
    QVBoxLayout *m_column;
};
