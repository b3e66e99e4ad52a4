/*
 * Offers the machines that fit one rental as radio buttons and reports the chosen one by signal.
 * Each read runs as a coroutine: it shows the loading face, waits for the cubit and then ends in
 * the failure, empty or choices face. The visible face doubles as the dialog's state, which the
 * approve button, isLoading() and messageText() all read. Whatever changes the face, the choice or
 * the busy flag must therefore call followChoice() afterwards, or the approve button keeps a stale
 * state.
 */
#include "features/equipment_rentals/presentation/widgets/approve_rental_dialog.h"

#include "core/pocketbase/error_text.h"
#include "core/state/launch.h"
#include "core/theme/app_theme.h"
#include "core/theme/button_role.h"
#include "core/theme/icons.h"
#include "core/theme/status_colors.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/literal_text.h"
#include "core/widgets/progress_spinner.h"
#include "features/equipment_rentals/presentation/cubits/equipment_rental_list_cubit.h"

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

// The values are page indexes in m_faces, so their order must match the order of the addWidget
// calls in the constructor.
enum Face { Loading, Failure, Empty, Choices };

QLabel *wrapped(const QString &text, const QString &textStyle = u"bodyMedium"_s)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("textStyle", textStyle);
    return label;
}

} // namespace

ApproveRentalDialog::ApproveRentalDialog(EquipmentRentalModel rental,
                                         std::shared_ptr<EquipmentRentalListCubit> cubit, QWidget *parent)
    : QDialog(parent), m_rental(std::move(rental)), m_cubit(std::move(cubit))
{
    QVBoxLayout *column = dialogColumn(this, u"Gerät auswählen"_s);
    column->setSpacing(16); // roomier than the frame: the faces stand apart from the buttons
    setAccessibleName(windowTitle());
    setModal(true);

    // Taken once, because the rental does not change while the dialog lives; the empty and the
    // choices face both name it.
    const QString category = displayName(m_rental.requestedCategory);
    m_faces = new QStackedWidget;
    m_faces->setMinimumWidth(360);
    resize(440, sizeHint().height());

    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    m_faces->addWidget(loading);

    auto *failure = new QWidget;
    auto *failureColumn = new QVBoxLayout(failure);
    auto *failureIcon = new QLabel;
    failureIcon->setPixmap(Icons::pixmap(u"error_outline"_s, AppTheme::scheme().error, 48));
    failureColumn->addWidget(failureIcon, 0, Qt::AlignCenter);
    m_failureText = wrapped(QString());
    failureColumn->addWidget(m_failureText);
    m_retry = new QPushButton(u"Erneut versuchen"_s);
    m_retry->setProperty("variant", u"outlined"_s);
    failureColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    connect(m_retry, &QPushButton::clicked, this, &ApproveRentalDialog::reload);
    m_faces->addWidget(failure);

    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    auto *warning = new QLabel;
    warning->setPixmap(Icons::pixmap(u"warning"_s, StatusColors::orange, 48));
    emptyColumn->addWidget(warning, 0, Qt::AlignCenter);
    m_emptyText = wrapped(u"Keine passenden Geräte verfügbar"_s, u"titleMedium"_s);
    emptyColumn->addWidget(m_emptyText);
    auto *sought = wrapped(u"Gesucht: "_s + category, u"bodySmall"_s);
    sought->setProperty("muted", true);
    emptyColumn->addWidget(sought);
    m_faces->addWidget(empty);

    auto *choices = new QWidget;
    auto *choicesColumn = new QVBoxLayout(choices);
    choicesColumn->setContentsMargins(0, 0, 0, 0);
    auto *offered = new QLabel(u"Verfügbare Geräte ("_s + category + u"):"_s);
    offered->setProperty("textStyle", u"bodySmall"_s);
    choicesColumn->addWidget(offered);
    auto *list = new QWidget;
    m_choiceColumn = new QVBoxLayout(list);
    m_choiceColumn->setContentsMargins(0, 0, 0, 0);
    m_choiceColumn->setSpacing(4);
    // The stretch stays the last item and pushes the choices to the top; showChoices() inserts in
    // front of it.
    m_choiceColumn->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setMinimumHeight(160);
    choicesColumn->addWidget(scroll, 1);
    m_faces->addWidget(choices);
    column->addWidget(m_faces, 1);

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::buttonToggled, this, [this] { followChoice(); });

    const DialogButtons buttons = dialogButtons(new QPushButton(u"Genehmigen"_s), ButtonRole::Approve);
    m_cancel = buttons.cancel;
    m_approve = buttons.confirm;
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_approve, &QPushButton::clicked, this, [this] {
        // The position of the button in m_choices is also the position of its machine in m_items.
        // With nothing checked the lookup gives -1 and the click does nothing.
        const int row = m_choices.indexOf(static_cast<QRadioButton *>(m_group->checkedButton()));
        if (!m_busy && row >= 0 && row < m_items.size())
            Q_EMIT approveChosen(m_items.at(row).id);
    });
    column->addLayout(buttons.row);
    // Must stay last: the read sets the face and the approve button at once, before its first
    // wait, so those widgets have to exist.
    reload();
}

void ApproveRentalDialog::reload()
{
    launch(load());
}

QCoro::Task<> ApproveRentalDialog::load()
{
    QPointer<ApproveRentalDialog> self(this); // the dialog may close while the server answers
    // Each read takes its own number. If read 1 is still waiting when a retry starts read 2, the
    // answer to read 1 finds m_generation at 2 and is dropped, even if it arrives last.
    const int generation = ++m_generation;
    // The copies of the cubit pointer and the rental live in the coroutine, so the request keeps
    // valid data if the dialog is destroyed while it waits.
    const auto cubit = m_cubit;
    const EquipmentRentalModel rental = m_rental;
    m_faces->setCurrentIndex(Loading);
    // The old buttons, perhaps one of them checked, stay until the answer comes; leaving the
    // choices face is what disables approval meanwhile.
    followChoice();
    QList<EquipmentModel> items;
    QString failure;
    try {
        auto pending = cubit->approvableEquipment(rental); // no temporaries in the co_await
        auto found = co_await pending;
        items = std::move(found);
    } catch (const std::exception &error) {
        // The error is kept as text instead of shown here, so that a failure passes the same check
        // for a closed dialog or a newer read as a success.
        failure = pb::errorText(QString::fromUtf8(error.what()));
    }
    // The pointer is tested first because m_generation belongs to the dialog and must not be read
    // once that is gone.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isEmpty())
        showFailure(failure);
    else
        showChoices(items);
}

void ApproveRentalDialog::showChoices(const QList<EquipmentModel> &items)
{
    for (auto *choice : std::as_const(m_choices)) {
        // Leaving the group at once also clears it as the checked button, so a new list starts
        // with no choice although the widget itself is deleted later, from the event loop.
        m_group->removeButton(choice);
        choice->deleteLater();
    }
    m_choices.clear();
    m_items = items;
    for (const auto &item : items) {
        // A button text takes an ampersand as a shortcut mark, hence the detour for text that
        // comes from records.
        auto *choice = new QRadioButton(
            withoutMnemonic(item.identifier + u"\n"_s + item.name + u" - "_s + displayName(item.category)));
        choice->setAccessibleName(item.identifier);
        m_group->addButton(choice);
        // With only the stretch in the column the count is 1, so the first choice goes to index 0
        // and the next one to index 1.
        m_choiceColumn->insertWidget(m_choiceColumn->count() - 1, choice);
        m_choices.append(choice);
    }
    // The face is set before followChoice(), which reads it.
    m_faces->setCurrentIndex(items.isEmpty() ? Empty : Choices);
    followChoice();
}

void ApproveRentalDialog::showFailure(const QString &text)
{
    m_failureText->setText(u"Geräte konnten nicht geladen werden.\n"_s + text);
    m_faces->setCurrentIndex(Failure);
    followChoice();
}

void ApproveRentalDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (auto *choice : std::as_const(m_choices))
        choice->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    // The checked button survives the busy time, so after a refused approval the button is enabled
    // again without a new choice.
    followChoice();
}

// Approval needs all three: not busy, the choices face in front and a checked button.
void ApproveRentalDialog::followChoice()
{
    m_approve->setEnabled(!m_busy && m_faces->currentIndex() == Choices &&
                          m_group->checkedButton() != nullptr);
}

bool ApproveRentalDialog::isLoading() const
{
    return m_faces->currentIndex() == Loading;
}

QString ApproveRentalDialog::messageText() const
{
    // Loading and choices carry no message and give an empty string; the failure text includes its
    // fixed first line.
    switch (m_faces->currentIndex()) {
    case Failure:
        return m_failureText->text();
    case Empty:
        return m_emptyText->text();
    default:
        return QString();
    }
}
