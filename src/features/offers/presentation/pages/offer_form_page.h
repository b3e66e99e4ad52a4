#pragma once
#include "core/constants/enums.h"
#include "features/offers/presentation/cubits/offer_form_cubit.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/shared/data/models/new_order_payload.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class BusyButton;
class DateFormField;
class DropdownFormField;
class Form;
class LineItemEditor;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Router;
class SegmentedButton;
class TapFrame;
class TextFormField;

// The four numbered steps over the wizard; it only shows where the user is.
class StepIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit StepIndicator(QStringList labels, QWidget *parent = nullptr);
    void setCurrent(int step);
    int current() const { return m_current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};

// One source added in the step "Quelle": what it was, its label, and how many lines it gave.
// Its lines carry its serial, so removing it takes exactly its lines wherever they went.
struct OfferAddedSource {
    int serial = 0;
    OfferSourceType type = OfferSourceType::manual;
    QString recordId;
    QString label;
    int lineCount = 0;
};

// The new-document wizard behind /orders/new: "Quelle", "Positionen", "Details", "Überprüfen".
// Closes with true once the document is saved.
class OfferFormPage : public QWidget
{
    Q_OBJECT
public:
    OfferFormPage(std::shared_ptr<OfferFormCubit> cubit, NewOrderPayload payload, Router &router,
                  QWidget *parent = nullptr);
    ~OfferFormPage() override;

    int currentStep() const { return m_step; }
    const OfferFormLists &lists() const { return m_cubit->lists(); }
    DocumentType documentType() const { return m_documentType; }
    const QList<LineItemModel> &lines() const { return m_lines; }
    const QList<OfferAddedSource> &addedSources() const { return m_sources; }
    std::optional<OfferSourceType> openType() const { return m_openType; }
    bool calculating() const { return m_calculating; }
    OfferSourceType effectiveSourceType() const;
    // The one record every source came from, if there is one.
    std::optional<OfferFormSource> singleSource() const;

    StepIndicator *stepIndicator() const { return m_indicator; }
    SegmentedButton *documentTypeChoice() const { return m_documentChoice; }
    LineItemEditor *editor() const { return m_editor; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    BusyButton *draftButton() const { return m_draft; }
    BusyButton *syncButton() const { return m_sync; }
    DropdownFormField *clientField() const { return m_client; }
    DropdownFormField *siteField() const { return m_site; }
    DateFormField *voucherDateField() const { return m_voucherDate; }
    TextFormField *titleField() const { return m_title; }
    QWidget *sourceStep() const { return m_sourceStep; }
    QWidget *reviewStep() const { return m_reviewStep; }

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
    void buildSourceStep();
    void buildDetailsStep();
    void refreshLists();
    void renderSources();
    void renderReview();
    void setStep(int step);
    void onState();
    void setBusy(bool busy);
    void addPayloadSource(const std::any &source);
    QCoro::Task<> addTour(TourModel tour, bool autoAdvance);
    QCoro::Task<> addBooking(ContainerBookingModel booking, bool autoAdvance);
    void addRental(const EquipmentRentalModel &rental, bool autoAdvance);
    QCoro::Task<> addPriced(QCoro::Task<QList<LineItemModel>> pricing, OfferSourceType type, QString recordId,
                            QString label, QString client, bool autoAdvance);
    void appendSource(OfferSourceType type, const QString &recordId, const QString &label,
                      const QList<LineItemModel> &lines, const QString &client, bool autoAdvance);
    void editorChanged(const QList<LineItemModel> &lines);

    std::shared_ptr<OfferFormCubit> m_cubit;
    Router &m_router;
    int m_step = 0;
    DocumentType m_documentType = DocumentType::quotation;
    QList<OfferAddedSource> m_sources;
    int m_nextSerial = 1;
    std::optional<OfferSourceType> m_openType;
    QList<LineItemModel> m_lines;
    QList<int> m_lineSerials; // beside m_lines: the serial of the source that added each, 0 for none
    bool m_calculating = false;
    std::optional<QString> m_pendingClient;
    bool m_busy = false;

    StepIndicator *m_indicator;
    QStackedWidget *m_steps;
    QWidget *m_sourceStep;
    SegmentedButton *m_documentChoice;
    QVBoxLayout *m_sourceOptions;
    QList<TapFrame *> m_optionCards;
    QVBoxLayout *m_picker;
    QWidget *m_calculatingRow;
    QVBoxLayout *m_addedBox;
    LineItemEditor *m_editor;
    Form *m_form;
    DropdownFormField *m_client;
    DropdownFormField *m_site;
    DateFormField *m_voucherDate;
    TextFormField *m_title;
    TextFormField *m_introduction;
    TextFormField *m_remark;
    TextFormField *m_notes;
    QWidget *m_reviewStep;
    QVBoxLayout *m_review;
    QPushButton *m_back;
    QPushButton *m_next;
    BusyButton *m_draft;
    BusyButton *m_sync;
};
