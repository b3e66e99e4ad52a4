#pragma once
#include "core/widgets/answer_once_dialog.h"
#include "features/container_bookings/data/models/container_booking_model.h"
#include "features/containers/data/models/container_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class ContainerBookingRepository;
class ContainerRepository;
class ErrorPanel;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The home-yard containers a booking can be accepted with: the requested type and waste type
// exactly (a container set aside for no waste is never offered), none that another accepted
// booking still holds; in the yard's order.
QList<ContainerModel> offeredContainers(const QList<ContainerModel> &atHomebase,
                                        const ContainerBookingModel &booking, const QSet<QString> &held);

// "Container auswählen": the containers offered for the booking as radio rows; "Annehmen" is
// enabled once one is picked. A failed lookup shows its error with "Erneut versuchen".
class AcceptBookingDialog : public AnswerOnceDialog
{
    Q_OBJECT
public:
    // The chosen container's id, or none for "Abbrechen", a click outside or a parent that went.
    static QCoro::Task<std::optional<QString>> choose(QWidget *parent, ContainerBookingModel booking,
                                                      std::shared_ptr<ContainerRepository> containers,
                                                      std::shared_ptr<ContainerBookingRepository> bookings);

    AcceptBookingDialog(QWidget *parent, ContainerBookingModel booking,
                        std::shared_ptr<ContainerRepository> containers,
                        std::shared_ptr<ContainerBookingRepository> bookings);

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
    std::shared_ptr<ContainerRepository> m_containers;
    std::shared_ptr<ContainerBookingRepository> m_bookings;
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
