/*
 * Edits a tour as a draft: the form fields hold the tour's own values, while the stops live in the
 * draft and are shown as rows. Adding, removing or moving a stop changes the draft first and then
 * rebuilds the rows from it. The cubit supplies the lists to choose from and reports loading,
 * success or failure, which render turns into what the page shows. Saving validates the form,
 * copies its values into the draft and hands the draft to the cubit.
 */
#include "features/tours/presentation/pages/tour_form_page.h"

#include "core/router/router.h"
#include "core/state/launch.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/empty_panel.h"
#include "core/widgets/form/busy_button.h"
#include "core/widgets/form/date_form_field.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/form.h"
#include "core/widgets/form/form_binding.h"
#include "core/widgets/form/form_page_frame.h"
#include "core/widgets/form/save_outcome.h"
#include "core/widgets/form/text_form_field.h"
#include "core/widgets/heading.h"
#include "core/widgets/notices.h"
#include "features/tours/data/repositories/tour_repository.h"
#include "features/tours/presentation/cubits/tour_form_cubit.h"
#include "features/tours/presentation/pages/tour_step_row.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// An existing tour fills the draft and the fields; without one the draft is empty and the date
// starts at today.
TourFormPage::TourFormPage(std::shared_ptr<TourFormCubit> cubit, Router &router,
                           std::optional<TourModel> tour, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_router(router), m_tour(std::move(tour)),
      m_draft(std::make_shared<TourDraft>(m_tour ? TourDraft::of(*m_tour) : TourDraft{}))
{
    QVBoxLayout *layout = addFormPageBar(this, m_tour ? u"Tour bearbeiten"_s : u"Neue Tour"_s, m_router);
    setAcceptDrops(true);

    using V = TourFormValues;
    m_binding = FormBinding<V>(m_tour ? V{m_tour->vehicleId, m_tour->date, m_tour->status, m_tour->notes}
                                      : V{.date = QDate::currentDate()},
                               {.spacing = 12});
    m_form = m_binding.form();
    // The vehicle field starts without choices; render fills it from the cubit's lists.
    m_binding.place({
        choiceField(&V::vehicleId, u"vehicleId"_s, {},
                    {.label = u"Fahrzeug"_s, .prefixIcon = u"local_shipping"_s}, choiceCodec<QString>())
            .check(requiredValidator())
            .into(&m_vehicle),
        dateField(&V::date, u"date"_s, {.label = u"Datum"_s, .clearable = false}).check(requiredValidator()),
        choiceField(&V::status, u"status"_s,
                    {{wireString(TourStatus::geplant), u"Geplant"_s},
                     {wireString(TourStatus::aktiv), u"Aktiv"_s},
                     {wireString(TourStatus::abgeschlossen), u"Abgeschlossen"_s}},
                    {.label = u"Status"_s, .prefixIcon = u"flag"_s}),
    });

    auto *stopsHead = new QHBoxLayout;
    stopsHead->addWidget(heading(u"Tourstopps"_s, HeadingWeight::Bold), 1);
    m_add = makeIconButton(u"add"_s, u"Stopp hinzufügen"_s, this);
    stopsHead->addWidget(m_add);
    m_form->column()->addLayout(stopsHead);
    connect(m_add, &QToolButton::clicked, this, &TourFormPage::addStep);

    m_rowBox = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rowBox);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_form->column()->addWidget(m_rowBox);

    m_empty = new QFrame;
    m_empty->setProperty("card", true);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addWidget(new EmptyPanel(u"route"_s, u"Keine Stopps hinzugefügt"_s));
    auto *emptyAdd = new QPushButton(u"Stopp hinzufügen"_s);
    emptyAdd->setProperty("variant", u"text"_s);
    emptyLayout->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    connect(emptyAdd, &QPushButton::clicked, this, &TourFormPage::addStep);
    m_form->column()->addWidget(m_empty);

    m_binding.place({textField(&V::notes, u"notes"_s,
                               {.label = u"Notizen"_s, .prefixIcon = u"notes"_s, .multiLine = true})});

    m_form->column()->addStretch();
    addScrollingForm(layout, m_form);

    // stays in sight below the stops, however many there are
    m_save = new BusyButton(u"Speichern"_s);
    m_save->setProperty("variant", u"filled"_s);
    m_footer = addFixedFormButton(layout, m_save);
    connect(m_save, &QPushButton::clicked, this, &TourFormPage::save);

    // Connected before the load starts, so that no change is missed. The page is drawn once by
    // hand first, as the current state sends no signal.
    connect(m_cubit.get(), &CubitBase::changed, this, &TourFormPage::render);
    showRows();
    render();
    launch(m_cubit->loadData());
}

TourFormPage::~TourFormPage() = default;

void TourFormPage::addStep()
{
    // A new stop starts at the first site, so without one, as before the lists have arrived, none
    // can be added.
    const auto &sites = m_cubit->lists().sites;
    if (sites.isEmpty()) {
        Notices::show(this, u"Keine Baustellen verfügbar"_s);
        return;
    }
    TourStepFormValues values;
    values.siteId = sites.first().id;
    m_draft->steps.append(TourStepDraft{std::nullopt, values});
    // Puts the focus on the row just added, which is the last.
    showRows(int(m_draft->steps.size()) - 1);
}

void TourFormPage::removeStep(int index)
{
    m_draft->removeStep(index);
    // The rows behind the removed stop carry old indexes and pointers, so all are rebuilt.
    showRows();
}

// A slot is a gap between stops: 0 lies before the first, count after the last. Moving stop 1 to
// slot 3 gives place 2, because taking it out shifts the later ones up. Slots 1 and 2 leave it
// where it is.
void TourFormPage::moveToSlot(int from, int slot)
{
    const int count = int(m_draft->steps.size());
    if (from < 0 || from >= count || slot < 0 || slot > count)
        return;
    const int to = from < slot ? slot - 1 : slot;
    if (to == from)
        return;
    m_draft->steps.move(from, to);
    // keyboard moves keep the focus on the moved stop's button
    QWidget *focused = focusWidget();
    // 0 means the up button, 1 the badge and 2 the down button. This has to be found out before
    // showRows drops the old rows.
    int control = 0;
    if (from < m_rows.size()) {
        if (focused == m_rows.at(from)->downButton())
            control = 2;
        else if (focused == m_rows.at(from)->badge())
            control = 1;
        else if (focused == m_rows.at(from)->upButton())
            control = 0;
    }
    showRows(to, control);
}

void TourFormPage::showRows(int focusRow, int focusControl)
{
    // Deleted later, not at once, because this can run inside a signal of one of these very rows.
    for (TourStepRow *row : m_rows)
        row->deleteLater();
    m_rows.clear();
    const int count = int(m_draft->steps.size());
    const bool enabled = !std::holds_alternative<TourFormLoading>(m_cubit->state());
    for (int i = 0; i < count; ++i) {
        // The row gets its index and a pointer into the draft's list. Both can be wrong once the
        // list changes, so each change of the list must be followed by showRows.
        auto *row = new TourStepRow(i, &m_draft->steps[i], &m_cubit->lists(), m_rowBox);
        row->upButton()->setEnabled(i > 0);
        row->downButton()->setEnabled(i + 1 < count);
        row->setEnabled(enabled);
        connect(row, &TourStepRow::moveRequested, this, &TourFormPage::moveToSlot);
        connect(row, &TourStepRow::removeRequested, this, &TourFormPage::removeStep);
        m_rowLayout->addWidget(row);
        m_rows.append(row);
    }
    m_empty->setVisible(count == 0);
    m_rowBox->setVisible(count > 0);
    if (focusRow >= 0 && focusRow < m_rows.size()) {
        TourStepRow *row = m_rows.at(focusRow);
        QWidget *target = focusControl == 2   ? static_cast<QWidget *>(row->downButton())
                          : focusControl == 1 ? static_cast<QWidget *>(row->badge())
                                              : static_cast<QWidget *>(row->upButton());
        // A disabled button cannot take the focus: a stop moved to the top has no usable up
        // button, so its badge gets it.
        if (!target->isEnabled())
            target = row->badge();
        target->setFocus();
    }
}

void TourFormPage::render()
{
    const auto &state = m_cubit->state();
    QList<DropdownItem> vehicles;
    for (const auto &vehicle : m_cubit->lists().vehicles)
        vehicles.append({vehicle.id, vehicle.nickname});
    m_vehicle->setItems(vehicles);
    const bool saving = showSaveOutcome<TourFormLoading, TourFormSuccess, TourFormError>(
        this, m_router, m_form, m_save, state, u"Tour gespeichert"_s);
    if (!saving && std::holds_alternative<TourFormInitial>(state))
        showRows(); // the lists arrived: the rows offer them
    // Comes after a possible rebuild, so new rows are covered too.
    for (TourStepRow *row : m_rows)
        row->setEnabled(!saving);
    m_add->setEnabled(!saving);
}

void TourFormPage::save()
{
    // With an invalid field nothing is copied or sent.
    if (!m_form->validate())
        return;
    // Only the form's values are missing from the draft; the stops are already in it.
    m_draft->tour = m_binding.read();
    launch(m_cubit->save(m_draft));
}

// Counts the rows whose middle lies above y. With middles at 100, 160 and 220, a drop at 170 gives
// slot 2; without rows it is 0.
int TourFormPage::dropSlot(int y) const
{
    int slot = 0;
    for (TourStepRow *row : m_rows) {
        const QRect area(row->mapTo(this, QPoint(0, 0)), row->size());
        if (y > area.center().y())
            ++slot;
    }
    return slot;
}

void TourFormPage::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends no drop for a drag that was not accepted, so foreign content never reaches
    // dropEvent.
    if (event->mimeData()->hasFormat(QString::fromLatin1(tourStepMimeType)))
        event->acceptProposedAction();
}

void TourFormPage::dropEvent(QDropEvent *event)
{
    const QByteArray dragged = event->mimeData()->data(QString::fromLatin1(tourStepMimeType));
    bool ok = false;
    // The drag carries the stop's index as text. What is not a number ends here; a number out of
    // range is turned away by moveToSlot.
    const int from = dragged.toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    moveToSlot(from, dropSlot(event->position().toPoint().y()));
}
