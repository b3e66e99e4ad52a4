/*
 * Asks which container a booking shall get and answers with the id of the picked one. The dialog
 * stacks four faces, namely spinner, error, nothing available and list, and the visible face is
 * itself the state that isLoading and showsNoContainer read. load asks the cubit for containers
 * and leads to showOffered or to the error face, whose retry starts load again. A generation
 * counter and a guarded pointer keep late answers from touching a newer lookup or a dialog that is
 * gone.
 */
#include "features/container_bookings/presentation/widgets/accept_booking_dialog.h"

#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/button_role.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/error_panel.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/progress_spinner.h"
#include "features/container_bookings/presentation/cubits/container_booking_list_cubit.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// Joins the type name, the volume in brackets and, if one is set, the waste type after a dash.
// Without a waste type the text ends at the closing bracket.
QString containerLine(const ContainerModel &container)
{
    QString text = displayName(container.containerType) + u" ("_s + container.volumeDisplay() + u')';
    if (container.wasteType)
        text += u" - "_s + displayName(*container.wasteType);
    return text;
}

} // namespace

QCoro::Task<std::optional<QString>>
AcceptBookingDialog::choose(QWidget *parent, ContainerBookingModel booking,
                            std::shared_ptr<ContainerBookingListCubit> cubit)
{
    // The answer is read through chosen(), so m_chosen has to be set before the dialog is
    // accepted.
    return awaitAnswer(new AcceptBookingDialog(parent, std::move(booking), std::move(cubit)),
                       &AcceptBookingDialog::chosen);
}

AcceptBookingDialog::AcceptBookingDialog(QWidget *parent, ContainerBookingModel booking,
                                         std::shared_ptr<ContainerBookingListCubit> cubit)
    : AnswerOnceDialog(parent), m_booking(std::move(booking)), m_cubit(std::move(cubit))
{
    QVBoxLayout *column = dialogColumn(this, u"Container auswählen"_s);
    column->setContentsMargins(24, 24, 24, 24); // roomier than the frame: the rows stand apart
    column->setSpacing(16);
    setAccessibleName(windowTitle());
    setWindowModality(Qt::WindowModal);

    m_faces = new QStackedWidget;
    m_loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(40), 0, Qt::AlignCenter);
    m_faces->addWidget(m_loading);

    // A retry is a whole new load with its own generation, not a continuation of the failed one.
    m_error = new ErrorPanel(QString(), [this] { launch(load()); });
    m_faces->addWidget(m_error);

    m_none = new QWidget;
    auto *noneLayout = new QVBoxLayout(m_none);
    noneLayout->setSpacing(8);
    auto *warning = new QLabel;
    warning->setPixmap(Icons::pixmap(u"warning"_s, StatusColors::orange, 48));
    noneLayout->addWidget(warning, 0, Qt::AlignHCenter);
    auto *noneTitle = new QLabel(u"Keine passenden Container verfügbar"_s);
    noneTitle->setAlignment(Qt::AlignCenter);
    noneTitle->setWordWrap(true);
    noneLayout->addWidget(noneTitle);
    // Reads m_booking and not the parameter, which was moved from in the initialiser list. The
    // text is set once, as the booking stays the same for the life of the dialog.
    m_noneText = new QLabel(u"Gesucht: "_s + m_booking.requestedContainerDescription());
    m_noneText->setProperty("muted", true);
    m_noneText->setAlignment(Qt::AlignCenter);
    m_noneText->setWordWrap(true);
    noneLayout->addWidget(m_noneText);
    m_faces->addWidget(m_none);

    m_list = new QWidget;
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_listTitle = new QLabel(u"Verfügbare Container (%1):"_s.arg(m_booking.requestedContainerDescription()));
    m_listTitle->setWordWrap(true);
    listLayout->addWidget(m_listTitle);
    auto *rowsBox = new QWidget;
    m_rows = new QVBoxLayout(rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    // The stretch stays behind the rows and pushes them to the top; showOffered inserts by index
    // to stay in front of it. Three rows take the places 0, 1 and 2, and the stretch moves to 3.
    m_rows->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rowsBox);
    listLayout->addWidget(scroll, 1);
    m_faces->addWidget(m_list);
    m_group = new QButtonGroup(this);
    // Picking one row unchecks the one before, so two signals arrive per change of choice; the
    // handler in showOffered ignores the unchecking.
    m_group->setExclusive(true);
    column->addWidget(m_faces, 1);

    const DialogButtons buttons = dialogButtons(new QPushButton(u"Annehmen"_s), ButtonRole::Approve);
    m_cancel = buttons.cancel;
    m_accept = buttons.confirm;
    m_cancel->setAccessibleName(m_cancel->text());
    m_accept->setAccessibleName(m_accept->text());
    // Stays off until a row is picked, so the dialog cannot be accepted through this button
    // without an id in m_chosen.
    m_accept->setEnabled(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(buttons.row);

    // 400 wide where the window has room; narrower windows get what they have.
    setMinimumWidth(qMin(448, parent ? parent->window()->width() : 448));
    // Has to come last: the task starts running inside this call and uses the faces, the button
    // group and the accept button, which must all exist by then.
    launch(load());
}

bool AcceptBookingDialog::isLoading() const
{
    return m_faces->currentWidget() == m_loading;
}

bool AcceptBookingDialog::showsNoContainer() const
{
    return m_faces->currentWidget() == m_none;
}

QString AcceptBookingDialog::noContainerText() const
{
    return m_noneText->text();
}

QStringList AcceptBookingDialog::offeredIdentifiers() const
{
    // These are the button texts as shown, that is after withoutMnemonic, while the accessible
    // names carry the plain identifier.
    QStringList identifiers;
    for (auto *button : m_group->buttons())
        identifiers.append(button->text());
    return identifiers;
}

// Going through click() runs the same toggled handler as a user's click, which sets m_chosen and
// enables the accept button. An id that is not offered changes nothing.
void AcceptBookingDialog::pick(const QString &containerId)
{
    for (auto *button : m_group->buttons())
        if (button->property("containerId").toString() == containerId)
            button->click();
}

QCoro::Task<> AcceptBookingDialog::load()
{
    QPointer<AcceptBookingDialog> self(this); // the dialog may close while the server answers
    // Each lookup takes the next number and is valid only while it is the newest. If lookup 1 is
    // still open when a retry starts lookup 2, the answer of 1 finds m_generation at 2 and is
    // dropped.
    const int generation = ++m_generation;
    // A local copy lives in the coroutine's frame, so the cubit stays alive until the lookup ends
    // even if the dialog is destroyed meanwhile.
    const auto cubit = m_cubit;
    m_faces->setCurrentWidget(m_loading);
    try {
        auto offered = co_await cubit->containersFor(m_booking);
        // The order matters: m_generation belongs to the dialog, so it may only be read after self
        // has shown that the dialog still exists.
        if (!self || generation != m_generation)
            co_return;
        showOffered(offered);
    } catch (const std::exception &error) {
        // The same check as after an answer: a failure of an outdated lookup must not cover the
        // result of a newer one.
        if (!self || generation != m_generation)
            co_return;
        m_error->setMessage(QString::fromUtf8(error.what()));
        m_faces->setCurrentWidget(m_error);
    }
}

void AcceptBookingDialog::showOffered(const QList<ContainerModel> &containers)
{
    // buttons() returns a list of its own, so removing from the group inside the loop is fine. The
    // buttons have to leave the group now, because their deletion is deferred and
    // offeredIdentifiers and pick would otherwise still find them.
    for (auto *button : m_group->buttons()) {
        m_group->removeButton(button);
        // The parent is the row widget that holds both the radio button and the line below it;
        // deleting only the button would leave the line standing.
        button->parentWidget()->deleteLater();
    }
    // An earlier pick may not be among the new containers, so the choice and the accept button go
    // back to their starting state.
    m_chosen.reset();
    m_accept->setEnabled(false);
    if (containers.isEmpty()) {
        m_faces->setCurrentWidget(m_none);
        return;
    }
    int at = 0;
    for (const auto &container : containers) {
        auto *row = new QWidget;
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(0);
        // A plain ampersand in a button text would be taken as a shortcut mark, hence
        // withoutMnemonic here and the unchanged identifier as accessible name.
        auto *radio = new QRadioButton(withoutMnemonic(container.identifier));
        // Ties the button to its container for pick(), which compares this property and not the
        // visible text.
        radio->setProperty("containerId", container.id);
        radio->setAccessibleName(container.identifier);
        radio->setAccessibleDescription(containerLine(container));
        rowLayout->addWidget(radio);
        auto *line = new QLabel(containerLine(container));
        line->setProperty("muted", true);
        line->setIndent(28);
        line->setWordWrap(true);
        rowLayout->addWidget(line);
        m_group->addButton(radio);
        const QString id = container.id;
        connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
            if (!on)
                return;
            m_chosen = id;
            m_accept->setEnabled(true);
        });
        // Counting from 0 puts new rows in the order of the list, ahead of the stretch and of old
        // rows that still wait for their deletion.
        m_rows->insertWidget(at++, row);
    }
    m_faces->setCurrentWidget(m_list);
}
