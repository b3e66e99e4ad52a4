/*
 * Shows the form for a new or existing container booking and turns cubit states into what the user
 * sees. The constructor builds the fields once from the start values; after that, render runs on
 * each cubit change and fills the choice lists, the tour card and the price card. Edits go through
 * fieldChanged, which starts lookups for the chosen day and vehicle, and their answers come back
 * as new cubit states. submit joins the bound values with the address group and hands them to the
 * cubit; m_lastAction and m_saving carry what the next success or error state means.
 */
#include "features/container_bookings/presentation/pages/container_booking_form_page.h"

#include "core/map/location_picker_field.h"
#include "core/pocketbase/error_text.h"
#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/icons.h"
#include "core/utils/number_format.h"
#include "core/widgets/divider.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/enum_choices.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/lists_failed_banner.h"
#include "core/widgets/form/segmented_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/form/time_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/loading_panel.h"
#include "core/widgets/notices.h"
#include "features/container_bookings/domain/booking_preview.h"
#include "features/container_bookings/presentation/cubits/container_booking_form_cubit.h"
#include "features/container_bookings/presentation/widgets/quick_entry_sheets.h"
#include "features/shared/data/models/new_order_payload.h"
#include "features/shared/presentation/address_fields.h"
#include "features/shared/routes/paths.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

const QString kEndBeforeStart = u"Enddatum liegt vor dem Startdatum"_s;

// A stored "HH:mm" as a time of day; anything else leaves the field empty.
std::optional<QTime> storedTime(const std::optional<QString> &text)
{
    // "07:30" gives 07:30. "07:30:00" splits into three parts and gives nothing, and "24:00" gives
    // nothing because QTime rejects hour 24.
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    // toInt returns 0 for text that is no number, so ":30" would pass as 00:30 without the two
    // flags.
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).toInt(&hourOk);
    const int minute = parts.at(1).toInt(&minuteOk);
    const QTime time(hour, minute);
    return hourOk && minuteOk && time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

// property, when given, names a dynamic property set to true on the label, such as "errorText" or
// "muted". The label has no parent yet; the layout it is added to gives it one.
QLabel *textLabel(const QString &text, const char *property = nullptr)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (property)
        label->setProperty(property, true);
    return label;
}

// The button carries an icon and no text, so the tip doubles as the accessible name.
QToolButton *addButton(const QString &tip)
{
    auto *button = new QToolButton;
    button->setIcon(Icons::icon(u"add_circle_outline"_s, AppTheme::scheme().primary, 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QPushButton *textButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setProperty("variant", u"text"_s);
    button->setAccessibleName(text);
    return button;
}

// Returns the frame and writes its layout through lines, so the caller can keep both. The frame
// owns the layout, and the pointer is good for as long as the frame lives.
QFrame *card(QVBoxLayout **lines)
{
    auto *frame = new QFrame;
    frame->setProperty("card", true);
    *lines = new QVBoxLayout(frame);
    (*lines)->setContentsMargins(16, 12, 16, 12);
    (*lines)->setSpacing(8);
    return frame;
}

// Empties a card before it is filled again. takeAt hands over the item but not its widget, so both
// have to be dropped here. It goes one layout deep, which covers the tour rows: a horizontal
// layout with three labels.
void clearLines(QVBoxLayout *lines)
{
    while (QLayoutItem *item = lines->takeAt(0)) {
        // Hidden at once, deleted later: the retry button may be the one whose click got us here.
        const auto drop = [](QWidget *widget) {
            widget->hide();
            widget->deleteLater();
        };
        if (QWidget *widget = item->widget())
            drop(widget);
        // A nested layout is its own layout item: its children are taken out first, and the delete
        // below then removes the layout itself.
        if (QLayout *inner = item->layout())
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget())
                    drop(child->widget());
                delete child;
            }
        delete item;
    }
}

// "Transportpreis ........ 120,00 €"
QWidget *priceRow(const QString &label, double amount, bool bold = false)
{
    // The name takes the spare width, which pushes the amount to the right edge, so the amounts of
    // several rows line up.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *name = textLabel(label);
    auto *value = new QLabel(formatCurrencyDe(amount));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        for (QLabel *l : {name, value}) {
            l->setProperty("textStyle", u"titleMedium"_s);
            l->setProperty("primaryText", true);
        }
    }
    line->addWidget(name, 1);
    line->addWidget(value);
    return row;
}

// Labels dropped by clearLines remain children until the event loop deletes them, but they are
// hidden, so the visibility test leaves them out. isVisibleTo asks about the chain below root,
// which makes this work while the page itself is not on screen.
QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(root))
            texts.append(label->text());
    return texts;
}

// What the form starts with: the booking's values, or a new booking's from today for a week
// (the address is the address group's).
ContainerBookingFormValues startValues(const ContainerBookingModel *b)
{
    const QDate today = QDate::currentDate();
    // A new booking made on 1 March runs from 1 March to 8 March.
    if (!b)
        return {.startDate = today, .endDate = today.addDays(7)};
    // The record holds an empty string where nothing is linked, the form an empty optional. The
    // optional matches the "none" row of the site and vehicle lists, whose value is a null
    // QVariant.
    const auto id = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    return {.clientId = b->clientId,
            .constructionSiteId = id(b->constructionSiteId),
            .transportAction = b->transportAction,
            .requestedContainerType = b->requestedContainerType,
            .wasteType = b->wasteType,
            .startDate = b->startDate,
            .endDate = b->endDate,
            .preferredTimeStart = storedTime(b->preferredTimeStart),
            .preferredTimeEnd = storedTime(b->preferredTimeEnd),
            .vehicleId = id(b->vehicleId),
            .notes = b->notes,
            .adminNotes = b->adminNotes};
}

} // namespace

// build has to come first: addScrollingForm and the connections below use the form and the address
// group it makes. The signals are connected after the fields have their start values, so a slot
// here meets a finished form.
ContainerBookingFormPage::ContainerBookingFormPage(std::shared_ptr<ContainerBookingFormCubit> cubit,
                                                   Router &router,
                                                   std::optional<ContainerBookingModel> booking,
                                                   QuickEntry quickEntry, MapSettings mapSettings,
                                                   QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_booking(std::move(booking)),
      m_quickEntry(std::move(quickEntry)), m_mapSettings(std::move(mapSettings))
{
    const QString title = m_booking ? u"Buchung bearbeiten"_s : u"Neue Buchung"_s;
    QVBoxLayout *layout = addFormPageBar(this, title, m_router);
    m_loading = new LoadingPanel;
    layout->addWidget(m_loading, 1);
    build(m_booking ? &*m_booking : nullptr);
    addScrollingForm(layout, m_form);
    // The scroll area is found by its type, so this lookup has to follow addScrollingForm, which
    // puts the form into it. render allows for a null result.
    m_scroll = findChild<QScrollArea *>();

    connect(m_cubit.get(), &CubitBase::changed, this, &ContainerBookingFormPage::render);
    connect(m_form, &Form::changed, this, [this](const QString &key) { fieldChanged(m_form->field(key)); });
    connect(m_address.location(), &LocationPickerField::valueChanged, this,
            [this] { m_address.location()->validate(); });
    // The cubit may have reached its state before this page connected to it, so the current state
    // is shown once by hand.
    render();
}

// Lays out the form from top to bottom and keeps pointers to the fields that other methods read or
// refill. The client, site and vehicle lists start without items and the two cards without lines;
// showLists and the methods it calls fill them. b is null for a new booking.
void ContainerBookingFormPage::build(const ContainerBookingModel *b)
{
    using V = ContainerBookingFormValues;
    m_binding = FormBinding<V>(startValues(b), {.spacing = 12});
    m_form = m_binding.form();
    QVBoxLayout *column = m_form->column();

    m_listsFailed = new ListsFailedBanner(u"Die Auswahllisten konnten nicht geladen werden."_s,
                                          [this] { launch(m_cubit->loadData()); });
    m_addClient = addButton(u"Neuen Kunden anlegen"_s);
    m_copyClient = textButton(u"Kundenadresse übernehmen"_s);
    m_addSite = addButton(u"Neue Baustelle anlegen"_s);
    m_copySite = textButton(u"Baustellenadresse übernehmen"_s);
    // Makes a choice field for an id. The codec is picked from the member's own type, so one
    // helper serves both the plain string of the client and the optional strings of the site and
    // vehicle.
    const auto id = [](auto member, const QString &key, const QString &label, const QString &icon) {
        return choiceField(member, key, {}, {.label = label, .prefixIcon = icon},
                           choiceCodec<std::remove_cvref_t<decltype(V{}.*member)>>());
    };
    // Client and site, each with its quick entry and its address copy.
    m_binding.place({
        m_listsFailed,
        sideBySide({id(&V::clientId, u"clientId"_s, u"Kunde"_s, u"person"_s)
                        .check(requiredValidator())
                        .into(&m_client),
                    FormItem<V>(m_addClient).stretch(0).align(Qt::AlignBottom)}),
        FormItem<V>(m_copyClient).align(Qt::AlignLeft),
        sideBySide({id(&V::constructionSiteId, u"constructionSiteId"_s, u"Baustelle (optional)"_s,
                       u"location_city"_s)
                        .into(&m_site),
                    FormItem<V>(m_addSite).stretch(0).align(Qt::AlignBottom)}),
        FormItem<V>(m_copySite).align(Qt::AlignLeft),
    });

    // The address is not among the values of m_binding: it is read through m_address, and submit
    // merges the two with putAddress. A new booking starts without a position and with an empty
    // address.
    m_address =
        AddressFields(m_form, m_mapSettings, {.heading = u"Lieferadresse"_s, .zeroIsNoPosition = true},
                      b ? std::optional(GeoPoint{b->latitude, b->longitude}) : std::nullopt,
                      b ? placeAddress(*b) : Address{});

    QList<DropdownItem> types;
    // The item's value is the wire string and its label the display name with the volume, so the
    // wording can change without touching what is stored.
    for (ContainerStructureType type : enumValues<ContainerStructureType>())
        types.append({wireString(type), u"%1 (%2 m³)"_s.arg(displayName(type)).arg(containerVolume(type))});
    m_availabilityFailed = new ListsFailedBanner(u"Die Touren des Tages konnten nicht gelesen werden."_s,
                                                 [this] { lookUpDay(); });
    m_tourCard = card(&m_tourLines);
    m_priceCard = card(&m_priceLines);
    m_binding.place({
        heading(u"Auftragstyp"_s),
        segmentField(&V::transportAction, u"transportAction"_s, enumChoices<ContainerTransportAction>())
            .into(&m_action),
        choiceField(&V::requestedContainerType, u"requestedContainerType"_s, types,
                    {.label = u"Containertyp"_s, .prefixIcon = u"view_in_ar"_s})
            .into(&m_type),
        choiceField(&V::wasteType, u"wasteType"_s, enumChoices<WasteType>(),
                    {.label = u"Abfallart"_s, .prefixIcon = u"delete_outline"_s}),

        heading(u"Zeitraum"_s),
        sideBySide({dateField(&V::startDate, u"startDate"_s, {.label = u"Startdatum"_s, .clearable = false})
                        .check(requiredValidator())
                        .into(&m_start),
                    dateField(&V::endDate, u"endDate"_s, {.label = u"Enddatum"_s, .clearable = false})
                        .check(requiredValidator())
                        .check([this](const QVariant &value) -> std::optional<QString> {
                            // With a start of 10 June, an end of 9 June is refused and an end of
                            // 10 June passes, so a booking may last a single day. Without a valid
                            // start there is nothing to compare with, and the start field's own
                            // required check reports that.
                            const QDate first = m_start->date();
                            if (first.isValid() && value.toDate() < first)
                                return kEndBeforeStart;
                            return std::nullopt;
                        })
                        .into(&m_end)}),
        heading(u"Zeitfenster"_s, HeadingWeight::Plain, u"titleSmall"_s),
        sideBySide({timeField(&V::preferredTimeStart, u"timeStart"_s, u"Von (Uhrzeit)"_s),
                    timeField(&V::preferredTimeEnd, u"timeEnd"_s, u"Bis (Uhrzeit)"_s)}),

        heading(u"Disposition"_s),
        id(&V::vehicleId, u"vehicleId"_s, u"Fahrzeug auswählen"_s, u"local_shipping"_s).into(&m_vehicle),
        m_availabilityFailed,
        m_tourCard,
        m_priceCard,

        heading(u"Notizen"_s),
        textField(&V::notes, u"notes"_s, {.label = u"Notizen"_s, .multiLine = true, .lines = 3}),
        textField(&V::adminNotes, u"adminNotes"_s,
                  {.label = u"Interne Notizen"_s, .multiLine = true, .lines = 3}),
    });

    m_save = new BusyButton(u"Speichern"_s);
    m_save->setProperty("variant", u"filled"_s);
    m_saveQuotation = new QPushButton;
    m_saveOrder = new QPushButton;
    for (const auto &[button, text] : {std::pair{m_saveQuotation, u"Speichern & Angebot"_s},
                                       std::pair{m_saveOrder, u"Speichern & Auftragsbestätigung"_s}}) {
        // Qt reads a single & in a button's text as the mark of a shortcut key and does not draw
        // it, so the visible text goes through withoutMnemonic. The accessible name keeps the text
        // as written.
        button->setText(withoutMnemonic(text));
        button->setProperty("variant", u"outlined"_s);
        button->setAccessibleName(text);
    }
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addWidget(m_saveQuotation);
    column->addWidget(m_saveOrder);
    column->addStretch();

    connect(m_save, &QPushButton::clicked, this, [this] { submit(SaveAction::save); });
    connect(m_saveQuotation, &QPushButton::clicked, this, [this] { submit(SaveAction::saveAndQuotation); });
    connect(m_saveOrder, &QPushButton::clicked, this,
            [this] { submit(SaveAction::saveAndOrderConfirmation); });
    connect(m_copyClient, &QPushButton::clicked, this, &ContainerBookingFormPage::copyClientAddress);
    connect(m_copySite, &QPushButton::clicked, this, &ContainerBookingFormPage::copySiteAddress);
    connect(m_addClient, &QToolButton::clicked, this, [this] { launch(addClient()); });
    connect(m_addSite, &QToolButton::clicked, this, [this] { launch(addSite()); });
}

// Brings the page in line with the cubit's state. Loading and the initial state show the panel,
// success closes the page, an error is told apart by m_saving, and Ready refills the lists. It can
// run many times for one booking, so each branch must bear being repeated.
void ContainerBookingFormPage::render()
{
    const auto &state = m_cubit->state();
    const bool loading = std::holds_alternative<ContainerBookingFormLoading>(state) ||
                         std::holds_alternative<ContainerBookingFormInitial>(state);
    m_loading->setVisible(loading);
    // The form is hidden on success too, so it can't be edited or saved again in the moment before
    // the page closes.
    if (m_scroll)
        m_scroll->setVisible(!loading && !std::holds_alternative<ContainerBookingFormSuccess>(state));

    if (std::holds_alternative<ContainerBookingFormSuccess>(state)) {
        // Copied out of the state, because the booking is still needed after the pop, when the
        // page and its hold on the cubit may be gone.
        const std::optional<ContainerBookingModel> saved =
            std::get<ContainerBookingFormSuccess>(state).booking;
        Notices::show(this, u"Buchung gespeichert"_s);
        // The action and the router are taken into locals for the same reason: past the pop, no
        // member of this page may be touched.
        const SaveAction action = m_lastAction;
        Router &router = m_router;
        // If the user has already gone elsewhere, the late success must not pop a page that isn't
        // this one, nor open an order form.
        if (!router.isShown(this))
            return;
        router.pop(true);
        // The booking is present when submit asked the cubit to return it, which it does for the
        // two actions that go on to a document. The order form is pushed after the pop, so it
        // takes this page's place and going back doesn't lead to the finished form.
        if (action != SaveAction::save && saved) {
            NewOrderPayload payload;
            payload.sourceType = OfferSourceType::containerBooking;
            payload.source = *saved;
            payload.documentType = action == SaveAction::saveAndQuotation ? DocumentType::quotation
                                                                          : DocumentType::orderConfirmation;
            router.push(paths::orders.create(), payload);
        }
        return;
    }
    if (const auto *error = std::get_if<ContainerBookingFormError>(&state)) {
        const QString text = pb::errorText(error->message);
        // The same error state stands for a refused save and a failed load; m_saving, set by
        // submit, tells which. After a refused save the lists and the user's entries are left as
        // they are.
        if (m_saving) {
            m_saving = false;
            Notices::show(this, text); // a refused save; the holder goes back to Ready
        } else {
            // The load failed: the form stays, with what the booking itself holds as choices.
            m_listsFailed->setText(u"Die Auswahllisten konnten nicht geladen werden: %1"_s.arg(text));
            m_listsFailed->show();
            showLists();
        }
        setBusy(false);
        return;
    }
    if (const auto *ready = std::get_if<ContainerBookingFormReady>(&state)) {
        m_listsFailed->hide();
        // While the save is running the cubit can report Ready with isSubmitting set. Clearing the
        // flag then would make a following refusal look like a failed load and swap the full lists
        // for the booking's own entries.
        if (!ready->isSubmitting)
            m_saving = false;
        setBusy(ready->isSubmitting);
        showLists();
    }
}

// Called with true for a Ready state that is submitting. An error or a settled Ready calls it with
// false, which gives the form back to the user.
void ContainerBookingFormPage::setBusy(bool busy)
{
    m_form->setEnabled(!busy);
    m_save->setBusy(busy);
    for (QWidget *w : std::initializer_list<QWidget *>{m_saveQuotation, m_saveOrder, m_addClient, m_addSite,
                                                       m_copyClient, m_copySite})
        w->setEnabled(!busy);
}

// Refills the choices from the Ready state, or from the booking itself when there is none.
// Vehicles and previews follow because they depend on the same state.
void ContainerBookingFormPage::showLists()
{
    const auto *ready = std::get_if<ContainerBookingFormReady>(&m_cubit->state());
    QList<DropdownItem> clients;
    // The first row has a null value, so choosing it clears the site. The client list has no such
    // row, as a client is required.
    QList<DropdownItem> sites{{QVariant(), u"- Keine Baustelle -"_s}};
    if (ready) {
        for (const auto &client : ready->clients)
            clients.append({client.id, client.displayName()});
        for (const auto &site : ready->constructionSites)
            sites.append({site.id, site.nickname});
    } else if (m_booking) {
        // Without the lists the booking's own client and site stay choices, so a save keeps them.
        if (m_booking->client)
            clients.append({m_booking->clientId, m_booking->client->displayName()});
        if (m_booking->constructionSite)
            sites.append({m_booking->constructionSiteId, m_booking->constructionSite->nickname});
    }
    m_client->setItems(std::move(clients));
    m_site->setItems(std::move(sites));
    showVehicles();
    showPreviews();
}

// Lists the vehicles that can carry the chosen container type and marks those already booked on
// the start date. Busy vehicles are marked, not left out. It runs again when the type, the start
// date or the cubit's state changes.
void ContainerBookingFormPage::showVehicles()
{
    const auto *ready = std::get_if<ContainerBookingFormReady>(&m_cubit->state());
    const ContainerBookingFormValues values = m_binding.read();
    const ContainerStructureType type = values.requestedContainerType;
    const QDate day = values.startDate;
    QList<DropdownItem> items{{QVariant(), u"- Kein Fahrzeug -"_s}};
    QList<int> busyRows;
    if (ready) {
        // The marks belong to the day they were looked up for. After the start date changes, the
        // old ones are dropped at once and new ones appear when the answer for that day arrives.
        const bool marksForDay = ready->busyDay.isValid() && ready->busyDay == day;
        for (const auto &vehicle : ready->vehicles) {
            if (!vehicle.canHandleContainerType(type))
                continue;
            const bool busy = marksForDay && ready->busyVehicleIds.contains(vehicle.id);
            // The size before the append is the row the vehicle will get. With row 0 for "no
            // vehicle", a first vehicle that fits, a second that doesn't and a third that is busy,
            // the third lands in row 2.
            if (busy)
                busyRows.append(int(items.size()));
            items.append({vehicle.id, busy ? vehicle.nickname + u" (belegt)"_s : vehicle.nickname});
        }
        // A failed lookup is reported only while the form still shows the day it was made for. The
        // banner's button calls lookUpDay again.
        const bool failed = ready->availabilityError && ready->busyDay == day;
        m_availabilityFailed->setVisible(failed);
        if (failed)
            m_availabilityFailed->setText(u"Die Touren des Tages konnten nicht gelesen werden: %1"_s.arg(
                pb::errorText(*ready->availabilityError)));
    } else {
        m_availabilityFailed->hide();
        // Without the lists the booking's own vehicle stays a choice, whatever its container type.
        if (m_booking && m_booking->vehicle)
            items.append({m_booking->vehicleId, m_booking->vehicle->nickname});
    }
    m_vehicle->setItems(std::move(items));
    // The colour is set after setItems because the rows don't exist before it. If the model is of
    // another class the cast gives null and the "(belegt)" in the text is the only mark.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_vehicle->comboBox()->model()))
        for (int row : busyRows)
            if (QStandardItem *item = model->item(row))
                item->setForeground(AppTheme::scheme().error);
}

// Rebuilds both cards from the form's current values and the last Ready state, and offers an
// address copy only where a client or site is chosen. ready is null in other states, which both
// card methods accept.
void ContainerBookingFormPage::showPreviews()
{
    const auto *ready = std::get_if<ContainerBookingFormReady>(&m_cubit->state());
    showTourPreview(ready);
    showPricePreview(ready);
    const ContainerBookingFormValues values = m_binding.read();
    m_copyClient->setVisible(!values.clientId.isEmpty());
    m_copySite->setVisible(values.constructionSiteId.has_value());
}

// Shows the stops of the chosen vehicle on the start date, or the reason they couldn't be loaded
// with a retry. The card is hidden when no vehicle is chosen, when the answer is outstanding and
// when the vehicle has no tours that day.
void ContainerBookingFormPage::showTourPreview(const ContainerBookingFormReady *ready)
{
    clearLines(m_tourLines);
    const ContainerBookingFormValues values = m_binding.read();
    const QString vehicleId = values.vehicleId.value_or(QString());
    const QDate day = values.startDate;
    // Only the answer to what the form asks now: a late one for another vehicle or day is not shown.
    const bool answered = ready && !vehicleId.isEmpty() && ready->vehicleToursVehicleId == vehicleId &&
                          ready->vehicleToursDay == day;
    if (!answered || (!ready->vehicleToursError && ready->vehicleTours.isEmpty())) {
        m_tourCard->hide();
        return;
    }
    m_tourLines->addWidget(heading(u"Tourstopps des Fahrzeugs"_s, HeadingWeight::Plain, u"titleSmall"_s));
    if (ready->vehicleToursError) {
        m_tourLines->addWidget(textLabel(u"Die Tourstopps konnten nicht geladen werden: %1"_s.arg(
                                             pb::errorText(*ready->vehicleToursError)),
                                         "errorText"));
        auto *retry = textButton(u"Erneut versuchen"_s);
        connect(retry, &QPushButton::clicked, this, &ContainerBookingFormPage::lookUpVehicleTours);
        m_tourLines->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        const ColorScheme &scheme = AppTheme::scheme();
        for (const auto &stop : tourPreviewLines(ready->vehicleTours)) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *status = new QLabel;
            status->setPixmap(Icons::pixmap(stop.completed ? u"check_circle"_s : u"radio_button_unchecked"_s,
                                            stop.completed ? scheme.primary : scheme.onSurfaceVariant, 20,
                                            IconStyle::Filled));
            status->setAccessibleName(stop.completed ? u"Erledigt"_s : u"Offen"_s);
            auto *direction = new QLabel;
            // Bringing a container shows the arrow down; the other step actions share the arrow
            // up.
            const bool brings = stop.action == TourStepAction::containerBringen;
            direction->setPixmap(Icons::pixmap(brings ? u"arrow_downward"_s : u"arrow_upward"_s,
                                               scheme.onSurfaceVariant, 20, IconStyle::Filled));
            row->addWidget(status);
            row->addWidget(direction);
            row->addWidget(textLabel(stop.text), 1);
            m_tourLines->addLayout(row);
        }
    }
    m_tourCard->show();
}

// Unlike the tour card, this one stays in view: it holds the prices, an error with a retry, or a
// line saying there are none. The price is worked out here from lists the cubit already has, so it
// can follow each edit without a request.
void ContainerBookingFormPage::showPricePreview(const ContainerBookingFormReady *ready)
{
    clearLines(m_priceLines);
    m_priceLines->addWidget(heading(u"Preisvorschau"_s, HeadingWeight::Plain, u"titleSmall"_s));
    if (ready && ready->pricesError) {
        m_priceLines->addWidget(textLabel(
            u"Die Preise konnten nicht geladen werden: %1"_s.arg(pb::errorText(*ready->pricesError)),
            "errorText"));
        auto *retry = textButton(u"Erneut versuchen"_s);
        connect(retry, &QPushButton::clicked, this, [this] { launch(m_cubit->reloadPrices()); });
        m_priceLines->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const ContainerBookingFormValues values = m_binding.read();
    const Address place = m_address.read();
    BookingPriceInput input;
    input.postalCode = place.postalCode;
    input.city = place.city;
    input.ortsteil = place.ortsteil;
    input.containerType = values.requestedContainerType;
    input.action = values.transportAction;
    input.vehicleId = values.vehicleId.value_or(QString());
    // Without a Ready state there are no price lists to search, so the result is set to NoPricing
    // and ends in the last branch below.
    const BookingPricePreview preview =
        ready ? bookingPricePreview(input, ready->locationPrices, ready->vehicles)
              : BookingPricePreview(NoPricing{});
    if (const auto *priced = std::get_if<LocationPricing>(&preview)) {
        m_priceLines->addWidget(priceRow(u"Transportpreis"_s, priced->price));
        m_priceLines->addWidget(priceRow(u"Maut"_s, priced->toll));
        m_priceLines->addWidget(new Divider);
        m_priceLines->addWidget(priceRow(u"Gesamt"_s, priced->total(), true));
    } else if (const auto *hourly = std::get_if<HourlyPricing>(&preview)) {
        auto *badge = new QLabel(u"Stundenbasiert — Preise nach Aufwand"_s);
        badge->setProperty("badge", u"tertiary"_s);
        m_priceLines->addWidget(badge, 0, Qt::AlignLeft);
        m_priceLines->addWidget(priceRow(u"Stundenpreis"_s, hourly->hourlyRate));
        // The toll per kilometre gets a row only when it is above zero, so a missing rate isn't
        // shown as a price of 0.
        if (hourly->mautPerKm > 0)
            m_priceLines->addWidget(priceRow(u"Maut/km"_s, hourly->mautPerKm));
    } else {
        auto *none = textLabel(u"Keine Preise für diesen Standort hinterlegt"_s, "muted");
        none->setProperty("italic", true);
        m_priceLines->addWidget(none);
    }
}

QStringList ContainerBookingFormPage::tourPreviewTexts() const
{
    // labelTexts judges visibility below its root and doesn't notice that the root is hidden, so
    // the card itself is checked here.
    return m_tourCard->isHidden() ? QStringList() : labelTexts(m_tourCard);
}

// Empty until showPreviews has filled the card for the first time, which doesn't happen while the
// lists are loading.
QStringList ContainerBookingFormPage::pricePreviewTexts() const
{
    return labelTexts(m_priceCard);
}

// Starts the lookups that depend on the changed field, checks the dates again and refreshes what
// is shown. The previews are rebuilt after a change to whichever field, since the address, type,
// action and vehicle all feed the price.
void ContainerBookingFormPage::fieldChanged(const FormField *field)
{
    const ContainerBookingFormValues values = m_binding.read();
    if (field == m_start) {
        lookUpDay();
        if (values.vehicleId)
            lookUpVehicleTours();
        // Moving the start can cure an end date that was refused: with the end on 9 June, a start
        // moved from 10 to 8 June removes the message. An end without a message is left alone
        // here.
        if (!m_end->errorText().isEmpty())
            m_end->validate();
    } else if (field == m_vehicle) {
        if (values.vehicleId && values.startDate.isValid())
            lookUpVehicleTours();
    } else if (field == m_end) {
        m_end->validate(); // an end before the start is refused at once
    }
    // The type decides which vehicles are listed, and the start date whether the marks still
    // apply.
    if (field == m_type || field == m_start)
        showVehicles();
    showPreviews();
}

// Also the retry of the availability banner. The answer arrives through the cubit's state, so
// nothing is returned; an invalid date asks nothing.
void ContainerBookingFormPage::lookUpDay()
{
    const QDate day = m_binding.read().startDate;
    if (day.isValid())
        launch(m_cubit->checkAvailability(day));
}

// The retry button calls this directly, so the vehicle and date are checked here again and not
// just in fieldChanged. showTourPreview compares the answer with the form, so a late one for an
// earlier choice does no harm.
void ContainerBookingFormPage::lookUpVehicleTours()
{
    const ContainerBookingFormValues values = m_binding.read();
    if (values.vehicleId && values.startDate.isValid())
        launch(m_cubit->loadVehicleTours(*values.vehicleId, values.startDate));
}

// Looks the chosen client up in the loaded list and copies the address with its house number.
// Nothing happens when the lists aren't loaded or the id isn't in them, as with a booking's own
// client shown after a failed load.
void ContainerBookingFormPage::copyClientAddress()
{
    const auto *ready = std::get_if<ContainerBookingFormReady>(&m_cubit->state());
    if (!ready)
        return;
    const QString id = m_binding.read().clientId;
    const auto client = std::find_if(ready->clients.cbegin(), ready->clients.cend(),
                                     [&](const ClientModel &c) { return c.id == id; });
    if (client == ready->clients.cend())
        return;
    copyAddress(*client, true, u"Kundenadresse übernommen"_s);
}

void ContainerBookingFormPage::copySiteAddress()
{
    const auto *ready = std::get_if<ContainerBookingFormReady>(&m_cubit->state());
    if (!ready)
        return;
    const QString id = m_binding.read().constructionSiteId.value_or(QString());
    const auto site = std::find_if(ready->constructionSites.cbegin(), ready->constructionSites.cend(),
                                   [&](const ConstructionSiteModel &s) { return s.id == id; });
    if (site == ready->constructionSites.cend())
        return;
    copyAddress(*site, false, u"Baustellenadresse übernommen"_s); // a site's street alone
}

// Overwrites the address fields with the given address and tells the user. Postal code, city and
// ortsteil decide the price, so the previews are refreshed afterwards.
void ContainerBookingFormPage::copyAddress(const Address &address, bool withHouseNumber,
                                           const QString &notice)
{
    m_address.fill(address, withHouseNumber); // 0/0 leaves the picker empty rather than in the sea
    Notices::show(this, notice, NoticeKind::Info, 2000);
    showPreviews();
}

// Opens the quick entry sheet and selects the client it returns. An empty result, or a page that
// has gone meanwhile, ends the coroutine before a member is touched. The cubit gets the client
// before the field does, so the new id is known to the lists when it is selected.
QCoro::Task<> ContainerBookingFormPage::addClient()
{
    QPointer<ContainerBookingFormPage> self(this); // the page may go while the sheet is open
    // no temporaries in the co_await: g++ 12 frees them twice
    auto pending = showCreateClientSheet(this, m_quickEntry.clientForm(), m_mapSettings);
    const auto client = co_await pending;
    if (!client || !self)
        co_return;
    m_cubit->addClient(*client);
    m_client->setValue(client->id);
    showPreviews();
}

QCoro::Task<> ContainerBookingFormPage::addSite()
{
    QPointer<ContainerBookingFormPage> self(this);
    // The client is read before the sheet opens, so the new site is tied to the client chosen at
    // that moment; without one the sheet gets no client.
    const QString clientId = m_binding.read().clientId;
    const std::optional<QString> forClient =
        clientId.isEmpty() ? std::nullopt : std::optional<QString>(clientId);
    // no temporaries in the co_await: g++ 12 frees them twice (the client's id lost a reference)
    auto pending = showCreateSiteSheet(this, m_quickEntry.siteForm(), forClient, m_mapSettings);
    const auto site = co_await pending;
    if (!site || !self)
        co_return;
    m_cubit->addConstructionSite(*site);
    m_site->setValue(site->id);
    showPreviews();
}

// Connects the notice for failed filings once per page. A second connection after a repeated save
// would show the same failure twice.
void ContainerBookingFormPage::followFilings()
{
    if (m_watchingFilings)
        return;
    m_watchingFilings = true;
    // The filing ends after the page has gone: its failure is told in the window.
    QPointer<QWidget> window = this->window();
    // The window is the receiver, not the page, so the connection outlives the page and ends with
    // the window.
    connect(m_cubit.get(), &ContainerBookingFormCubit::filingFailed, window,
            [window](const QString &message) {
                if (window)
                    Notices::show(window, u"Tourplanung fehlgeschlagen: %1"_s.arg(pb::errorText(message)),
                                  NoticeKind::Error);
            });
}

// Sends the form to the cubit, as an update when the page was opened with a booking and as a new
// one otherwise. An address group that doesn't validate stops it before anything is recorded. The
// outcome arrives as a state in render.
void ContainerBookingFormPage::submit(SaveAction action)
{
    if (!m_address.validate())
        return;
    // The success state doesn't say which button was pressed, so render reads it from here.
    m_lastAction = action;
    ContainerBookingFormValues values = m_binding.read();
    putAddress(values, m_address.read());
    const bool returnBooking = action != SaveAction::save;
    // The notice is connected and m_saving set before the write starts, so a failure that comes
    // back quickly is already heard and read as a refused save.
    followFilings();
    m_saving = true;
    if (m_booking)
        launch(m_cubit->updateBooking(m_booking->id, std::move(values), returnBooking));
    else
        launch(m_cubit->createBooking(std::move(values), returnBooking));
}
