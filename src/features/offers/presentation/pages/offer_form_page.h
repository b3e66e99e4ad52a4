/*
 * Declares the frame widget of the wizard, which holds the state the steps have in common: the
 * draft, the current position and a busy flag. The inline accessors read that state or the shared
 * cubit directly. Sources reach the draft along separate typed routes for tours, bookings and
 * rentals; two of these are coroutines, so the user can act on the page while one is suspended.
 */
#pragma once
#include "core/constants/enums.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/offers/presentation/widgets/step_indicator.h"
#include "features/offers/presentation/widgets/steps/offer_draft.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/new_order_payload.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

// Forward declarations are enough while this header uses these types only through pointers and
// references. An inline body that calls into one of them would need its full header here.
class BusyButton;
class DateFormField;
class DropdownFormField;
class LineItemEditor;
class OfferDetailsStep;
class OfferLinesStep;
class OfferReviewStep;
class OfferSourceStep;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Router;
class SegmentedButton;
class TextFormField;

// The new-document wizard behind /orders/new: "Quelle", "Positionen",
// "Details", "Überprüfen". The page is the frame: the app bar, the step
// indicator, the bottom buttons and what the user has put in so far
// (OfferDraft); each step is a widget of its own (widgets/steps/). Closes with
// true once the document is saved.
class OfferFormPage : public QWidget
{
    Q_OBJECT
public:
    // The page shares ownership of the cubit but keeps the router by reference, so the router must
    // outlive the page.
    OfferFormPage(std::shared_ptr<OfferFormCubit> cubit, NewOrderPayload payload, Router &router,
                  QWidget *parent = nullptr);
    ~OfferFormPage() override;

    int currentStep() const { return m_step; }
    const OfferFormLists &lists() const { return m_cubit->lists(); }
    DocumentType documentType() const { return m_draft.documentType; }
    // A reference into the draft, not a snapshot: it changes with the draft and ends with the
    // page, so copy it to compare before and after.
    const QList<LineItemModel> &lines() const { return m_draft.lines; }
    const QList<OfferAddedSource> &addedSources() const { return m_draft.sources; }
    std::optional<OfferSourceType> openType() const { return m_draft.openType; }
    bool calculating() const { return m_draft.calculating; }
    OfferSourceType effectiveSourceType() const { return m_draft.effectiveSourceType(); }
    // The one record every source came from, if there is one.
    std::optional<OfferFormSource> singleSource() const { return m_draft.singleSource(); }

    StepIndicator *stepIndicator() const { return m_indicator; }
    SegmentedButton *documentTypeChoice() const;
    LineItemEditor *editor() const;
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    BusyButton *draftButton() const { return m_draftButton; }
    BusyButton *syncButton() const { return m_sync; }
    DropdownFormField *clientField() const;
    DropdownFormField *siteField() const;
    DateFormField *voucherDateField() const;
    TextFormField *titleField() const;
    QWidget *sourceStep() const;
    QWidget *reviewStep() const;

    // What the cards and buttons do.
    void chooseSourceType(OfferSourceType type);
    void pickTour(int index);
    void pickBooking(int index);
    void pickRental(int index);
    void removeSource(int position);
    void goNext();
    void goBack();
    void save(bool sync);

private:
    void addSteps();
    void addBottomBar(QVBoxLayout *layout);
    void refreshLists();
    void renderSources();
    void setStep(int step);
    void onState();
    void setBusy(bool busy);
    // The source arrives type-erased, so its concrete type has to be established at run time
    // before one of the typed routes can take it.
    void addPayloadSource(const std::any &source);
    // Coroutine parameters are taken by value because they must survive a suspension; a reference
    // to a caller's temporary would dangle once the caller has returned.
    QCoro::Task<> addTour(TourModel tour, bool autoAdvance);
    QCoro::Task<> addBooking(ContainerBookingModel booking, bool autoAdvance);
    void addRental(const EquipmentRentalModel &rental, bool autoAdvance);
    // QCoro tasks are move-only, so the caller gives up the pricing task by handing it over.
    QCoro::Task<> addPriced(QCoro::Task<QList<LineItemModel>> pricing, OfferSourceType type, QString recordId,
                            QString label, QString client, bool autoAdvance);
    void appendSource(OfferSourceType type, const QString &recordId, const QString &label,
                      const QList<LineItemModel> &lines, const QString &client, bool autoAdvance);
    void editorChanged(const QList<LineItemModel> &lines);

    std::shared_ptr<OfferFormCubit> m_cubit;
    Router &m_router;
    // Zero-based, so a new page starts at the first step.
    int m_step = 0;
    OfferDraft m_draft;
    bool m_busy = false;

    // These pointers have no default value; the constructor has to set them before an accessor is
    // used.
    StepIndicator *m_indicator;
    QStackedWidget *m_steps;
    OfferSourceStep *m_sourceStep;
    OfferLinesStep *m_linesStep;
    OfferDetailsStep *m_detailsStep;
    OfferReviewStep *m_reviewStep;
    QPushButton *m_back;
    QPushButton *m_next;
    BusyButton *m_draftButton;
    BusyButton *m_sync;
};
