/*
 * Builds the editor for one stop and writes each field change straight into the draft step it
 * points to. Moving and removing are not done here: the buttons emit signals with the row's index,
 * and dragging the badge starts a drag that carries the same index as MIME data. The index and
 * badge number are fixed at construction, so after a change of order the rows have to be made
 * anew. The draft step is held by plain pointer and must outlive the row's edits.
 */
#include "features/tours/presentation/pages/tour_step_row.h"

#include "core/utils/number_format.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/form/dropdown_form_field.h"
#include "core/widgets/form/text_form_field.h"
#include "features/tours/domain/tour_pricing.h"
#include "features/tours/presentation/cubits/tour_form_cubit.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const char *const tourStepMimeType = "application/x-brantel-tour-step";

namespace
{

// "3.0", "2.5": the shortest form with a point; the field takes a comma all the same.
QString hoursText(const std::optional<double> &hours)
{
    // No estimate gives an empty field, which differs from an estimate of zero.
    return hours ? formatShortest(*hours) : QString();
}

} // namespace

// The lists are read only while the dropdowns are being filled and are not kept; step is kept and
// written to later.
TourStepRow::TourStepRow(int index, TourStepDraft *step, const TourFormInitial *lists, QWidget *parent)
    : QFrame(parent), m_index(index), m_step(step)
{
    setProperty("card", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 4, 12);
    row->setSpacing(8);

    auto *place = new QVBoxLayout;
    place->setSpacing(0);
    m_up = makeIconButton(u"keyboard_arrow_up"_s, u"Nach oben"_s, this);
    m_badge = new QToolButton(this);
    m_badge->setProperty("stepBadge", true);
    m_badge->setText(QString::number(index + 1));
    m_badge->setToolTip(u"Ziehen zum Verschieben"_s);
    m_badge->setAccessibleName(u"Stopp %1"_s.arg(index + 1));
    m_badge->setCursor(Qt::OpenHandCursor);
    // The badge is a button of its own, so its mouse events reach this row only through the
    // filter.
    m_badge->installEventFilter(this);
    m_down = makeIconButton(u"keyboard_arrow_down"_s, u"Nach unten"_s, this);
    place->addWidget(m_up, 0, Qt::AlignHCenter);
    place->addWidget(m_badge, 0, Qt::AlignHCenter);
    place->addWidget(m_down, 0, Qt::AlignHCenter);
    row->addLayout(place);
    connect(m_up, &QToolButton::clicked, this, [this] { Q_EMIT moveRequested(m_index, m_index - 1); });
    // Slots are the gaps between stops, with slot n above stop n. For the row at index 1, slot 2
    // is the gap right below itself and would leave it in place; slot 3 lies below the next stop
    // and moves it down by one. Moving up needs only the gap above the previous stop, index - 1.
    connect(m_down, &QToolButton::clicked, this, [this] { Q_EMIT moveRequested(m_index, m_index + 2); });

    auto *fields = new QGridLayout;
    fields->setSpacing(8);
    QList<DropdownItem> sites;
    for (const auto &site : lists->sites)
        sites.append({site.id, site.nickname});
    m_site = new DropdownFormField(u"site"_s, sites, {.label = u"Baustelle"_s});
    m_site->setValue(step->values.siteId);
    fields->addWidget(m_site, 0, 0, 1, 2);

    m_action = new DropdownFormField(u"action"_s,
                                     {{wireString(TourStepAction::containerBringen), u"Container bringen"_s},
                                      {wireString(TourStepAction::containerHolen), u"Container holen"_s}},
                                     {.label = u"Aktion"_s});
    m_action->setValue(wireString(step->values.action));
    m_action->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its texts stay whole
    fields->addWidget(m_action, 1, 0);

    // The entry with the empty id stands for "no container". An unset containerId is mapped to it
    // when the value is set below, and the change handler maps it back to nullopt, so the draft
    // does not store an empty id.
    QList<DropdownItem> containers{{u""_s, u"Kein Container"_s}};
    for (const auto &container : lists->containers)
        containers.append({container.id, container.identifier});
    m_container = new DropdownFormField(u"container"_s, containers, {.label = u"Container"_s});
    m_container->setValue(step->values.containerId.value_or(QString()));
    fields->addWidget(m_container, 1, 1, 1, 2);

    m_hours = new TextFormField(
        u"hours"_s, {.label = u"Stunden"_s, .suffixText = u"h"_s, .inputHints = Qt::ImhFormattedNumbersOnly});
    m_hours->setValue(hoursText(step->values.estimatedHours));
    m_hours->setFixedWidth(96);
    fields->addWidget(m_hours, 0, 2);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    row->addLayout(fields, 1);

    m_remove = makeIconButton(u"delete_outline"_s, u"Stopp entfernen"_s, this);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    connect(m_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(m_index); });

    // The handlers are connected after all initial values are set, so filling the fields cannot
    // write back into the draft.
    connect(m_site, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_step->values.siteId = value.toString(); });
    connect(m_action, &FormField::valueChanged, this, [this](const QVariant &value) {
        m_step->values.action = fromString<TourStepAction>(value.toString());
    });
    connect(m_container, &FormField::valueChanged, this, [this](const QVariant &value) {
        const QString id = value.toString();
        m_step->values.containerId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    // The draft holds the number parsed from the text, not the text itself, and is updated on each
    // change.
    connect(m_hours, &FormField::valueChanged, this, [this](const QVariant &value) {
        m_step->values.estimatedHours = estimatedHoursFromText(value.toString());
    });
}

// Turns a press and pull on the badge into a drag. A disabled badge starts none, and events other
// than the drag itself pass to the base class, so the button still sees its presses.
bool TourStepRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_badge || !m_badge->isEnabled())
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Kept in badge coordinates, the same system the move events below report in.
        m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // A drag begins only once the pointer has travelled the platform's start distance, which
        // keeps a shaky click from becoming one. From (10, 10) to (14, 17) the travel is 4 + 7 =
        // 11.
        if ((move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            auto *mime = new QMimeData;
            // The index travels as decimal text, so the row at index 2 sends "2"; the receiver has
            // to parse it the same way.
            mime->setData(QString::fromLatin1(tourStepMimeType), QByteArray::number(m_index));
            auto *drag = new QDrag(m_badge);
            drag->setMimeData(mime);
            // The picture under the pointer is the whole row, although only the badge was grabbed.
            drag->setPixmap(grab());
            // This call returns only when the drag has ended, and events are handled meanwhile.
            // Nothing of the row is used after it.
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
