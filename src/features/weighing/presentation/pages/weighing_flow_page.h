#pragma once
#include "core/constants/enums.h"
#include "core/pocketbase/record_model.h"
#include "features/pricing/data/models/bulk_goods_price_model.h"
#include "features/shared/data/models/line_item_model.h"
#include "features/weighing/data/models/number_plate_model.h"
#include "features/weighing/data/models/weighing_record_model.h"
#include "features/weighing/domain/weighing_calculation.h"
#include "features/weighing/domain/weighing_visit_rules.h"
#include "features/weighing/presentation/cubits/weighing_payment_method.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppBar;
class AppSettingsRepository;
class Form;
class PdfPreview;
class QComboBox;
class QCompleter;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QStringListModel;
class QToolButton;
class QVBoxLayout;
class Router;
class ScaleService;
class SearchSelectField;
class SegmentedButton;
class TextFormField;
class WeighingFormCubit;
class WeighingRepository;

// One visit of a vehicle at the weighing station: weigh-in or a quantity without the scale,
// weigh-out with material and price, checkout and the receipt. The screen holds no business
// data of its own: it shows the state holder's lists and records and calls its operations; what
// the operator typed stays in place when a step is refused.
class WeighingFlowPage : public QWidget
{
    Q_OBJECT
public:
    WeighingFlowPage(std::shared_ptr<WeighingFormCubit> cubit, std::shared_ptr<WeighingRepository> weighings,
                     std::shared_ptr<AppSettingsRepository> settings, std::shared_ptr<ScaleService> scale,
                     std::optional<WeighingRecordModel> input, Router &router, QWidget *parent = nullptr);
    ~WeighingFlowPage() override;

    int step() const { return m_step; }
    bool isSynced() const { return m_synced; }
    bool isCorrecting() const { return m_correcting; }
    bool isQuantityMode() const { return m_quantityMode; }
    bool isBusy() const;
    WeighingPaymentMethod paymentMethod() const { return m_paymentMethod; }
    std::optional<QString> clientId() const { return m_clientId; }
    std::optional<QString> siteId() const { return m_siteId; }
    std::optional<QString> materialId() const { return m_materialId; }
    std::optional<QString> requestId() const { return m_requestId; }
    Form *form() const;
    AppBar *appBar() const { return m_bar; }
    QList<QToolButton *> stepChips() const;
    // The receipt preview once its PDF is shown, else null.
    PdfPreview *receiptPreview() const;

private:
    enum Text { plateText, weightText, cashText, remarkText, siteText, quantityText, reasonText, textCount };
    enum class Pdf { none, pending, done, failed };

    void onState();
    void sync();
    void build();
    void refresh();
    void applyBusy();
    void close();

    // Derived values of the shown state.
    std::optional<ClientModel> client() const;
    std::optional<WeighingCalculation> calculation() const;
    QList<BulkGoodsPriceModel> weightPrices() const;
    QList<BulkGoodsPriceModel> quantityPrices() const;
    std::optional<BulkGoodsPriceModel> chosenPrice(const QList<BulkGoodsPriceModel> &offered) const;
    std::optional<BulkGoodsPriceModel> effectivePrice() const;
    std::optional<LineItemModel> expectedLine() const;
    void paymentFromClient();

    // Step contents.
    void buildWeighIn(QVBoxLayout *column);
    void buildQuantity(QVBoxLayout *column);
    void buildWeighOut(QVBoxLayout *column);
    void buildCheckout(QVBoxLayout *column);
    void buildReceipt(QVBoxLayout *column);
    QWidget *modeSwitch();
    void addCustomerFields(QVBoxLayout *column, bool required);
    void addWeightField(QVBoxLayout *column, const QString &label);
    void addQuantityField(QVBoxLayout *column);
    void addReasonField(QVBoxLayout *column);
    QWidget *recordActions();
    TextFormField *textField(Text text, const QString &key, const QString &label, bool multiLine = false);
    void setText(Text text, const QString &value);
    void onTextEdited(Text text);

    // Pick fields made afresh when their context changes.
    SearchSelectField *remakePick(QPointer<SearchSelectField> &field, QWidget *slot, const QString &key,
                                  const QString &label, bool required);
    void refreshSitePick();
    void refreshMaterialPick(const QList<BulkGoodsPriceModel> &offered, const QString &context,
                             const QString &label, bool withNetto);

    void choosePlate(const QString &text);
    void chooseClient(const QVariant &id);
    void editRecord();
    // A correction of the current record with the step's values and the reason, when one runs.
    template <class Input> bool sendCorrection(const Input &values);
    void saveWeighIn();
    void saveQuantity();
    void saveWeighOut();
    void saveCheckout();
    void askCancel();
    QByteArray buildReceiptPdf() const;
    void renderReceipt();
    QString receiptFileName() const;
    QJsonObject receiptMap() const;

    QCoro::Task<> readScale();
    QCoro::Task<> selectTransportOrder();
    void emailReceipt();
    QCoro::Task<> sendReceipt(QString to);

    std::shared_ptr<WeighingFormCubit> m_cubit;
    std::shared_ptr<WeighingRepository> m_weighings;
    std::shared_ptr<AppSettingsRepository> m_settings;
    std::shared_ptr<ScaleService> m_scale;
    std::optional<WeighingRecordModel> m_input;
    Router &m_router;

    // The screen's own state.
    int m_step = 0;
    bool m_quantityMode = false;
    bool m_correcting = false;
    std::optional<QString> m_clientId;
    std::optional<QString> m_siteId;
    std::optional<QString> m_materialId;
    WeighingDirection m_direction = WeighingDirection::intake;
    WeighingPaymentMethod m_paymentMethod = WeighingPaymentMethod::onAccount;
    std::optional<QString> m_importOrderNumber;
    std::optional<QString> m_requestId;
    QString m_requestAddress; // where the last attempt under m_requestId went
    Pdf m_pdfState = Pdf::none;
    QByteArray m_pdf;
    QString m_pdfError;
    int m_pdfGeneration = 0;
    bool m_sending = false;
    bool m_readingScale = false;
    bool m_synced = false;
    std::optional<QString> m_syncKey;
    std::array<QString, textCount> m_texts;
    bool m_applyingText = false;

    AppBar *m_bar;
    QStackedWidget *m_faces;
    QScrollArea *m_scroll;
    QWidget *m_chipRow;
    QList<QToolButton *> m_chips;
    QLabel *m_error;
    QPushButton *m_reload;
    QProgressBar *m_progress;
    QWidget *m_formHolder;
    QVBoxLayout *m_formLayout;
    QPointer<Form> m_form;

    // The widgets of the step shown, gone with it.
    struct Live {
        std::array<QPointer<TextFormField>, textCount> texts;
        QPointer<SearchSelectField> client, site, material;
        QPointer<QWidget> siteSlot, materialSlot;
        QString siteContext, materialContext;
        QPointer<QCompleter> plateCompleter;
        QPointer<QStringListModel> plateModel;
        QPointer<QLabel> weightError, directionNotice, priceHint, noPrice, tierNotice, expected, change;
        QPointer<QWidget> materialBlock, quantityBlock, cashBlock;
        QPointer<QPushButton> save, scaleButton, email, exactCash;
        QPointer<QComboBox> payment;
        QList<QPointer<QPushButton>> actions;
        QPointer<QWidget> pdfSlot;
        QPointer<PdfPreview> preview;
    } m_live;
};
