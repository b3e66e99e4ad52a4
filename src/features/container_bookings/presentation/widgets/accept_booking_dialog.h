#pragma once
#include "core/widgets/answer_once_dialog.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class ContainerBookingListCubit;
class ErrorPanel;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// "Container auswählen": the containers the holder offers for the booking as radio rows; "Annehmen" is
// enabled once one is picked. A failed lookup shows its error with "Erneut versuchen".
class AcceptBookingDialog : public AnswerOnceDialog
{
    Q_OBJECT
public:
    // The chosen container's id, or none for "Abbrechen", a click outside or a parent that went.
    static QCoro::Task<std::optional<QString>> choose(QWidget *parent, ContainerBookingModel booking,
                                                      std::shared_ptr<ContainerBookingListCubit> cubit);

    AcceptBookingDialog(QWidget *parent, ContainerBookingModel booking,
                        std::shared_ptr<ContainerBookingListCubit> cubit);

    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    ErrorPanel *errorPanel() const { return m_error; }
    bool isLoading() const;
    bool showsNoContainer() const;
    // The identifiers of the radio rows, in order.
    QStringList offeredIdentifiers() const;
    // Picks the row of that container, as a click on it does.
    void pick(const QString &containerId);
    QString noContainerText() const;
    // The picked container's id, none before a row is picked.
    std::optional<QString> chosen() const { return m_chosen; }

private:
    QCoro::Task<> load();
    void showOffered(const QList<ContainerModel> &containers);

    ContainerBookingModel m_booking;
    std::shared_ptr<ContainerBookingListCubit> m_cubit;
    int m_generation = 0;
    std::optional<QString> m_chosen;
    QStackedWidget *m_faces;
    QWidget *m_loading;
    ErrorPanel *m_error;
    QWidget *m_none;
    QLabel *m_noneText;
    QWidget *m_list;
    QLabel *m_listTitle;
    QVBoxLayout *m_rows;
    QButtonGroup *m_group;
    QPushButton *m_accept;
    QPushButton *m_cancel;
};
