#include "features/offers/presentation/pages/offer_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/divider.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/narrow_body.h"
#include "core/widgets/notices.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/segmented_button.h"
#include "core/widgets/tap_frame.h"
#include "features/offers/domain/line_item_list.h"
#include "features/offers/domain/source_lines.h"
#include "features/offers/presentation/widgets/line_item_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

// The tables of this page are made at their first use, not as the program loads: the program
// starts on another page, and what it makes as it loads it also takes apart as it ends.
const QStringList &stepLabels()
{
    static const QStringList labels{u"Quelle"_s, u"Positionen"_s, u"Details"_s, u"Überprüfen"_s};
    return labels;
}

struct SourceLook {
    OfferSourceType type;
    QString icon;
    QString description;
};

const QList<SourceLook> &sourceLooks()
{
    static const QList<SourceLook> looks{
        {OfferSourceType::tours, u"route"_s, u"Positionen aus Touren-Preisen generieren"_s},
        {OfferSourceType::equipmentRental, u"construction"_s,
         u"Positionen aus Gerätevermietung generieren"_s},
        {OfferSourceType::containerBooking, u"calendar_month"_s,
         u"Positionen aus Containerbuchung generieren"_s},
        {OfferSourceType::constructionSite, u"location_city"_s, u"Artikel für eine Baustelle auswählen"_s},
        {OfferSourceType::manual, u"edit_note"_s, u"Positionen manuell eingeben"_s},
    };
    return looks;
}

const SourceLook &lookOf(OfferSourceType type)
{
    for (const auto &look : sourceLooks())
        if (look.type == type)
            return look;
    return sourceLooks().last();
}

QString sourceIcon(OfferSourceType type)
{
    return lookOf(type).icon;
}

QString sourceDescription(OfferSourceType type)
{
    return lookOf(type).description;
}

const QList<std::pair<DocumentType, QString>> &documentTypes()
{
    static const QList<std::pair<DocumentType, QString>> types{
        {DocumentType::quotation, u"request_quote"_s},
        {DocumentType::orderConfirmation, u"assignment_turned_in"_s},
        {DocumentType::invoice, u"receipt_long"_s},
        {DocumentType::deliveryNote, u"local_shipping"_s}};
    return types;
}

QString day(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

QString euros(double amount)
{
    return formatTwoDecimals(amount) + u" €"_s;
}

QLabel *wrapped(const QString &text, const char *style = nullptr, bool muted = false)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (style)
        label->setProperty("textStyle", style);
    if (muted)
        label->setProperty("muted", true);
    return label;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size = 24)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::pixmap(icon, color, size));
    label->setFixedSize(size + 4, size + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Empties a column of the widgets and rows it holds.
void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget())
                    child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
}

// A tappable card: icon, title, lines under it and a trailing icon.
TapFrame *recordCard(const QString &icon, const QString &title, const QStringList &lines,
                     const QString &trailing, std::function<void()> onTap)
{
    const auto &colors = AppTheme::scheme();
    auto *card = new TapFrame(std::move(onTap));
    card->setProperty("card", true);
    card->setAccessibleName(title);
    card->setAccessibleDescription(lines.join(u", "_s));
    auto *row = new QHBoxLayout(card);
    row->addWidget(iconLabel(icon, colors.primary), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(title, "titleSmall"));
    for (const QString &line : lines)
        texts->addWidget(wrapped(line, "bodySmall", true));
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(trailing, colors.primary), 0, Qt::AlignVCenter);
    return card;
}

QFrame *emptyCard(const QString &text)
{
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *column = new QVBoxLayout(card);
    auto *label = wrapped(text, nullptr, true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return card;
}

QString tourLabel(const TourModel &tour)
{
    QString label = u"Tour "_s + day(tour.date);
    if (tour.vehicle)
        label += u" - "_s + tour.vehicle->nickname;
    return label;
}

QString bookingLabel(const ContainerBookingModel &booking)
{
    return displayName(booking.requestedContainerType) + u" - "_s + booking.city + u" ("_s +
           day(booking.startDate) + u')';
}

QString rentalLabel(const EquipmentRentalModel &rental)
{
    return u"Miete "_s + source_lines::rentalItemName(rental) + u" ("_s +
           QString::number(source_lines::rentalSpanDays(rental)) + u" Tage)"_s;
}

} // namespace

StepIndicator::StepIndicator(QStringList labels, QWidget *parent)
    : QWidget(parent), m_labels(std::move(labels))
{
    setAccessibleName(u"Schritt"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCurrent(0);
}

void StepIndicator::setCurrent(int step)
{
    m_current = step;
    setAccessibleDescription(
        u"Schritt %1 von %2: %3"_s.arg(step + 1).arg(m_labels.size()).arg(m_labels.value(step)));
    update();
}

QSize StepIndicator::sizeHint() const
{
    return {int(m_labels.size()) * 110, 64};
}

QSize StepIndicator::minimumSizeHint() const
{
    return {int(m_labels.size()) * 70, 64};
}

void StepIndicator::paintEvent(QPaintEvent *)
{
    const auto &colors = AppTheme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(m_labels.size());
    if (count == 0)
        return;
    const qreal slot = qreal(width()) / count;
    const int radius = 13;
    const int top = 6;
    for (int i = 0; i < count; ++i) {
        const qreal centre = slot * i + slot / 2;
        const bool reached = i <= m_current;
        if (i + 1 < count) {
            painter.setPen(QPen(i + 1 <= m_current ? colors.primary : colors.outlineVariant, 2));
            painter.drawLine(QPointF(centre + radius + 4, top + radius),
                             QPointF(centre + slot - radius - 4, top + radius));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(reached ? colors.primary : colors.surfaceContainerHighest);
        painter.drawEllipse(QPointF(centre, top + radius), radius, radius);
        QFont font = this->font();
        font.setBold(i == m_current);
        painter.setFont(font);
        painter.setPen(reached ? colors.onPrimary : colors.onSurfaceVariant);
        painter.drawText(QRectF(centre - radius, top, 2 * radius, 2 * radius), Qt::AlignCenter,
                         QString::number(i + 1));
        painter.setPen(reached ? colors.primary : colors.onSurfaceVariant);
        const QRectF text(slot * i, top + 2 * radius + 4, slot, height() - top - 2 * radius - 4);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(m_labels.at(i), Qt::ElideRight, int(slot) - 4));
    }
}

OfferFormPage::OfferFormPage(std::shared_ptr<OfferFormCubit> cubit, NewOrderPayload payload, Router &router,
                             QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router)
{
    setAccessibleName(u"Neues Angebot"_s);
    m_documentType = payload.documentType.value_or(DocumentType::quotation);
    if (payload.sourceType != OfferSourceType::manual || payload.source.has_value())
        m_openType = payload.sourceType;
    if (m_openType && *m_openType != OfferSourceType::tours &&
        *m_openType != OfferSourceType::containerBooking && *m_openType != OfferSourceType::equipmentRental)
        m_openType.reset();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(u"Neues Angebot"_s);
    bar->setBackAction([this] { m_router.pop(); });
    layout->addWidget(bar);

    m_indicator = new StepIndicator(stepLabels());
    auto *indicatorBody = new QWidget;
    auto *indicatorRow = new QVBoxLayout(indicatorBody);
    indicatorRow->setContentsMargins(16, 8, 16, 0);
    indicatorRow->addWidget(m_indicator);
    layout->addWidget(new NarrowBody(indicatorBody));

    m_steps = new QStackedWidget;
    buildSourceStep();

    m_editor = new LineItemEditor;
    connect(m_editor, &LineItemEditor::lineRemoved, this, [this](int index) {
        if (index >= 0 && index < m_lineSerials.size())
            m_lineSerials.removeAt(index);
    });
    connect(m_editor, &LineItemEditor::lineMoved, this, [this](int from, int to) {
        if (from >= 0 && from < m_lineSerials.size() && to >= 0 && to < m_lineSerials.size())
            m_lineSerials.move(from, to);
    });
    connect(m_editor, &LineItemEditor::lineAppended, this, [this] { m_lineSerials.append(0); });
    connect(m_editor, &LineItemEditor::linesChanged, this, &OfferFormPage::editorChanged);
    auto *linesStep = new QWidget;
    auto *linesColumn = new QVBoxLayout(linesStep);
    linesColumn->setContentsMargins(16, 16, 16, 16);
    linesColumn->addWidget(m_editor);
    linesColumn->addStretch(1);
    m_steps->addWidget(linesStep);

    buildDetailsStep();

    m_reviewStep = new QWidget;
    m_review = new QVBoxLayout(m_reviewStep);
    m_review->setContentsMargins(16, 16, 16, 16);
    m_review->setSpacing(8);
    m_steps->addWidget(m_reviewStep);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(new NarrowBody(m_steps));
    layout->addWidget(scroll, 1);

    auto *bottom = new QFrame;
    bottom->setProperty("bottomBar", true);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 8);
    m_back = new QPushButton(u"Zurück"_s);
    m_back->setProperty("variant", "text");
    m_back->setAccessibleName(m_back->text());
    m_next = new QPushButton(u"Weiter"_s);
    m_next->setProperty("variant", "filled");
    m_next->setAccessibleName(m_next->text());
    m_draft = new BusyButton(u"Als Entwurf speichern"_s);
    m_draft->setProperty("variant", "outlined");
    m_sync = new BusyButton(u"Synchronisieren"_s);
    m_sync->setProperty("variant", "filled");
    bottomRow->addWidget(m_back);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_draft);
    bottomRow->addWidget(m_sync);
    bottomRow->addWidget(m_next);
    auto *bottomBody = new NarrowBody(bottom);
    layout->addWidget(bottomBody);
    connect(m_back, &QPushButton::clicked, this, &OfferFormPage::goBack);
    connect(m_next, &QPushButton::clicked, this, &OfferFormPage::goNext);
    connect(m_draft, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_sync, &QPushButton::clicked, this, [this] { save(true); });

    connect(m_cubit.get(), &CubitBase::changed, this, &OfferFormPage::onState);
    refreshLists();
    renderSources();
    setStep(0);

    if (payload.source.has_value()) {
        const std::any source = payload.source;
        QTimer::singleShot(0, this, [this, source] { addPayloadSource(source); });
    }
}

OfferFormPage::~OfferFormPage() = default;

void OfferFormPage::buildSourceStep()
{
    m_sourceStep = new QWidget;
    auto *column = new QVBoxLayout(m_sourceStep);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    column->addWidget(heading(u"Dokumenttyp"_s));
    m_documentChoice = new SegmentedButton;
    m_documentChoice->setAccessibleName(u"Dokumenttyp"_s);
    for (const auto &[type, icon] : documentTypes()) {
        m_documentChoice->addSegment(icon, displayName(type));
        if (type == m_documentType)
            m_documentChoice->setSelected(int(m_documentChoice->segments().size()) - 1);
    }
    connect(m_documentChoice, &SegmentedButton::selectedChanged, this, [this](int index) {
        m_documentType = documentTypes().value(index, {DocumentType::quotation, QString()}).first;
    });
    column->addWidget(m_documentChoice);

    column->addSpacing(8);
    column->addWidget(heading(u"Quelle auswählen"_s));
    m_sourceOptions = new QVBoxLayout;
    m_sourceOptions->setSpacing(8);
    column->addLayout(m_sourceOptions);

    m_picker = new QVBoxLayout;
    m_picker->setSpacing(8);
    column->addLayout(m_picker);

    m_calculatingRow = new QWidget;
    auto *calculating = new QHBoxLayout(m_calculatingRow);
    calculating->addWidget(new ProgressSpinner(24));
    calculating->addWidget(wrapped(u"Preise werden berechnet..."_s), 1);
    m_calculatingRow->hide();
    column->addWidget(m_calculatingRow);

    m_addedBox = new QVBoxLayout;
    m_addedBox->setSpacing(8);
    column->addLayout(m_addedBox);
    column->addStretch(1);
    m_steps->addWidget(m_sourceStep);
}

void OfferFormPage::buildDetailsStep()
{
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(16, 16, 16, 16);
    m_form = new Form;
    column->addWidget(m_form);
    column->addStretch(1);
    m_client = m_form->add(new DropdownFormField(u"clientId"_s, {}, {.label = u"Kunde"_s}));
    m_client->setValidators({requiredValidator()});
    m_site = m_form->add(new DropdownFormField(u"constructionSiteId"_s, {}, {.label = u"Baustelle"_s}));
    m_voucherDate =
        m_form->add(new DateFormField(u"voucherDate"_s, {.label = u"Belegdatum"_s, .clearable = false}));
    m_voucherDate->setValidators({requiredValidator()});
    m_voucherDate->setValue(QDate::currentDate());
    m_title = m_form->add(new TextFormField(u"title"_s, {.label = u"Titel"_s}));
    m_introduction = m_form->add(
        new TextFormField(u"introduction"_s, {.label = u"Einleitungstext"_s, .multiLine = true, .lines = 3}));
    m_remark = m_form->add(
        new TextFormField(u"remark"_s, {.label = u"Schlusstext"_s, .multiLine = true, .lines = 3}));
    m_notes =
        m_form->add(new TextFormField(u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 2}));
    m_steps->addWidget(step);
}

void OfferFormPage::refreshLists()
{
    const OfferFormLists &lists = m_cubit->lists();
    QList<DropdownItem> clients;
    for (const auto &client : lists.clients)
        clients.append({client.id, client.displayName()});
    m_client->setItems(clients);
    QList<DropdownItem> sites{{QString(), u"-"_s}};
    for (const auto &site : lists.constructionSites)
        sites.append({site.id, site.nickname});
    m_site->setItems(sites);
    if (m_site->value().isNull())
        m_site->setValue(QString());
    m_editor->setArticles(lists.articles);
}

OfferSourceType OfferFormPage::effectiveSourceType() const
{
    QList<OfferSourceType> types;
    for (const auto &source : m_sources)
        if (!types.contains(source.type))
            types.append(source.type);
    if (types.isEmpty())
        return OfferSourceType::manual;
    return types.size() == 1 ? types.first() : OfferSourceType::combined;
}

std::optional<OfferFormSource> OfferFormPage::singleSource() const
{
    if (m_sources.isEmpty())
        return std::nullopt;
    const OfferAddedSource &first = m_sources.first();
    for (const auto &source : m_sources)
        if (source.type != first.type || source.recordId != first.recordId)
            return std::nullopt;
    return OfferFormSource{first.type, first.recordId};
}

void OfferFormPage::chooseSourceType(OfferSourceType type)
{
    if (m_calculating)
        return;
    m_openType = m_openType == type ? std::nullopt : std::optional<OfferSourceType>(type);
    renderSources();
    // The cards are made anew: the keyboard stays on the one just chosen.
    if (TapFrame *card = m_optionCards.value(int(selectableOfferSourceTypes().indexOf(type))))
        card->setFocus();
}

void OfferFormPage::renderSources()
{
    const auto &colors = AppTheme::scheme();
    QList<OfferSourceType> added;
    for (const auto &source : m_sources)
        if (!added.contains(source.type))
            added.append(source.type);

    clearColumn(m_sourceOptions);
    m_optionCards.clear();
    for (const OfferSourceType type : selectableOfferSourceTypes()) {
        const bool open = m_openType == type;
        auto *card = new TapFrame([this, type] { chooseSourceType(type); });
        card->setProperty("card", true);
        card->setProperty("selected", open);
        card->setAccessibleName(displayName(type));
        card->setAccessibleDescription(sourceDescription(type) +
                                       (added.contains(type) ? u" (hinzugefügt)"_s : QString()));
        card->setEnabled(!m_calculating);
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel;
        QPixmap pixmap =
            Icons::pixmap(sourceIcon(type), open ? colors.onPrimaryContainer : colors.primary, 28);
        if (added.contains(type)) {
            // the green badge with a check mark on the icon
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal ratio = pixmap.devicePixelRatio();
            const QRectF badge(28 - 13, 28 - 13, 13, 13);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.success);
            painter.drawEllipse(badge);
            painter.drawPixmap(badge.toRect(),
                               Icons::pixmap(u"check"_s, Qt::white, 11, IconStyle::Filled, ratio));
        }
        icon->setPixmap(pixmap);
        icon->setFixedSize(32, 32);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(displayName(type), "titleSmall"));
        texts->addWidget(wrapped(sourceDescription(type), "bodySmall", true));
        row->addLayout(texts, 1);
        row->addWidget(iconLabel(open ? u"expand_less"_s : u"chevron_right"_s, colors.onSurfaceVariant));
        m_sourceOptions->addWidget(card);
        m_optionCards.append(card);
    }

    clearColumn(m_picker);
    const OfferFormLists &lists = m_cubit->lists();
    if (m_openType == OfferSourceType::tours) {
        m_picker->addWidget(heading(u"Tour auswählen"_s, HeadingWeight::Plain, u"titleSmall"_s));
        if (lists.tours.isEmpty())
            m_picker->addWidget(emptyCard(u"Keine Touren verfügbar"_s));
        for (int i = 0; i < lists.tours.size(); ++i) {
            const TourModel &tour = lists.tours.at(i);
            QStringList lines;
            if (tour.vehicle)
                lines.append(tour.vehicle->nickname);
            lines.append(u"%1 Stopps - %2"_s.arg(tour.steps.size()).arg(displayName(tour.status)));
            auto *card = recordCard(u"route"_s, u"Tour "_s + day(tour.date), lines, u"add_circle_outline"_s,
                                    [this, i] { pickTour(i); });
            card->setEnabled(!m_calculating);
            m_picker->addWidget(card);
        }
    } else if (m_openType == OfferSourceType::containerBooking) {
        m_picker->addWidget(heading(u"Buchung auswählen"_s, HeadingWeight::Plain, u"titleSmall"_s));
        if (lists.bookings.isEmpty())
            m_picker->addWidget(emptyCard(u"Keine Buchungen verfügbar"_s));
        for (int i = 0; i < lists.bookings.size(); ++i) {
            const ContainerBookingModel &booking = lists.bookings.at(i);
            const QString title = booking.client ? booking.client->displayName() : booking.city;
            const QStringList lines{booking.requestedContainerDescription(),
                                    day(booking.startDate) + u" - "_s + day(booking.endDate), booking.city};
            auto *card = recordCard(u"inventory_2"_s, title, lines, u"add_circle_outline"_s,
                                    [this, i] { pickBooking(i); });
            card->setEnabled(!m_calculating);
            m_picker->addWidget(card);
        }
    } else if (m_openType == OfferSourceType::equipmentRental) {
        m_picker->addWidget(heading(u"Vermietung auswählen"_s, HeadingWeight::Plain, u"titleSmall"_s));
        if (lists.rentals.isEmpty())
            m_picker->addWidget(emptyCard(u"Keine Vermietungen verfügbar"_s));
        for (int i = 0; i < lists.rentals.size(); ++i) {
            const EquipmentRentalModel &rental = lists.rentals.at(i);
            QStringList lines{rental.client ? rental.client->displayName() : rental.clientId,
                              u"%1 - %2 (%3 Tage)"_s.arg(day(rental.startDate), day(rental.endDate))
                                  .arg(source_lines::rentalSpanDays(rental))};
            if (rental.dailyRate)
                lines.append(formatTwoDecimals(*rental.dailyRate) + u" €/Tag"_s);
            lines.append(rental.city);
            auto *card = recordCard(u"construction"_s, source_lines::rentalItemName(rental), lines,
                                    u"add_circle_outline"_s, [this, i] { pickRental(i); });
            card->setEnabled(!m_calculating);
            m_picker->addWidget(card);
        }
    }

    m_calculatingRow->setVisible(m_calculating);

    clearColumn(m_addedBox);
    if (!m_sources.isEmpty()) {
        m_addedBox->addWidget(heading(u"Hinzugefügte Quellen"_s, HeadingWeight::Plain, u"titleSmall"_s));
        for (int i = 0; i < m_sources.size(); ++i) {
            const OfferAddedSource &source = m_sources.at(i);
            auto *card = new QFrame;
            card->setProperty("card", true);
            auto *row = new QHBoxLayout(card);
            row->addWidget(iconLabel(sourceIcon(source.type), colors.success), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(wrapped(source.label, "titleSmall"));
            texts->addWidget(wrapped(QString::number(source.lineCount) + u" "_s + u"Positionen hinzugefügt"_s,
                                     "bodySmall", true));
            row->addLayout(texts, 1);
            auto *remove = new QToolButton;
            remove->setIcon(Icons::icon(u"remove_circle_outline"_s, colors.error, 22));
            remove->setToolTip(u"Quelle entfernen"_s);
            remove->setAccessibleName(remove->toolTip());
            remove->setAutoRaise(true);
            connect(remove, &QToolButton::clicked, this, [this, i] { removeSource(i); });
            row->addWidget(remove, 0, Qt::AlignVCenter);
            m_addedBox->addWidget(card);
        }
        auto *total = wrapped(u"%1 Positionen gesamt"_s.arg(m_lines.size()), "titleSmall");
        m_addedBox->addWidget(total);
    }
}

void OfferFormPage::pickTour(int index)
{
    if (m_calculating || index < 0 || index >= m_cubit->lists().tours.size())
        return;
    launch(addTour(m_cubit->lists().tours.at(index), false));
}

void OfferFormPage::pickBooking(int index)
{
    if (m_calculating || index < 0 || index >= m_cubit->lists().bookings.size())
        return;
    launch(addBooking(m_cubit->lists().bookings.at(index), false));
}

void OfferFormPage::pickRental(int index)
{
    if (m_calculating || index < 0 || index >= m_cubit->lists().rentals.size())
        return;
    addRental(m_cubit->lists().rentals.at(index), false);
}

void OfferFormPage::addPayloadSource(const std::any &source)
{
    if (const auto *tour = std::any_cast<TourModel>(&source))
        launch(addTour(*tour, true));
    else if (const auto *booking = std::any_cast<ContainerBookingModel>(&source))
        launch(addBooking(*booking, true));
    else if (const auto *rental = std::any_cast<EquipmentRentalModel>(&source))
        addRental(*rental, true);
}

QCoro::Task<> OfferFormPage::addTour(TourModel tour, bool autoAdvance)
{
    m_calculating = true;
    renderSources();
    return addPriced(m_cubit->generateFromTour(tour), OfferSourceType::tours, tour.id, tourLabel(tour),
                     QString(), autoAdvance);
}

QCoro::Task<> OfferFormPage::addBooking(ContainerBookingModel booking, bool autoAdvance)
{
    m_calculating = true;
    renderSources();
    return addPriced(m_cubit->generateFromBooking(booking), OfferSourceType::containerBooking, booking.id,
                     bookingLabel(booking), booking.clientId, autoAdvance);
}

QCoro::Task<> OfferFormPage::addPriced(QCoro::Task<QList<LineItemModel>> pricing, OfferSourceType type,
                                       QString recordId, QString label, QString client, bool autoAdvance)
{
    QPointer<OfferFormPage> self(this); // the page may close while the prices are read
    const auto cubit = m_cubit;
    std::optional<QString> failure;
    QList<LineItemModel> lines;
    try {
        auto generated = co_await std::move(pricing);
        lines = std::move(generated);
    } catch (...) {
        failure = refusalText(std::current_exception());
    }
    if (!self)
        co_return;
    m_calculating = false;
    if (failure) {
        renderSources();
        Notices::show(this, u"Fehler bei Preisberechnung: "_s + *failure);
        co_return;
    }
    appendSource(type, recordId, label, lines, client, autoAdvance);
}

void OfferFormPage::addRental(const EquipmentRentalModel &rental, bool autoAdvance)
{
    appendSource(OfferSourceType::equipmentRental, rental.id, rentalLabel(rental),
                 m_cubit->generateFromRental(rental), rental.clientId, autoAdvance);
}

void OfferFormPage::appendSource(OfferSourceType type, const QString &recordId, const QString &label,
                                 const QList<LineItemModel> &lines, const QString &client, bool autoAdvance)
{
    const int serial = m_nextSerial++;
    m_lines.append(lines);
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_lineSerials.append(serial);
    m_sources.append(OfferAddedSource{serial, type, recordId, label, int(lines.size())});
    m_openType.reset();
    if (!m_pendingClient && !client.isEmpty())
        m_pendingClient = client;
    m_editor->setLines(m_lines);
    renderSources();
    if (autoAdvance)
        setStep(1);
}

void OfferFormPage::removeSource(int position)
{
    if (position < 0 || position >= m_sources.size())
        return;
    // The lines that carry the source's serial, wherever they stand now.
    const int serial = m_sources.at(position).serial;
    QList<LineItemModel> lines;
    QList<int> serials;
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lineSerials.value(i) != serial) {
            lines.append(m_lines.at(i));
            serials.append(m_lineSerials.value(i));
        }
    m_lines = lines;
    m_lineSerials = serials;
    m_sources.removeAt(position);
    m_editor->setLines(m_lines);
    renderSources();
}

void OfferFormPage::editorChanged(const QList<LineItemModel> &lines)
{
    m_lines = lines;
    // Keep the tags as long as the list (a host that missed a signal must not shift them).
    while (m_lineSerials.size() < m_lines.size())
        m_lineSerials.append(0);
    while (m_lineSerials.size() > m_lines.size())
        m_lineSerials.removeLast();
    m_editor->setLines(m_lines);
}

void OfferFormPage::setStep(int step)
{
    m_step = std::clamp(step, 0, 3);
    m_steps->setCurrentIndex(m_step);
    m_indicator->setCurrent(m_step);
    m_back->setVisible(m_step > 0);
    m_next->setVisible(m_step < 3);
    m_draft->setVisible(m_step == 3);
    m_sync->setVisible(m_step == 3);
    if (m_step == 1)
        m_editor->setLines(m_lines);
    if (m_step == 2 && m_pendingClient) {
        const QString client = *m_pendingClient;
        m_pendingClient.reset();
        m_client->setValue(client);
    }
    if (m_step == 3)
        renderReview();
    if (m_step == 0)
        renderSources();
}

void OfferFormPage::goNext()
{
    if (m_busy)
        return;
    if (m_step == 1 && m_lines.isEmpty()) {
        Notices::show(this, u"Bitte fügen Sie mindestens eine Position hinzu"_s);
        return;
    }
    if (m_step < 3)
        setStep(m_step + 1);
}

void OfferFormPage::goBack()
{
    if (!m_busy && m_step > 0)
        setStep(m_step - 1);
}

void OfferFormPage::renderReview()
{
    clearColumn(m_review);
    m_review->addWidget(heading(u"Überprüfen"_s));
    auto *card = new QFrame;
    card->setProperty("card", true);
    auto *rows = new QVBoxLayout(card);
    auto addRow = [rows](const QString &name, const QString &value, bool bold = false) {
        auto *row = new QHBoxLayout;
        auto *left = wrapped(name, bold ? "titleSmall" : nullptr, !bold);
        auto *right = wrapped(value, bold ? "titleSmall" : nullptr);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(left, 1);
        row->addWidget(right, 1);
        rows->addLayout(row);
    };
    addRow(u"Dokumenttyp"_s, displayName(m_documentType));
    const OfferSourceType effective = effectiveSourceType();
    QString sourceText = displayName(effective);
    if (effective == OfferSourceType::combined) {
        QStringList labels;
        for (const auto &source : m_sources)
            if (!labels.contains(displayName(source.type)))
                labels.append(displayName(source.type));
        sourceText = labels.join(u", "_s);
    }
    addRow(u"Quelle"_s, sourceText);
    addRow(u"Positionen"_s, u"%1 Positionen"_s.arg(m_lines.size()));
    rows->addWidget(new Divider);
    addRow(u"Netto gesamt"_s, euros(line_items::netSum(m_lines)));
    addRow(u"Brutto gesamt"_s, euros(line_items::grossSum(m_lines)), true);
    m_review->addWidget(card);

    m_review->addWidget(heading(u"Positionen"_s, HeadingWeight::Plain, u"titleSmall"_s));
    for (const auto &line : m_lines) {
        auto *lineCard = new QFrame;
        lineCard->setProperty("card", true);
        auto *row = new QHBoxLayout(lineCard);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(wrapped(line.name.isEmpty() ? u"-"_s : line.name, "bodyLarge"));
        texts->addWidget(wrapped(formatShortest(line.quantity) + u' ' + line.unitName + u" × "_s +
                                     formatTwoDecimals(line.unitPriceNet) + u" €"_s,
                                 "bodySmall", true));
        row->addLayout(texts, 1);
        auto *total = new QLabel(euros(line.quantity * line.unitPriceNet));
        total->setProperty("textStyle", "titleSmall");
        row->addWidget(total, 0, Qt::AlignVCenter);
        m_review->addWidget(lineCard);
    }
    m_review->addStretch(1);
}

void OfferFormPage::save(bool sync)
{
    if (m_busy || m_cubit->busy())
        return;
    const QString client = m_client->value().toString();
    const QDate voucherDate = m_voucherDate->date();
    if (client.isEmpty() || !voucherDate.isValid()) {
        // The details step shows which field is missing.
        setStep(2);
        m_form->validate();
        return;
    }
    auto text = [](TextFormField *field) -> std::optional<QString> {
        const QString trimmed = field->text().trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    const QString site = m_site->value().toString();
    OfferFormInput input;
    input.clientId = client;
    input.constructionSiteId = site.isEmpty() ? std::nullopt : std::optional<QString>(site);
    input.documentType = m_documentType;
    input.introduction = text(m_introduction);
    input.lines = m_lines;
    input.notes = text(m_notes);
    input.remark = text(m_remark);
    input.sourceType = effectiveSourceType();
    input.title = text(m_title);
    input.voucherDate = voucherDate;
    input.source = singleSource();
    launch(sync ? m_cubit->saveAndSync(std::move(input)) : m_cubit->saveDraft(std::move(input)));
}

void OfferFormPage::setBusy(bool busy)
{
    m_busy = busy;
    m_back->setEnabled(!busy);
    m_next->setEnabled(!busy);
    m_draft->setBusy(busy);
    m_sync->setBusy(busy);
    m_form->setEnabled(!busy);
}

void OfferFormPage::onState()
{
    const OfferFormState &state = m_cubit->state();
    setBusy(std::holds_alternative<OfferFormLoading>(state));
    if (std::holds_alternative<OfferFormInitial>(state)) {
        refreshLists();
        renderSources();
    } else if (std::holds_alternative<OfferFormSuccess>(state)) {
        Notices::show(this, u"Angebot gespeichert"_s);
        m_router.pop(true);
    } else if (const auto *error = std::get_if<OfferFormError>(&state)) {
        Notices::show(this, error->message);
    }
}
