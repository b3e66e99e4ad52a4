#include "features/weighing/presentation/pages/weighing_flow_page.h"

#include "core/pdf/pdf_preview.h"
#include "core/router/router.h"
#include "core/services/scale_service.h"
#include "core/state/cubit.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/utils/random_id.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/chip_row.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/search_field.h"
#include "core/widgets/segmented_button.h"
#include "features/settings/data/repositories/app_settings_repository.h"
#include "features/weighing/data/repositories/weighing_repository.h"
#include "features/weighing/presentation/cubits/weighing_form_cubit.h"
#include "features/weighing/presentation/widgets/search_select_field.h"
#include "features/weighing/services/weighing_receipt.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

using namespace weighingflow;

namespace
{

QString money(double amount)
{
    return formatCurrencyDe(amount);
}

QLabel *noticeLabel(const QString &text, bool error = false)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setProperty("noticeBox", error ? "error" : "plain");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void setNotice(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QWidget *headingBlock(const QString &title, const QString &text)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"sectionHeading"_s);
    titleLabel->setProperty("textStyle", "headlineSmall");
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    auto *textLabel = new QLabel(text);
    textLabel->setProperty("muted", true);
    textLabel->setWordWrap(true);
    layout->addWidget(textLabel);
    return box;
}

QPushButton *button(const QString &text, const QString &icon, const char *variant)
{
    auto *b = new QPushButton(withoutMnemonic(text));
    b->setProperty("variant", variant);
    const bool filled = qstrcmp(variant, "filled") == 0;
    if (!icon.isEmpty())
        b->setIcon(Icons::icon(icon, filled ? AppTheme::scheme().onPrimary : AppTheme::scheme().primary, 18));
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

// A button at the start of its own row, as wide as its text.
QWidget *leftAligned(QWidget *widget)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addStretch();
    return row;
}

// "Name · address"; a record without an address is shown by its name alone.
QString withAddress(const QString &name, const QString &address)
{
    static const QRegularExpression anything(u"[\\p{L}\\p{N}]"_s);
    return address.contains(anything) ? name + u" · "_s + address : name;
}

QString directionLabel(std::optional<WeighingDirection> direction)
{
    return direction ? displayName(*direction) : u"-"_s;
}

QString threeDecimals(std::optional<double> tonnes)
{
    return tonnes ? QString::number(*tonnes, 'f', 3) + u" t"_s : u"-"_s;
}

// A modal question with one text field. accept gives the answer to close with, or none to stay
// open; the answer arrives after the dialog has closed.
void askText(QWidget *parent, const QString &title, const QString &label, const QString &initial,
             const QString &cancelText, const QString &confirmText,
             std::function<std::optional<QString>(const QString &)> accept,
             std::function<void(QString)> onAnswer, Qt::InputMethodHints hints = Qt::ImhNone)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(u"dialogTitle"_s);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    auto *field = new TextFormField(u"answer"_s, TextFieldOptions{.label = label, .inputHints = hints});
    field->setValue(initial);
    layout->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = button(cancelText, {}, "text");
    auto *confirm = button(confirmText, {}, "filled");
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, accept, answer] {
        if (const auto accepted = accept(field->text())) {
            *answer = *accepted;
            dialog->accept();
        }
    });
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, confirm, &QPushButton::click);
    QObject::connect(dialog, &QDialog::finished, parent, [answer, onAnswer](int) {
        if (*answer)
            QTimer::singleShot(0, [onAnswer, value = **answer] { onAnswer(value); });
    });
    dialog->open();
    field->lineEdit()->setFocus();
}

} // namespace

WeighingFlowPage::WeighingFlowPage(std::shared_ptr<WeighingFormCubit> cubit,
                                   std::shared_ptr<WeighingRepository> weighings,
                                   std::shared_ptr<AppSettingsRepository> settings,
                                   std::shared_ptr<ScaleService> scale,
                                   std::optional<WeighingRecordModel> input, Router &router, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_weighings(std::move(weighings)),
      m_settings(std::move(settings)), m_scale(std::move(scale)), m_input(std::move(input)), m_router(router)
{
    setAccessibleName(u"Waage · Auftrag"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(u"Waage · Auftrag"_s);
    m_bar->setBackAction([this] { close(); });
    m_bar->backButton()->setToolTip(u"Zur Übersicht"_s);
    m_bar->backButton()->setAccessibleName(u"Zur Übersicht"_s);
    layout->addWidget(m_bar);

    m_faces = new QStackedWidget;
    layout->addWidget(m_faces, 1);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    m_faces->addWidget(loading);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(16, 16, 16, 24);
    columnLayout->setSpacing(12);

    m_chipRow = new QWidget;
    auto *chips = new FlowLayout(m_chipRow, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    const QStringList labels{u"Einfahrt"_s, u"Ausfahrt"_s, u"Abschluss"_s, u"Wiegeschein"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new QToolButton;
        chip->setText(QString::number(i + 1) + u". "_s + labels[i]);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIconSize(QSize(18, 18));
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        chip->setAccessibleName(chip->text());
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    columnLayout->addWidget(m_chipRow);

    m_error = noticeLabel({}, true);
    m_error->hide();
    columnLayout->addWidget(m_error);
    m_reload = button(u"Erneut laden"_s, u"refresh"_s, "outlined");
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, [this] { launch(m_cubit->loadData(m_input)); });
    columnLayout->addWidget(leftAligned(m_reload));
    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    m_progress->hide();
    columnLayout->addWidget(m_progress);

    m_formHolder = new QWidget;
    m_formLayout = new QVBoxLayout(m_formHolder);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_formHolder);
    columnLayout->addStretch();

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(new NarrowBody(column, 920));
    m_faces->addWidget(m_scroll);

    connect(m_cubit.get(), &CubitBase::changed, this, &WeighingFlowPage::onState);
    // A ready state that came before the screen listened is not missed.
    const auto &state = m_cubit->state();
    if (std::holds_alternative<WeighingFormReady>(state) ||
        std::holds_alternative<WeighingFormSuccess>(state))
        sync();
    onState();
}

WeighingFlowPage::~WeighingFlowPage() = default;

QList<QToolButton *> WeighingFlowPage::stepChips() const
{
    return m_chips;
}

Form *WeighingFlowPage::form() const
{
    return m_form;
}

PdfPreview *WeighingFlowPage::receiptPreview() const
{
    return m_live.preview;
}

bool WeighingFlowPage::isBusy() const
{
    return m_cubit->busy() || m_readingScale;
}

void WeighingFlowPage::close()
{
    if (isBusy())
        return;
    m_router.pop(true);
}

void WeighingFlowPage::onState()
{
    const auto &state = m_cubit->state();
    const bool loading = std::holds_alternative<WeighingFormInitial>(state) ||
                         std::holds_alternative<WeighingFormLoading>(state);
    m_faces->setCurrentIndex(loading ? 0 : 1);
    const bool syncing = std::holds_alternative<WeighingFormReady>(state) ||
                         std::holds_alternative<WeighingFormStepCompleted>(state) ||
                         std::holds_alternative<WeighingFormWeighingCompleted>(state) ||
                         std::holds_alternative<WeighingFormSuccess>(state);
    if (syncing)
        sync();
    if (const auto *error = std::get_if<WeighingFormError>(&state)) {
        setNotice(m_error, error->message);
        m_reload->setVisible(!m_synced);
    } else if (!std::holds_alternative<WeighingFormSaving>(state)) {
        m_error->hide();
        m_reload->hide();
    }
    applyBusy();
}

void WeighingFlowPage::applyBusy()
{
    const bool busy = isBusy();
    m_progress->setVisible(busy);
    m_bar->backButton()->setEnabled(!busy);
    m_formHolder->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    for (const auto &action : m_live.actions)
        if (action)
            action->setEnabled(!m_cubit->busy());
    for (int i = 0; i < m_chips.size(); ++i) {
        auto *chip = m_chips[i];
        const bool done = i < m_step;
        const char *role = i == m_step ? "current" : "true";
        if (chip->property("stepChip").toByteArray() != role) {
            chip->setProperty("stepChip", role);
            chip->style()->unpolish(chip);
            chip->style()->polish(chip);
        }
        const QColor color =
            i == m_step ? AppTheme::scheme().onPrimaryContainer : AppTheme::scheme().onSurfaceVariant;
        chip->setIcon(done ? Icons::icon(u"check_circle"_s, color, 18, IconStyle::Filled)
                           : Icons::icon(u"radio_button_unchecked"_s, color, 18));
    }
}

void WeighingFlowPage::sync()
{
    const auto &current = m_cubit->currentRecord();
    if (current && syncKey(*current) != m_syncKey) {
        m_syncKey = syncKey(*current);
        m_texts[siteText] = current->constructionSiteText;
        const auto &clients = m_cubit->clients();
        const auto known = std::find_if(clients.begin(), clients.end(),
                                        [&](const ClientModel &c) { return current->client == c.id; });
        const std::optional<ClientModel> recordClient =
            known != clients.end() ? std::optional<ClientModel>(*known) : current->expandedClient;
        m_paymentMethod = recordClient && recordClient->paymentMethod == PaymentMethod::bar
                              ? WeighingPaymentMethod::cash
                              : WeighingPaymentMethod::onAccount;
        m_texts[plateText] = current->numberPlate;
        m_clientId = current->client && !current->client->isEmpty() ? current->client : std::nullopt;
        m_siteId = current->constructionSite && !current->constructionSite->isEmpty()
                       ? current->constructionSite
                       : std::nullopt;
        m_texts[weightText].clear();
    }
    m_correcting = false;
    m_pdfState = Pdf::none;
    m_pdf.clear();
    ++m_pdfGeneration;
    m_requestId.reset();
    m_requestAddress.clear();
    m_step = stepFor(current, m_cubit->receiptOffer().has_value());
    m_synced = true;
    build();
    if (m_step == 3)
        renderReceipt();
}

// ---- derived values

std::optional<ClientModel> WeighingFlowPage::client() const
{
    if (!m_clientId)
        return std::nullopt;
    for (const auto &c : m_cubit->clients())
        if (c.id == *m_clientId)
            return c;
    return std::nullopt;
}

std::optional<WeighingCalculation> WeighingFlowPage::calculation() const
{
    const auto &current = m_cubit->currentRecord();
    if (m_step != 1 || !current)
        return std::nullopt;
    try {
        return WeighingCalculation(current->weightIn, number(m_texts[weightText]).value_or(std::nan("")));
    } catch (const WeighingFormatError &) {
        return std::nullopt;
    }
}

QList<BulkGoodsPriceModel> WeighingFlowPage::weightPrices() const
{
    const auto c = client();
    const auto calc = calculation();
    if (!c || !calc)
        return {};
    return WeighingCalculation::availablePrices(m_cubit->prices(), *c, calc->direction(),
                                                QDateTime::currentDateTime());
}

QList<BulkGoodsPriceModel> WeighingFlowPage::quantityPrices() const
{
    const auto c = client();
    if (!c)
        return {};
    QList<BulkGoodsPriceModel> offered;
    for (const auto &price : WeighingCalculation::availablePrices(m_cubit->prices(), *c, m_direction,
                                                                  QDateTime::currentDateTime())) {
        const auto unit = WeighingCalculation::billingUnit(price.unit);
        if (unit == u"m³"_s || unit == u"Stück"_s)
            offered.append(price);
    }
    return offered;
}

std::optional<BulkGoodsPriceModel>
WeighingFlowPage::chosenPrice(const QList<BulkGoodsPriceModel> &offered) const
{
    if (!m_materialId)
        return std::nullopt;
    for (const auto &price : offered)
        if (price.id == *m_materialId)
            return price;
    return std::nullopt;
}

std::optional<BulkGoodsPriceModel> WeighingFlowPage::effectivePrice() const
{
    const auto prices = weightPrices();
    const auto price = chosenPrice(prices);
    const auto calc = calculation();
    if (!price || !calc)
        return std::nullopt;
    try {
        return WeighingCalculation::effectivePrice(*price, prices, calc->netWeight());
    } catch (const WeighingFormatError &) {
        return std::nullopt;
    }
}

std::optional<LineItemModel> WeighingFlowPage::expectedLine() const
{
    const auto calc = calculation();
    const auto price = effectivePrice();
    const auto &current = m_cubit->currentRecord();
    if (!calc || !price || !current)
        return std::nullopt;
    try {
        return WeighingCalculation::lineItem(*calc, *price, current->numberPlate,
                                             number(m_texts[quantityText]));
    } catch (const WeighingFormatError &) {
        return std::nullopt;
    }
}

void WeighingFlowPage::paymentFromClient()
{
    const auto c = client();
    m_paymentMethod = c && c->paymentMethod == PaymentMethod::bar ? WeighingPaymentMethod::cash
                                                                  : WeighingPaymentMethod::onAccount;
}

// ---- texts

TextFormField *WeighingFlowPage::textField(Text text, const QString &key, const QString &label,
                                           bool multiLine)
{
    TextFieldOptions options{.label = label};
    options.multiLine = multiLine;
    if (multiLine)
        options.lines = 2;
    if (text == weightText || text == quantityText) {
        options.filter = weightInputFilter();
        options.inputHints = Qt::ImhFormattedNumbersOnly;
    } else if (text == cashText) {
        options.filter = decimalInputFilter();
        options.inputHints = Qt::ImhFormattedNumbersOnly;
    } else if (text == plateText) {
        options.inputHints = Qt::ImhUppercaseOnly;
    }
    auto *field = new TextFormField(key, options);
    field->setValue(m_texts[text]);
    m_live.texts[text] = field;
    connect(field, &FormField::valueChanged, this, [this, text](const QVariant &value) {
        if (m_applyingText)
            return;
        m_texts[text] = value.toString();
        onTextEdited(text);
    });
    return field;
}

void WeighingFlowPage::setText(Text text, const QString &value)
{
    m_texts[text] = value;
    if (auto *field = m_live.texts[text].data(); field && field->text() != value) {
        m_applyingText = true;
        field->setValue(value);
        m_applyingText = false;
    }
}

void WeighingFlowPage::onTextEdited(Text text)
{
    switch (text) {
    case plateText:
        choosePlate(m_texts[plateText]);
        if (m_live.plateModel)
            m_live.plateModel->setStringList(plateSuggestions(m_cubit->plates(), m_texts[plateText]));
        break;
    case weightText:
        if (!chosenPrice(weightPrices()))
            m_materialId.reset(); // a material of the other direction goes
        break;
    case siteText:
        if (!m_texts[siteText].isEmpty() && m_siteId)
            m_siteId.reset(); // a site is either picked or typed
        break;
    default:
        break;
    }
    refresh();
}

void WeighingFlowPage::choosePlate(const QString &text)
{
    const PlateChoice choice = weighingflow::choosePlate(m_cubit->plates(), text);
    m_clientId = choice.client;
    m_siteId = choice.site;
    setText(siteText, {});
    paymentFromClient();
}

void WeighingFlowPage::chooseClient(const QVariant &id)
{
    m_clientId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
    m_siteId.reset();
    setText(siteText, {});
    paymentFromClient();
    m_materialId.reset();
    refresh();
}

// ---- building the step

void WeighingFlowPage::build()
{
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && m_formHolder->isAncestorOf(focused);
    if (m_form) {
        m_form->hide();
        m_form->deleteLater();
    }
    m_live = Live{};
    if (!m_synced)
        return;
    m_form = new Form;
    m_formLayout->addWidget(m_form);
    QVBoxLayout *column = m_form->column();
    column->setSpacing(12);

    const auto &current = m_cubit->currentRecord();
    if (current && current->status == WeighingStatus::cancelled) {
        column->addWidget(noticeLabel(u"Dieser Vorgang wurde storniert."_s));
    } else {
        switch (m_step) {
        case 0:
            m_quantityMode ? buildQuantity(column) : buildWeighIn(column);
            break;
        case 1:
            buildWeighOut(column);
            break;
        case 2:
            buildCheckout(column);
            break;
        default:
            buildReceipt(column);
            break;
        }
    }
    refresh();
    applyBusy();
    m_form->show(); // at once, not on the next turn of the event loop
    if (hadFocus && m_live.save)
        m_live.save->setFocus();
}

QWidget *WeighingFlowPage::modeSwitch()
{
    auto *segments = new SegmentedButton;
    segments->setAccessibleName(u"Erfassungsart"_s);
    segments->addSegment(u"scale"_s, u"Fahrzeug wiegen"_s);
    segments->addSegment(u"inventory_2"_s, u"Menge ohne Waage"_s);
    segments->setSelected(m_quantityMode ? 1 : 0);
    connect(segments, &SegmentedButton::selectedChanged, this, [this](int index) {
        m_quantityMode = index == 1;
        QTimer::singleShot(0, this, [this] { build(); });
    });
    return leftAligned(segments);
}

void WeighingFlowPage::addCustomerFields(QVBoxLayout *column, bool required)
{
    auto *clientField = new SearchSelectField(
        u"client"_s, required ? u"Kunde *"_s : u"Kunde (spätestens bei Ausfahrt)"_s, required);
    QList<SearchSelectItem> items;
    for (const auto &c : m_cubit->clients())
        items.append({c.id, withAddress(c.displayName(), c.fullAddress())});
    clientField->setItems(items);
    if (const auto c = client())
        clientField->setSelected(c->id);
    connect(clientField, &SearchSelectField::picked, this, [this](const QVariant &id) { chooseClient(id); });
    m_live.client = clientField;
    column->addWidget(clientField);
    m_form->add(clientField);

    auto *slot = new QWidget;
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_live.siteSlot = slot;
    column->addWidget(slot);
    refreshSitePick();

    column->addWidget(m_form->add(
        textField(siteText, u"construction_site_text"_s, u"Baustelle frei eingeben (optional)"_s)));
}

SearchSelectField *WeighingFlowPage::remakePick(QPointer<SearchSelectField> &field, QWidget *slot,
                                                const QString &key, const QString &label, bool required)
{
    // At once, so that its key is free for the new one. A pick field is made afresh only when
    // another field changed its context, never from inside its own signal.
    delete field.data();
    auto *made = new SearchSelectField(key, label, required);
    slot->layout()->addWidget(made);
    m_form->add(made);
    made->show();
    field = made;
    return made;
}

void WeighingFlowPage::refreshSitePick()
{
    if (!m_live.siteSlot)
        return;
    const QString context = m_clientId.value_or(QString());
    if (!m_live.site || m_live.siteContext != context) {
        auto *field = remakePick(m_live.site, m_live.siteSlot, u"construction_site"_s,
                                 u"Baustelle (optional)"_s, false);
        m_live.siteContext = context;
        QList<SearchSelectItem> items;
        if (m_clientId)
            for (const auto &site : m_cubit->constructionSites())
                if (site.clientId == *m_clientId)
                    items.append({site.id, withAddress(site.nickname, site.fullAddress())});
        field->setItems(items);
        connect(field, &SearchSelectField::picked, this, [this](const QVariant &id) {
            m_siteId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
            if (m_siteId)
                setText(siteText, {});
            refresh();
        });
    }
    bool siteOfClient = false;
    if (m_siteId && m_clientId)
        for (const auto &site : m_cubit->constructionSites())
            if (site.id == *m_siteId && site.clientId == *m_clientId)
                siteOfClient = true;
    m_live.site->setSelected(siteOfClient ? QVariant(*m_siteId) : QVariant());
}

void WeighingFlowPage::refreshMaterialPick(const QList<BulkGoodsPriceModel> &offered, const QString &context,
                                           const QString &label, bool withNetto)
{
    if (!m_live.materialSlot)
        return;
    if (!m_live.material || m_live.materialContext != context) {
        auto *field = remakePick(m_live.material, m_live.materialSlot, u"material"_s, label, true);
        m_live.materialContext = context;
        connect(field, &SearchSelectField::picked, this, [this](const QVariant &id) {
            m_materialId = id.isNull() ? std::nullopt : std::optional<QString>(id.toString());
            refresh();
        });
    }
    QList<SearchSelectItem> items;
    for (const auto &price : offered)
        items.append({price.id, price.name + u" · "_s + money(price.price) + u'/' +
                                    WeighingCalculation::billingUnit(price.unit).value_or(price.unit) +
                                    (withNetto ? u" netto"_s : QString()) + u" · "_s +
                                    formatShortest(price.taxRate) + u"% MwSt."_s});
    m_live.material->setItems(items);
    const auto chosen = chosenPrice(offered);
    m_live.material->setSelected(chosen ? QVariant(chosen->id) : QVariant());
}

void WeighingFlowPage::addWeightField(QVBoxLayout *column, const QString &label)
{
    auto *field = textField(weightText, u"weight"_s, label + u" *"_s);
    field->setValidators({[this](const QVariant &value) -> std::optional<QString> {
        const double tons = number(value.toString()).value_or(std::nan(""));
        try {
            const auto &current = m_cubit->currentRecord();
            if (m_step == 1 && current)
                WeighingCalculation(current->weightIn, tons);
            else
                WeighingCalculation::validateWeight(tons);
        } catch (const WeighingFormatError &error) {
            return error.message();
        }
        return std::nullopt;
    }});
    column->addWidget(m_form->add(field));
    auto *hint = new QLabel(u"Gesamtes Fahrzeug • Tonnen • bis zu 3 Nachkommastellen"_s);
    hint->setProperty("textStyle", "bodySmall");
    hint->setProperty("muted", true);
    column->addWidget(hint);
    auto *read = button(u"Gewicht von Waage übernehmen"_s, u"scale"_s, "outlined");
    connect(read, &QPushButton::clicked, this, [this] { launch(readScale()); });
    m_live.scaleButton = read;
    column->addWidget(leftAligned(read));
}

void WeighingFlowPage::addQuantityField(QVBoxLayout *column)
{
    auto *field = textField(quantityText, u"quantity"_s, u"Menge (Einheit laut ausgewähltem Preis) *"_s);
    field->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (number(value.toString()).value_or(0) > 0)
            return std::nullopt;
        return u"Menge größer als 0 eingeben"_s;
    }});
    column->addWidget(m_form->add(field));
}

void WeighingFlowPage::addReasonField(QVBoxLayout *column)
{
    auto *field = textField(reasonText, u"reason"_s, u"Grund der Korrektur *"_s);
    field->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (value.toString().trimmed().size() < 3)
            return u"Bitte Grund angeben"_s;
        return std::nullopt;
    }});
    column->addWidget(m_form->add(field));
}

QWidget *WeighingFlowPage::recordActions()
{
    auto *row = new QWidget;
    auto *flow = new FlowLayout(row, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *edit = button(u"Angaben korrigieren"_s, u"edit"_s, "outlined");
    connect(edit, &QPushButton::clicked, this, [this] { editRecord(); });
    flow->addWidget(edit);
    auto *cancel = button(u"Vorgang stornieren"_s, u"cancel"_s, "outlined");
    connect(cancel, &QPushButton::clicked, this, [this] { askCancel(); });
    flow->addWidget(cancel);
    m_live.actions = {edit, cancel};
    const auto &current = m_cubit->currentRecord();
    if (current && current->status == WeighingStatus::completed && !current->isQuantity()) {
        auto *more = button(u"Weiteres Material · gleicher Auftrag"_s, u"add"_s, "outlined");
        connect(more, &QPushButton::clicked, this, [this] { launch(m_cubit->continueVisit()); });
        flow->addWidget(more);
        m_live.actions.append(more);
    }
    return row;
}

void WeighingFlowPage::buildWeighIn(QVBoxLayout *column)
{
    const bool fresh = !m_cubit->currentRecord().has_value();
    if (fresh) {
        column->addWidget(modeSwitch());
        auto *orders = button(u"Aus importiertem Auftrag übernehmen"_s, u"route"_s, "outlined");
        connect(orders, &QPushButton::clicked, this, [this] { launch(selectTransportOrder()); });
        column->addWidget(leftAligned(orders));
    }
    column->addWidget(
        headingBlock(u"1. Fahrzeug bei Einfahrt wiegen"_s,
                     u"Der LKW kann beladen oder leer ankommen. Erfassen Sie das gesamte "
                     u"Fahrzeuggewicht; die Materialmenge ergibt sich nach der zweiten Wiegung."_s));

    auto *plate = textField(plateText, u"number_plate"_s, u"Kennzeichen *"_s);
    plate->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (WeighingCalculation::plateKey(value.toString()).isEmpty())
            return u"Kennzeichen eingeben"_s;
        return std::nullopt;
    }});
    auto *model = new QStringListModel(plateSuggestions(m_cubit->plates(), m_texts[plateText]), plate);
    auto *completer = new QCompleter(model, plate);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    plate->lineEdit()->setCompleter(completer);
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &text) {
        // The chosen plate replaces the text; the line edit reports it as an edit as well.
        if (m_texts[plateText] != text)
            setText(plateText, text);
        choosePlate(text);
        refresh();
    });
    m_live.plateCompleter = completer;
    m_live.plateModel = model;
    column->addWidget(m_form->add(plate));

    addCustomerFields(column, false);
    addWeightField(column, u"1. Fahrzeuggewicht (t)"_s);
    column->addWidget(m_form->add(textField(remarkText, u"notes"_s, u"Bemerkung (optional)"_s, true)));
    if (m_correcting)
        addReasonField(column);
    auto *save =
        button(m_correcting ? u"Korrektur speichern"_s : u"Einfahrt speichern"_s, u"login"_s, "filled");
    connect(save, &QPushButton::clicked, this, [this] { saveWeighIn(); });
    m_live.save = save;
    column->addWidget(leftAligned(save));
}

void WeighingFlowPage::buildQuantity(QVBoxLayout *column)
{
    if (!m_correcting)
        column->addWidget(modeSwitch());
    column->addWidget(headingBlock(u"Menge ohne Fahrzeugwiegung"_s,
                                   u"Materialmenge in Kubikmetern oder Stück erfassen, zum Beispiel 1,5 m³ "
                                   u"Gartenabfall."_s));
    auto *plate = textField(plateText, u"number_plate"_s, u"Kennzeichen / Vorgangsbezeichnung *"_s);
    plate->setValidators({[](const QVariant &value) -> std::optional<QString> {
        if (value.toString().trimmed().isEmpty())
            return u"Bitte ausfüllen"_s;
        return std::nullopt;
    }});
    column->addWidget(m_form->add(plate));
    addCustomerFields(column, true);

    auto *direction = new SegmentedButton;
    direction->setAccessibleName(u"Richtung"_s);
    direction->addSegment(u"call_received"_s, displayName(WeighingDirection::intake));
    direction->addSegment(u"call_made"_s, displayName(WeighingDirection::sale));
    direction->setSelected(m_direction == WeighingDirection::sale ? 1 : 0);
    connect(direction, &SegmentedButton::selectedChanged, this, [this](int index) {
        m_direction = index == 1 ? WeighingDirection::sale : WeighingDirection::intake;
        m_materialId.reset();
        refresh();
    });
    column->addWidget(leftAligned(direction));

    auto *slot = new QWidget;
    slot->setLayout(new QVBoxLayout);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    m_live.materialSlot = slot;
    column->addWidget(slot);
    addQuantityField(column);
    if (m_correcting)
        addReasonField(column);
    auto *save = button(m_correcting ? u"Korrektur speichern"_s : u"Menge speichern & Auftrag prüfen"_s,
                        u"inventory"_s, "filled");
    connect(save, &QPushButton::clicked, this, [this] { saveQuantity(); });
    m_live.save = save;
    column->addWidget(leftAligned(save));
}

void WeighingFlowPage::buildWeighOut(QVBoxLayout *column)
{
    const WeighingRecordModel &current = *m_cubit->currentRecord();
    column->addWidget(headingBlock(m_correcting ? u"Wiegung korrigieren"_s
                                                : u"2. Fahrzeug nach dem Laden oder Abladen wiegen"_s,
                                   current.numberPlate + u" · Einfahrt: "_s + current.weightInDisplay() +
                                       u" · "_s + current.weightInTimeDisplay()));
    column->addWidget(noticeLabel(u"Die Einfahrt ist gespeichert. Der LKW kann jetzt laden oder abladen. Sie "
                                  u"können zur Übersicht zurückkehren und die Ausfahrt später erfassen."_s));
    auto *numbers = new QLabel(current.orderNumber() + u" · "_s + current.receiptNumber());
    numbers->setProperty("textStyle", "labelLarge");
    numbers->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(numbers);
    if (!m_correcting)
        column->addWidget(recordActions());
    addWeightField(column, u"2. Fahrzeuggewicht (t)"_s);
    m_live.weightError =
        noticeLabel(u"Bitte ein gültiges zweites Gewicht größer als 0 eingeben. Bei gleichen "
                    u"Gewichten liegt keine Materialbewegung vor."_s,
                    true);
    column->addWidget(m_live.weightError);
    m_live.directionNotice = noticeLabel({});
    column->addWidget(m_live.directionNotice);
    addCustomerFields(column, true);

    auto *block = new QWidget;
    auto *blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    auto *slot = new QWidget;
    slot->setLayout(new QVBoxLayout);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    m_live.materialSlot = slot;
    blockLayout->addWidget(slot);
    m_live.priceHint = new QLabel;
    m_live.priceHint->setWordWrap(true);
    m_live.priceHint->setProperty("muted", true);
    blockLayout->addWidget(m_live.priceHint);
    m_live.noPrice = noticeLabel(u"Kein passender Gewichtspreis vorhanden. Bitte die Preisliste für diesen "
                                 u"Kunden und diese Richtung ergänzen."_s,
                                 true);
    blockLayout->addWidget(m_live.noPrice);
    m_live.materialBlock = block;
    column->addWidget(block);

    m_live.tierNotice = noticeLabel({});
    column->addWidget(m_live.tierNotice);
    auto *quantity = new QWidget;
    auto *quantityLayout = new QVBoxLayout(quantity);
    quantityLayout->setContentsMargins(0, 0, 0, 0);
    addQuantityField(quantityLayout);
    m_live.quantityBlock = quantity;
    column->addWidget(quantity);
    if (m_correcting)
        addReasonField(column);
    m_live.expected = new QLabel;
    m_live.expected->setProperty("textStyle", "titleMedium");
    m_live.expected->setWordWrap(true);
    column->addWidget(m_live.expected);
    auto *save = button(m_correcting ? u"Korrektur speichern"_s : u"Wiegung speichern & Auftrag prüfen"_s,
                        u"logout"_s, "filled");
    connect(save, &QPushButton::clicked, this, [this] { saveWeighOut(); });
    m_live.save = save;
    column->addWidget(leftAligned(save));
}

void WeighingFlowPage::buildCheckout(QVBoxLayout *column)
{
    double total = 0;
    try {
        total = m_cubit->totalGross();
    } catch (const WeighingFormatError &error) {
        column->addWidget(noticeLabel(error.message(), true));
        return;
    }
    column->addWidget(headingBlock(u"3. Abrechnung prüfen"_s,
                                   u"Weitere Materialien können demselben Auftrag hinzugefügt werden. "
                                   u"Rechnungskunden erhalten zunächst nur einen Wiegeschein."_s));
    column->addWidget(
        noticeLabel(u"Testbetrieb: Bar- und Kartenzahlungen werden nur simuliert. Es erfolgt keine "
                    u"Abbuchung. „Auf Rechnung“ erstellt einen Wiegeschein für die spätere "
                    u"Sammelabrechnung, noch keine Rechnung."_s));
    const auto &records = m_cubit->records();
    if (!records.isEmpty()) {
        auto *title = new QLabel(records.front().numberPlate + u" · "_s + records.front().clientDisplay());
        title->setProperty("textStyle", "titleLarge");
        title->setWordWrap(true);
        column->addWidget(title);
    }
    column->addWidget(recordActions());
    for (const auto &record : records) {
        auto *card = new QFrame;
        card->setProperty("card", true);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(16, 12, 16, 12);
        cardLayout->setSpacing(4);
        QString number = u"WS-"_s + record.id.toUpper();
        if (record.receiptSnapshot && record.receiptSnapshot->value(u"receipt_number"_s).isString())
            number = record.receiptSnapshot->value(u"receipt_number"_s).toString();
        auto *name = new QLabel(number + u" · "_s + record.materialName.value_or(u"-"_s));
        name->setProperty("textStyle", "titleMedium");
        name->setWordWrap(true);
        cardLayout->addWidget(name);
        auto *weights = new QLabel(directionLabel(record.direction) + u" · "_s +
                                   QString::number(record.weightIn, 'f', 3) + u" t → "_s +
                                   threeDecimals(record.weightOut) + u" · Material: "_s +
                                   threeDecimals(record.netWeight));
        weights->setWordWrap(true);
        cardLayout->addWidget(weights);
        if (record.priceSnapshot) {
            const auto &line = *record.priceSnapshot;
            auto *price = new QLabel(formatShortest(line.quantity) + u' ' + line.unitName + u" × "_s +
                                     money(line.unitPriceNet) + u" netto"_s);
            price->setProperty("muted", true);
            cardLayout->addWidget(price);
        }
        column->addWidget(card);
    }
    auto *sums = new QLabel(u"Netto: "_s + money(m_cubit->totalNet()) + u"   ·   MwSt.: "_s +
                            money(m_cubit->totalTax()));
    sums->setWordWrap(true);
    column->addWidget(sums);
    auto *gross = new QLabel(u"Gesamt: "_s + money(total));
    gross->setProperty("textStyle", "headlineSmall");
    column->addWidget(gross);

    auto *paymentLabel = new QLabel(u"Zahlungsart"_s);
    paymentLabel->setProperty("textStyle", "labelLarge");
    column->addWidget(paymentLabel);
    auto *payment = new QComboBox;
    payment->setAccessibleName(u"Zahlungsart"_s);
    for (const auto method : weighingPaymentMethods)
        payment->addItem(weighingPaymentMethodLabel(method), static_cast<int>(method));
    payment->setCurrentIndex(payment->findData(static_cast<int>(m_paymentMethod)));
    connect(payment, &QComboBox::activated, this, [this, payment](int index) {
        m_paymentMethod = static_cast<WeighingPaymentMethod>(payment->itemData(index).toInt());
        refresh();
    });
    m_live.payment = payment;
    column->addWidget(leftAligned(payment));

    auto *cash = new QWidget;
    auto *cashLayout = new QVBoxLayout(cash);
    cashLayout->setContentsMargins(0, 0, 0, 0);
    cashLayout->setSpacing(8);
    auto *given = textField(cashText, u"cash_given"_s, u"Gegebener Betrag – Simulation (€)"_s);
    given->setValidators({[this](const QVariant &value) -> std::optional<QString> {
        const double due = m_cubit->totalGross();
        const auto amount = number(value.toString());
        if (amount && std::isfinite(*amount) && *amount >= due)
            return std::nullopt;
        return u"Mindestens "_s + money(due) + u" eingeben"_s;
    }});
    cashLayout->addWidget(m_form->add(given));
    m_live.change = new QLabel;
    m_live.change->setProperty("successText", true);
    cashLayout->addWidget(m_live.change);
    auto *exact = button(u"Passend gegeben"_s, {}, "text");
    connect(exact, &QPushButton::clicked, this, [this] {
        setText(cashText, QString::number(m_cubit->totalGross(), 'f', 2).replace(u'.', u','));
        refresh();
    });
    m_live.exactCash = exact;
    cashLayout->addWidget(leftAligned(exact));
    m_live.cashBlock = cash;
    column->addWidget(cash);

    auto *save = button({}, u"receipt_long"_s, "filled");
    connect(save, &QPushButton::clicked, this, [this] { saveCheckout(); });
    m_live.save = save;
    column->addWidget(leftAligned(save));
}

QJsonObject WeighingFlowPage::receiptMap() const
{
    const auto &offer = m_cubit->receiptOffer();
    return offer && offer->weighingCheckout ? *offer->weighingCheckout : QJsonObject{};
}

QString WeighingFlowPage::receiptFileName() const
{
    const QJsonValue number = receiptMap().value(u"receipt_number"_s);
    return number.isString() && !number.toString().isEmpty() ? number.toString() + u".pdf"_s
                                                             : u"Wiegeschein.pdf"_s;
}

void WeighingFlowPage::buildReceipt(QVBoxLayout *column)
{
    column->addWidget(headingBlock(u"4. Wiegeschein"_s,
                                   u"Der Wiegeschein wurde gespeichert und kann jederzeit "
                                   u"über die Wiegung erneut geöffnet werden."_s));
    column->addWidget(
        noticeLabel(receiptMap().value(u"payment_status"_s).toString() == u"unbilled"_s
                        ? u"Für Sammelabrechnung vorgemerkt. Es wurde keine Rechnung erstellt."_s
                        : u"Abrechnung im Testbetrieb. Keine echte Zahlung; lokaler Rechnungsentwurf."_s));
    column->addWidget(recordActions());
    auto *email = button(u"Wiegeschein per E-Mail senden"_s, u"mail"_s, "outlined");
    connect(email, &QPushButton::clicked, this, [this] { emailReceipt(); });
    m_live.email = email;
    column->addWidget(leftAligned(email));

    auto *slot = new QWidget;
    auto *slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_live.pdfSlot = slot;
    column->addWidget(slot);

    auto *done = button(u"Zur Waagenübersicht"_s, u"arrow_back"_s, "filled");
    connect(done, &QPushButton::clicked, this, [this] { close(); });
    column->addWidget(leftAligned(done));
}

// ---- keeping the step in line with the state

void WeighingFlowPage::refresh()
{
    if (!m_form)
        return;
    if (m_live.client) {
        const auto c = client();
        m_live.client->setSelected(c ? QVariant(c->id) : QVariant());
    }
    refreshSitePick();

    if (m_step == 0 && m_quantityMode) {
        const auto offered = quantityPrices();
        refreshMaterialPick(offered, m_clientId.value_or(QString()) + u':' + enumName(m_direction),
                            u"Material *"_s, false);
        if (m_live.save)
            m_live.save->setEnabled(chosenPrice(offered).has_value());
    }

    if (m_step == 1 && m_live.directionNotice) {
        const auto calc = calculation();
        const auto c = client();
        m_live.weightError->setVisible(!m_texts[weightText].isEmpty() && !calc);
        if (calc) {
            const bool intake = calc->direction() == WeighingDirection::intake;
            setNotice(m_live.directionNotice,
                      (intake ? u"Abladung / Annahme\nDer LKW ist leichter: Material wurde abgeladen.\n"_s
                              : u"Beladung / Verkauf\nDer LKW ist schwerer: Material wurde aufgeladen.\n"_s) +
                          u"Materialmenge: "_s + commaTonnes(calc->netWeight()) + u" t"_s);
        } else {
            setNotice(m_live.directionNotice, {});
        }
        const bool showPrices = calc && c;
        m_live.materialBlock->setVisible(showPrices);
        const auto prices = weightPrices();
        if (showPrices) {
            refreshMaterialPick(prices, *m_clientId + u':' + enumName(calc->direction()),
                                u"Material / Preis *"_s, true);
            const QString type = WeighingCalculation::customerType(*c) == BulkGoodsCustomerType::private_
                                     ? u"Privat"_s
                                     : u"Gewerbe"_s;
            const QString direction = calc->direction() == WeighingDirection::intake
                                          ? u"Abladung / Annahme"_s
                                          : u"Beladung / Verkauf"_s;
            m_live.priceHint->setText(
                u"Es gelten die "_s + type + u"-Preise für "_s + direction +
                u". Pauschalen werden nach dem Nettogewicht ermittelt. Volumen und Stückzahl "
                u"separat eingeben."_s);
            m_live.noPrice->setVisible(prices.isEmpty());
        }
        const auto effective = effectivePrice();
        setNotice(m_live.tierNotice, effective && effective->id != m_materialId
                                         ? u"Automatisch angewandt: "_s + effective->name + u" · "_s +
                                               money(effective->price) + u" netto"_s
                                         : QString());
        const auto unit = effective ? WeighingCalculation::billingUnit(effective->unit) : std::nullopt;
        m_live.quantityBlock->setVisible(unit == u"m³"_s || unit == u"Stück"_s);
        const auto line = expectedLine();
        m_live.expected->setVisible(line.has_value());
        if (line)
            m_live.expected->setText(u"Voraussichtlicher Gesamtbetrag inkl. MwSt.: "_s +
                                     money(WeighingCalculation::lineGross(*line)));
        m_live.save->setEnabled(calc && effective && line);
    }

    if (m_step == 2 && m_live.payment) {
        const bool cash = m_paymentMethod == WeighingPaymentMethod::cash;
        m_live.payment->setCurrentIndex(m_live.payment->findData(static_cast<int>(m_paymentMethod)));
        m_live.cashBlock->setVisible(cash);
        const double total = m_cubit->totalGross();
        const auto given = number(m_texts[cashText]);
        if (given && std::isfinite(*given) && *given >= total)
            setNotice(m_live.change,
                      u"Rückgeld (simuliert): "_s + money(WeighingCalculation::money(*given - total)));
        else
            setNotice(m_live.change, {});
        const QString text = m_paymentMethod == WeighingPaymentMethod::onAccount
                                 ? u"Wiegeschein speichern · später abrechnen"_s
                                 : u"Zahlung simulieren & Wiegeschein erstellen"_s;
        m_live.save->setText(withoutMnemonic(text));
        m_live.save->setAccessibleName(text);
    }

    if (m_step == 3 && m_live.email) {
        m_live.email->setText(m_sending ? u"Wird versendet …"_s : u"Wiegeschein per E-Mail senden"_s);
        m_live.email->setEnabled(!m_sending);
    }
}

// ---- the receipt

namespace
{
void emptyLayout(QLayout *layout)
{
    while (auto *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
} // namespace

QByteArray WeighingFlowPage::buildReceiptPdf() const
{
    const auto &offer = m_cubit->receiptOffer();
    if (!offer)
        throw WeighingFormatError(u"Der Wiegeschein ist nicht mehr vorhanden."_s);
    return WeighingReceipt::build(*offer);
}

void WeighingFlowPage::renderReceipt()
{
    m_pdfState = Pdf::pending;
    const int generation = ++m_pdfGeneration;
    auto showPending = [this] {
        if (!m_live.pdfSlot)
            return;
        auto *layout = m_live.pdfSlot->layout();
        emptyLayout(layout);
        layout->addWidget(new ProgressSpinner);
        layout->setAlignment(Qt::AlignHCenter);
    };
    showPending();
    // The spinner shows before the drawing starts; the drawing takes a tenth of a second.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_pdfGeneration || m_pdfState != Pdf::pending)
            return;
        try {
            m_pdf = buildReceiptPdf();
            m_pdfState = Pdf::done;
        } catch (const std::exception &error) {
            m_pdfError = QString::fromUtf8(error.what());
            m_pdfState = Pdf::failed;
        }
        if (!m_live.pdfSlot)
            return;
        auto *layout = m_live.pdfSlot->layout();
        emptyLayout(layout);
        if (m_pdfState == Pdf::done) {
            auto *preview = new PdfPreview(nullptr, 780);
            preview->setFixedHeight(650);
            try {
                preview->setPdf(m_pdf, receiptFileName());
                m_live.preview = preview;
                layout->addWidget(preview);
                return;
            } catch (const std::exception &error) {
                delete preview;
                m_pdfError = QString::fromUtf8(error.what());
                m_pdfState = Pdf::failed;
            }
        }
        layout->addWidget(
            noticeLabel(u"Der Wiegeschein konnte nicht angezeigt werden: "_s + m_pdfError, true));
        auto *again = button(u"PDF erneut erstellen"_s, u"refresh"_s, "outlined");
        connect(again, &QPushButton::clicked, this, [this] { renderReceipt(); });
        layout->addWidget(leftAligned(again));
    });
}

void WeighingFlowPage::emailReceipt()
{
    if (m_sending)
        return;
    const QJsonObject map = receiptMap();
    if (map.isEmpty()) {
        Notices::show(this, u"Kein Wiegeschein zum Versenden vorhanden."_s, NoticeKind::Error);
        return;
    }
    QString proposal;
    if (map.value(u"client_email"_s).isString())
        proposal = map.value(u"client_email"_s).toString();
    else if (const auto c = client())
        proposal = c->email;
    QPointer<WeighingFlowPage> self(this);
    askText(
        this, u"Wiegeschein als PDF versenden"_s, u"Empfänger-E-Mail"_s, proposal, u"Abbrechen"_s,
        u"E-Mail jetzt senden"_s,
        [](const QString &text) -> std::optional<QString> {
            static const QRegularExpression address(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
            const QString trimmed = text.trimmed();
            if (address.match(trimmed).hasMatch())
                return trimmed;
            return std::nullopt;
        },
        [self](QString to) {
            if (self)
                launch(self->sendReceipt(std::move(to)));
        },
        Qt::ImhEmailCharactersOnly);
}

QCoro::Task<> WeighingFlowPage::sendReceipt(QString to)
{
    if (m_sending)
        co_return;
    QPointer<WeighingFlowPage> self(this);
    m_sending = true;
    refresh();
    // One id per receipt display and address: a repeat to the same address is recognised by the
    // server, a corrected address is really sent.
    if (!m_requestId || m_requestAddress != to)
        m_requestId = newRequestId();
    m_requestAddress = to;
    const QJsonObject map = receiptMap();
    const std::shared_ptr<WeighingRepository> weighings = m_weighings;
    const QString recordId = m_cubit->currentRecord() ? m_cubit->currentRecord()->id : QString();
    QString failure;
    try {
        if (m_pdfState != Pdf::done) {
            m_pdf = buildReceiptPdf();
            if (m_pdfState != Pdf::failed)
                m_pdfState = Pdf::done;
        }
        QJsonObject body{{u"to"_s, to},
                         {u"pdf"_s, QString::fromLatin1(m_pdf.toBase64())},
                         {u"request_id"_s, *m_requestId},
                         {u"receipt_number"_s, map.value(u"receipt_number"_s)},
                         {u"receipt_created_at"_s, map.value(u"created_at"_s)}};
        co_await weighings->emailReceipt(recordId, std::move(body));
    } catch (...) {
        failure = refusalText(std::current_exception());
        if (failure.isEmpty())
            failure = u"unbekannter Fehler"_s;
    }
    if (!self)
        co_return;
    if (failure.isEmpty())
        Notices::show(this, u"Wiegeschein an den Mailserver übergeben."_s, NoticeKind::Info, 4000);
    else
        Notices::show(this, u"Versand nicht bestätigt. Vor erneutem Versand prüfen: "_s + failure,
                      NoticeKind::Error);
    m_sending = false;
    refresh();
}

// ---- the saves

template <class Input> bool WeighingFlowPage::sendCorrection(const Input &values)
{
    if (!m_correcting)
        return false;
    // A correction amends the current record, with its reason, whatever the step saves.
    launch(m_cubit->amend(WeighingCorrection{values, m_texts[reasonText].trimmed()}));
    return true;
}

void WeighingFlowPage::saveWeighIn()
{
    if (isBusy() || !m_form->validate())
        return;
    const WeighInInput input{.numberPlate = m_texts[plateText],
                             .weightIn = number(m_texts[weightText]).value_or(0),
                             .clientId = m_clientId.value_or(QString()),
                             .siteId = m_siteId.value_or(QString()),
                             .siteText = m_texts[siteText].trimmed(),
                             .notes = weighInNotes(m_importOrderNumber, m_texts[remarkText]),
                             .weightSimulated = false};
    if (!sendCorrection(input))
        launch(m_cubit->createWeighIn(input));
}

void WeighingFlowPage::saveQuantity()
{
    const auto price = chosenPrice(quantityPrices());
    if (isBusy() || !price || !m_form->validate())
        return;
    const QuantityInput input{.numberPlate = m_texts[plateText],
                              .clientId = m_clientId.value_or(QString()),
                              .siteId = m_siteId.value_or(QString()),
                              .siteText = m_texts[siteText].trimmed(),
                              .materialId = price->id,
                              .quantity = number(m_texts[quantityText]).value_or(0),
                              .expectedPrice = price->price};
    if (!sendCorrection(input))
        launch(m_cubit->createQuantity(input));
}

void WeighingFlowPage::saveWeighOut()
{
    const auto calc = calculation();
    const auto price = effectivePrice();
    const auto &current = m_cubit->currentRecord();
    if (isBusy() || !calc || !price || !expectedLine() || !current || !m_form->validate())
        return;
    const WeighOutInput input{.weightOut = calc->secondWeight(),
                              .clientId = m_clientId.value_or(QString()),
                              .siteId = m_siteId.value_or(QString()),
                              .siteText = m_texts[siteText].trimmed(),
                              .materialId = price->id,
                              .tierId = price->id,
                              .expectedPrice = price->price,
                              .quantity = number(m_texts[quantityText]),
                              .weightSimulated = false};
    if (!sendCorrection(input))
        launch(m_cubit->completeWeighOut(current->id, input));
}

void WeighingFlowPage::saveCheckout()
{
    if (isBusy() || !m_form->validate())
        return;
    launch(m_cubit->checkout(number(m_texts[cashText]), m_paymentMethod));
}

// ---- record actions

void WeighingFlowPage::editRecord()
{
    const auto &current = m_cubit->currentRecord();
    if (!current || m_cubit->busy())
        return;
    m_correcting = true;
    m_texts[reasonText].clear();
    auto idOrNone = [](const std::optional<QString> &id) { return id && !id->isEmpty() ? id : std::nullopt; };
    m_clientId = idOrNone(current->client);
    m_siteId = idOrNone(current->constructionSite);
    m_materialId = idOrNone(current->material);
    m_texts[siteText] = current->constructionSiteText;
    const double weight =
        current->status == WeighingStatus::weighedIn ? current->weightIn : current->weightOut.value_or(0);
    m_texts[weightText] = formatShortest(weight);
    m_texts[quantityText] = formatShortest(current->quantity);
    m_texts[remarkText] = current->notes.value_or(QString());
    m_quantityMode = current->measurementMode == u"quantity"_s;
    m_direction = current->direction.value_or(WeighingDirection::intake);
    m_step = current->status != WeighingStatus::weighedIn && !current->isQuantity() ? 1 : 0;
    build();
}

void WeighingFlowPage::askCancel()
{
    if (m_cubit->busy())
        return;
    QPointer<WeighingFlowPage> self(this);
    askText(
        this, u"Vorgang stornieren"_s, u"Grund (mindestens 3 Zeichen)"_s, {}, u"Zurück"_s, u"Stornieren"_s,
        [](const QString &text) -> std::optional<QString> {
            if (text.trimmed().size() >= 3)
                return text.trimmed();
            return std::nullopt;
        },
        [self](QString reason) {
            if (self)
                launch(self->m_cubit->cancel(reason));
        });
}

// ---- scale and imported orders

QCoro::Task<> WeighingFlowPage::readScale()
{
    if (isBusy())
        co_return;
    QPointer<WeighingFlowPage> self(this);
    m_readingScale = true;
    if (m_live.scaleButton) {
        m_live.scaleButton->setText(u"Waage wird gelesen …"_s);
        m_live.scaleButton->setEnabled(false);
    }
    applyBusy();
    const std::shared_ptr<AppSettingsRepository> settingsRepository = m_settings;
    const std::shared_ptr<ScaleService> scale = m_scale;
    std::optional<double> tons;
    QString failure;
    try {
        const AppSettingsModel settings = co_await settingsRepository->getOrCreate();
        const ScaleReading reading = co_await scale->readWeight(settings.scaleIp, settings.scalePort);
        tons = reading.grossTons();
    } catch (const ScaleException &error) {
        failure = error.message();
    } catch (const ScaleFormatError &error) {
        failure = error.message();
    } catch (...) {
        failure = refusalText(std::current_exception());
    }
    if (!self)
        co_return;
    if (tons) {
        setText(weightText, commaTonnes(*tons));
        if (!chosenPrice(weightPrices()))
            m_materialId.reset();
    } else {
        Notices::show(this, u"Gewicht nicht übernommen: "_s + failure, NoticeKind::Error);
    }
    m_readingScale = false;
    if (m_live.scaleButton) {
        m_live.scaleButton->setText(u"Gewicht von Waage übernehmen"_s);
        m_live.scaleButton->setEnabled(true);
    }
    refresh();
    applyBusy();
}

QCoro::Task<> WeighingFlowPage::selectTransportOrder()
{
    QPointer<WeighingFlowPage> self(this);
    const std::shared_ptr<WeighingRepository> weighings = m_weighings;
    QList<pb::RecordModel> orders;
    try {
        auto loaded = co_await weighings->getTransportOrders();
        orders = std::move(loaded);
    } catch (...) {
        const QString failure = refusalText(std::current_exception());
        if (self)
            Notices::show(this, u"Aufträge konnten nicht geladen werden: "_s + failure, NoticeKind::Error);
        co_return;
    }
    if (!self)
        co_return;

    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(u"Importierte Transportaufträge"_s);
    dialog->setModal(true);
    dialog->resize(650, 420);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(u"Importierte Transportaufträge"_s);
    title->setObjectName(u"dialogTitle"_s);
    layout->addWidget(title);
    auto *search = new SearchField(u"Kunde, Auftragsnummer oder Adresse suchen"_s);
    layout->addWidget(search);
    auto *list = new QListWidget;
    list->setAccessibleName(u"Transportaufträge"_s);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(list, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *closeButton = button(u"Schließen"_s, {}, "text");
    row->addWidget(closeButton);
    layout->addLayout(row);
    connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);

    auto text = [](const pb::RecordModel &order, const char *key) {
        return order.getString(QString::fromLatin1(key));
    };
    auto fill = [list, orders, text](const QString &query) {
        list->clear();
        for (const auto &order : orders) {
            if (!transportOrderMatches(order.data(), query))
                continue;
            auto *item = new QListWidgetItem(text(order, "external_number") + u" · "_s +
                                             text(order, "client_name") + u'\n' + text(order, "address") +
                                             u'\n' + text(order, "container_description") + u" · "_s +
                                             text(order, "vehicle_name"));
            item->setData(Qt::UserRole, text(order, "id"));
            list->addItem(item);
        }
    };
    fill({});
    connect(search, &SearchField::textChanged, list, [fill](const QString &query) { fill(query); });
    auto taken = std::make_shared<bool>(false);
    auto take = [this, self, dialog, orders, text, taken](QListWidgetItem *item) {
        if (*taken || !item)
            return;
        *taken = true;
        const QString id = item->data(Qt::UserRole).toString();
        dialog->accept();
        if (!self)
            return;
        for (const auto &order : orders) {
            if (text(order, "id") != id)
                continue;
            const QString clientId = text(order, "client");
            m_clientId = clientId.isEmpty() ? std::nullopt : std::optional<QString>(clientId);
            m_siteId.reset();
            setText(siteText, text(order, "address"));
            m_importOrderNumber = text(order, "external_number");
            setText(remarkText, text(order, "services"));
            paymentFromClient();
            refresh();
        }
    };
    connect(list, &QListWidget::itemActivated, dialog, take);
    connect(list, &QListWidget::itemClicked, dialog, take);
    dialog->open();
    search->setFocus();
}
